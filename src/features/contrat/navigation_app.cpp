#include "features/contrat/navigation_app.h"

#include "features/contrat/crochets_app.h"

namespace brivo {

namespace {

const NavigationShell &shell() { return CrochetsApp::instance().shell; }

QCoro::Task<QVariant> aucuneValeur() { co_return QVariant(); }

QCoro::Task<void> rien() { co_return; }

}  // namespace

QCoro::Task<QVariant> NavigationApp::push(QString location)
{
    if (shell().push)
        return shell().push(std::move(location));
    return aucuneValeur();
}

void NavigationApp::goTab(const QString &location)
{
    if (shell().goTab)
        shell().goTab(location);
}

bool NavigationApp::pop(QVariant valeur) { return shell().pop && shell().pop(std::move(valeur)); }

QCoro::Task<void> NavigationApp::openAdminUrl(QString url, std::optional<QString> libelle)
{
    if (shell().openAdminUrl)
        return shell().openAdminUrl(std::move(url), std::move(libelle));
    return rien();
}

void NavigationApp::openModule(QWidget *context, const QString &cle)
{
    if (shell().openModule)
        shell().openModule(context, cle);
}

void NavigationApp::entrerDansLApp()
{
    if (shell().entrerDansLApp)
        shell().entrerDansLApp();
}

QWidget *NavigationApp::rootContext()
{
    return shell().rootContext ? shell().rootContext() : nullptr;
}

}  // namespace brivo
