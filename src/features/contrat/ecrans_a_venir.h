#pragma once

#include <span>

#include "features/contrat/ecrans.h"

namespace brivo {

// The screens of the catalogue that no feature registers yet: the router shows the "not yet
// available" page for them. The list shrinks as features land; a screen is either registered
// or on it, never both.
[[nodiscard]] std::span<const NomEcran> ecransAVenir();

}  // namespace brivo
