#include "features/setup/inscription_setup.h"

#include "features/contrat/registre_app.h"

namespace brivo::setup {

void inscrire(RegistreApp &registre) { (void)registre; }

}  // namespace brivo::setup
