#include "runner/app_delegate.h"

#include "runner/brivo_liens.h"
#include "runner/brivo_systeme.h"
#include "runner/main_window.h"

#include <QApplication>
#include <QMenu>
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
    if (plateau_ || !QSystemTrayIcon::isSystemTrayAvailable())
        return plateau_ != nullptr;
    plateau_ = new QSystemTrayIcon(QApplication::windowIcon(), this);
    plateau_->setToolTip(QStringLiteral("Brivo"));
    auto *menu = new QMenu();
    connect(plateau_, &QObject::destroyed, menu, &QObject::deleteLater);
    menu->addAction(QStringLiteral("Afficher Brivo"), this, &AppDelegate::rouvrir);
    menu->addSeparator();
    menu->addAction(QStringLiteral("Quitter Brivo"), qApp, &MainWindow::quitterApplication);
    plateau_->setContextMenu(menu);
    connect(plateau_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
        if (r == QSystemTrayIcon::Trigger || r == QSystemTrayIcon::DoubleClick)
            rouvrir();
    });
    plateau_->show();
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

bool AppDelegate::continuer(const ActiviteUtilisateur &activite) { return BrivoSysteme::continuer(activite); }

}  // namespace brivo::runner
