#include "features/vault/inscription_vault.h"

#include "core/session/app_session.h"
#include "features/contrat/ecrans.h"
#include "features/contrat/registre_app.h"
#include "features/vault/apercu_piece_jointe.h"
#include "features/vault/vault_list_screen.h"
#include "features/vault/verrou_app_coffre.h"
#include "shared/e2ee_acces/acces_chiffrement.h"

#include <QCoreApplication>

namespace brivo::vault {

void inscrire(RegistreApp &registre)
{
    // The folders, for the "vault" module of the navigator and the sidebar.
    registre.ecranRoute(ecrans::VaultListScreen, [](const RouteContext &) -> QWidget * {
        return new VaultListScreen(AppSession::instance().user().value_or(UserModel()));
    });
    registre.crochets().premierLancement.proposerChiffrement = [](QWidget *contexte,
                                                                  UserModel user) {
        return proposerChiffrementAuDemarrage(contexte, std::move(user));
    };
    CrochetsVerrou &verrou = registre.crochets().verrou;
    verrou.verrouille = []() { return VerrouAppCoffre::instance().verrouille(); };
    verrou.ecran = []() -> QWidget * { return new EcranVerrou; };
    verrou.suivre = [](std::function<void()> changement) {
        QObject::connect(&VerrouAppCoffre::instance(), &VerrouAppCoffre::changed,
                         &VerrouAppCoffre::instance(), std::move(changement));
    };
    registre.service(QStringLiteral("Verrou de l’app et fin d’authentification du coffre"), []() {
        VerrouAppCoffre::instance().init();
        // Previews left by a run that crashed go at start; this run's go at exit.
        ApercuPieceJointe::nettoyer();
        if (QCoreApplication *app = QCoreApplication::instance())
            QObject::connect(app, &QCoreApplication::aboutToQuit,
                             []() { ApercuPieceJointe::nettoyer(); });
        static VaultLifecycleObserver *observateur = new VaultLifecycleObserver;
        (void)observateur;
    });
}

}  // namespace brivo::vault
