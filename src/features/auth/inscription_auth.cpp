#include "features/auth/inscription_auth.h"

#include "core/storage/app_preferences.h"
#include "features/auth/login_screen.h"
#include "features/auth/mot_de_passe_oublie_screen.h"
#include "features/contrat/registre_app.h"

namespace brivo::auth {

void inscrire(RegistreApp &registre)
{
    registre.ecranRoute(ecrans::LoginScreen, [](const RouteContext &c) {
        // "serveur": a further saved server to sign in to while the active one stays open.
        std::optional<SavedServer> serveur;
        if (const std::optional<QString> id = c.queryValue(QStringLiteral("serveur")))
            for (const SavedServer &s : AppPreferences::getServers())
                if (s.id == *id)
                    serveur = s;
        return new LoginScreen(serveur);
    });
    registre.ecranRoute(ecrans::MotDePasseOublieScreen, [](const RouteContext &c) {
        return new MotDePasseOublieScreen(c.queryText(QStringLiteral("email")));
    });
}

}  // namespace brivo::auth
