#include "features/onboarding/inscription_onboarding.h"

#include "features/contrat/navigation_app.h"
#include "features/contrat/registre_app.h"
#include "features/onboarding/accueil_equipe_screen.h"
#include "features/onboarding/onboarding_screen.h"

namespace brivo::onboarding {

void inscrire(RegistreApp &registre)
{
    const auto ecran = []() {
        return new OnboardingScreen([](QWidget *contexte, const QString &cle) {
            NavigationApp::openModule(contexte, cle);
        });
    };
    registre.ecranAdmin(ecrans::OnboardingScreen,
                        [ecran](const EcranCible &, const UserModel &) { return ecran(); });
    registre.crochets().premierLancement.proposerAccueilEquipe = [](QWidget *contexte) {
        return proposerAccueilEquipeSiOpportun(contexte);
    };
}

}  // namespace brivo::onboarding
