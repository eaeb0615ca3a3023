// Runner: the application executable. One instance per user: a later launch hands its files
// and links to the running one. Creates the main window, registers the native channels and
// hosts App's root widget.

#include "app/app_entry.h"
#include "core/channels/binary_messenger.h"
#include "runner/app_delegate.h"
#include "runner/brivo_liens.h"
#include "runner/instance_unique.h"
#include "runner/intents_brivo.h"
#include "runner/main_window.h"

#include <QApplication>
#include <QTextStream>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Brivo"));
    QApplication::setApplicationName(QStringLiteral("Brivo"));
    QApplication::setApplicationVersion(QStringLiteral(BRIVO_VERSION));

    const QStringList arguments = QApplication::arguments().mid(1);
    brivo::runner::DemandeLancement demande = brivo::runner::lireArguments(arguments);
    // The intents: a link for App, or an answer read from the home snapshot without the window.
    if (const auto intent = brivo::runner::IntentsBrivo::lire(arguments)) {
        QTextStream sortie(stdout);
        if (intent->erreur) {
            QTextStream(stderr) << "Valeur manquante ou inconnue." << Qt::endl;
            return 2;
        }
        if (intent->consulter) {
            sortie << brivo::runner::ReponsesBrivo::reponse(*intent->consulter,
                                                            brivo::runner::BrivoInstantane::lire(),
                                                            QDateTime::currentDateTime())
                   << Qt::endl;
            return 0;
        }
        demande.liens.push_back(*intent->lien);
    }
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
