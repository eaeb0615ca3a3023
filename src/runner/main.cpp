// Runner: the application executable. One instance per user: a later launch hands its files
// and links to the running one. Creates the main window, registers the native channels and
// hosts App's root widget.

#include "app/app_entry.h"
#include "core/channels/binary_messenger.h"
#include "runner/app_delegate.h"
#include "runner/brivo_liens.h"
#include "runner/instance_unique.h"
#include "runner/main_window.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Brivo"));
    QApplication::setApplicationName(QStringLiteral("Brivo"));
    QApplication::setApplicationVersion(QStringLiteral(BRIVO_VERSION));

    const brivo::runner::DemandeLancement demande =
        brivo::runner::lireArguments(QApplication::arguments().mid(1));
    brivo::runner::InstanceUnique instance(brivo::runner::InstanceUnique::dossierParDefaut());
    if (!instance.devenirPrincipale())
        return instance.transmettre(demande) ? 0 : 1;

    brivo::runner::AppDelegate delegue;
    brivo::LocalMessengerPair messengers;
    brivo::runner::MainWindow window;
    delegue.setFenetre(&window);
    delegue.suivre(&instance);
    delegue.installerPlateau();
    window.demarrer(&messengers.runnerEnd());

    const BrivoAppHost host{&messengers.appEnd(), &window};
    QWidget *root = brivo_app_main(&host);
    if (!root)
        return 1;
    window.setContenu(root);
    window.show();
    if (!demande.fichiers.isEmpty())
        delegue.ouvrirFichiers(demande.fichiers);
    for (const QUrl &lien : demande.liens)
        brivo::runner::BrivoLiens::ouvrir(lien);
    return app.exec();
}
