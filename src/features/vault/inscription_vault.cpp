#include "features/vault/inscription_vault.h"

#include "features/contrat/registre_app.h"
#include "features/vault/apercu_piece_jointe.h"
#include "features/vault/verrou_app_coffre.h"

#include <QCoreApplication>

namespace brivo::vault {

void inscrire(RegistreApp &registre)
{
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
