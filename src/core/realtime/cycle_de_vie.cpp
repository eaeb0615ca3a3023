#include "core/realtime/cycle_de_vie.h"

namespace brivo {

CycleDeVie &CycleDeVie::instance()
{
    static CycleDeVie *cycle = new CycleDeVie();
    return *cycle;
}

}  // namespace brivo
