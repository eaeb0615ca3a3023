#include "runner/app_delegate.h"

#include "runner/brivo_liens.h"
#include "runner/brivo_systeme.h"
#include "runner/main_window.h"
#include "runner/plateau_bureau.h"

#include <QApplication>
#include <QSystemTrayIcon>

namespace brivo::runner {

AppDelegate::AppDelegate(QObject *parent) : QObject(parent)
{
    QApplication::setQuitOnLastWindowClosed(false);
}

void AppDelegate::suivre(InstanceUnique *instance)
{
    connect(instance, &InstanceUnique::demandeRecue, this, &AppDelegate::traiter);
}

bool AppDelegate::installerPlateau()
{
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return false;
    // The same item that App's own description replaces once it starts.
    QPointer<AppDelegate> moi(this);
    PlateauBureau::partage().poserInitial(
        [moi]() {
            if (moi)
                moi->rouvrir();
        },
        &MainWindow::quitterApplication);
    return true;
}

void AppDelegate::rouvrir()
{
    if (fenetre_)
        fenetre_->montrer();
}

void AppDelegate::ouvrirFichiers(const QStringList &chemins)
{
    if (chemins.isEmpty())
        return;
    if (fenetre_)
        fenetre_->recevoirFichiersDock(chemins);
    else
        MainWindow::fichiersDock() << chemins;
}

void AppDelegate::traiter(const DemandeLancement &demande)
{
    if (!demande.fichiers.isEmpty())
        ouvrirFichiers(demande.fichiers);
    else
        rouvrir();
    for (const QUrl &lien : demande.liens)
        BrivoLiens::ouvrir(lien);
}

bool AppDelegate::continuer(const ActiviteUtilisateur &activite)
{
    return BrivoSysteme::continuer(activite);
}

}  // namespace brivo::runner
