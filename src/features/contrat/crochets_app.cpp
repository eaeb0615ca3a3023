#include "features/contrat/crochets_app.h"

namespace brivo {

CrochetsApp &CrochetsApp::instance()
{
    static CrochetsApp crochets;
    return crochets;
}

}  // namespace brivo
