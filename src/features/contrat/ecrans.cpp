#include "features/contrat/ecrans.h"

#include <array>

namespace brivo::ecrans {

namespace {

#define BRIVO_ECRAN_ELEMENT(nom) nom,
constexpr std::array kTous{BRIVO_ECRANS(BRIVO_ECRAN_ELEMENT)};
#undef BRIVO_ECRAN_ELEMENT

}  // namespace

std::span<const NomEcran> tous() { return kTous; }

std::optional<NomEcran> depuisTexte(QStringView texte)
{
    for (const NomEcran &nom : kTous)
        if (QStringView(nom.vue().data(), qsizetype(nom.vue().size())) == texte)
            return nom;
    return std::nullopt;
}

}  // namespace brivo::ecrans
