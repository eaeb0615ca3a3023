#include "features/setup/inscription_setup.h"

#include "core/erreurs/launch.h"
#include "core/storage/app_preferences.h"
#include "features/contrat/navigation_app.h"
#include "features/contrat/registre_app.h"
#include "features/setup/adresse_instance_screen.h"
#include "features/setup/api_picker_screen.h"
#include "features/setup/connexion_navigateur_screen.h"
#include "features/setup/espaces/bascule_espace.h"
#include "features/setup/nouvelle_connexion_screen.h"
#include "features/setup/setup_screen.h"

namespace brivo::setup {

namespace {

// The entry screens: set-up, address, browser, new connection, the list of spaces.
void inscrireEntree(RegistreApp &registre)
{
    registre.ecranRoute(ecrans::SetupScreen, [](const RouteContext &c) {
        const QString message = c.extra.toString();
        return new SetupScreen(message.isEmpty() ? std::nullopt : std::optional(message));
    });
    registre.ecranRoute(ecrans::AdresseInstanceScreen, [](const RouteContext &c) {
        return new AdresseInstanceScreen(c.queryText(QStringLiteral("adresse")),
                                         c.flagQuery(QStringLiteral("ajout")));
    });
    registre.ecranRoute(ecrans::ConnexionNavigateurScreen,
                        [](const RouteContext &) { return new ConnexionNavigateurScreen; });
    registre.ecranRoute(ecrans::NouvelleConnexionScreen,
                        [](const RouteContext &) { return new NouvelleConnexionScreen; });
    registre.ecranRoute(ecrans::ApiPickerScreen,
                        [](const RouteContext &) { return new ApiPickerScreen; });
}

// The space menu: another saved space, linking one more, the list of spaces.
void inscrireMenus(RegistreApp &registre)
{
    registre.commandeMenu(QStringLiteral("serveur"), [](const QString &id) {
        QPointer<QWidget> racine = NavigationApp::rootContext();
        if (!racine)
            return;
        for (const SavedServer &s : AppPreferences::getServers())
            if (s.id == id)
                return launch(racine, BasculeEspace::basculer(racine, s));
    });
    registre.commandeMenu(QStringLiteral("relierEspace"), [](const QString &) {
        QPointer<QWidget> racine = NavigationApp::rootContext();
        if (racine)
            launch(racine, ouvrirRelierEspace(racine));
    });
    registre.commandeMenu(QStringLiteral("gererEspaces"), [](const QString &) {
        launch(nullptr, [](QString location) -> QCoro::Task<void> {
            co_await NavigationApp::push(std::move(location));
        }(QStringLiteral("/instances")));
    });
}

}  // namespace

void inscrire(RegistreApp &registre)
{
    inscrireEntree(registre);
    inscrireMenus(registre);
}

}  // namespace brivo::setup
