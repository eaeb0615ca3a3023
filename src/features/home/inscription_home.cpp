#include "features/home/inscription_home.h"

#include "core/erreurs/launch.h"
#include "core/workspaces/workspace_controller.h"
#include "features/contrat/crochets_app.h"
#include "features/contrat/ecrans.h"
#include "features/contrat/registre_app.h"
#include "features/dashboard/vue_accueil.h"
#include "features/home/a_faire_tout_screen.h"
#include "features/home/creations_rapides.h"
#include "features/home/home_shell.h"
#include "features/home/home_tab.h"

namespace brivo::home {

void inscrire(RegistreApp &registre)
{
    registre.ecranRoute(ecrans::HomeShell, [](const RouteContext &c) -> QWidget * {
        return new HomeShell(c.extra.value<QObject *>());
    });
    registre.ecranRoute(ecrans::HomeTab, [](const RouteContext &) { return new HomeTab; });
    registre.ecranRoute(ecrans::AppsTab, [](const RouteContext &) { return new AppsTab; });
    registre.ecranAdmin(ecrans::AFaireToutScreen,
                        [](const EcranCible &, const UserModel &) { return new AFaireToutScreen; });
    registre.creationsRapides([](const UserModel &user) {
        std::vector<CreationRapide> out;
        for (const CreationRapideAccueil &c : creationsPour(user))
            out.push_back({c.libelle, c.action});
        return out;
    });
    registre.service(QStringLiteral("Services de la coque d’accueil"), []() {
        ServicesCoque &s = ServicesCoque::instance();
        s.premierLancement = [](QWidget *contexte, const UserModel &user) {
            if (const auto &lancer = CrochetsApp::instance().shell.premierLancement)
                lancer(contexte, user);
        };
        s.definir(QStringLiteral("espaces-de-travail"),
                  []() { launch(nullptr, WorkspaceController::instance().load()); });
        s.definir(QStringLiteral("arret-espaces-de-travail"),
                  []() { WorkspaceController::instance().reset(); });
        s.definir(QStringLiteral("vue-accueil"),
                  []() { launch(nullptr, dashboard::VueAccueil::instance().charger()); });
    });
}

}  // namespace brivo::home
