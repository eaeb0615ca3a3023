#include "app/routeur/app_nav.h"

#include "app/deep_links.h"
#include "app/modules/module_navigator.h"
#include "app/routeur/app_router.h"
#include "app/routeur/app_routes.h"
#include "core/api/api_client.h"
#include "core/api/http_client.h"
#include "core/session/app_session.h"
#include "core/workspaces/workspace_controller.h"
#include "design/components/brivo_tabs.h"
#include "design/components/brivo_toast.h"
#include "design/kit/screen_task.h"

#include <QDesktopServices>
#include <QPointer>
#include <QUrl>

namespace brivo {

namespace {

void toast(QWidget *context, const QString &message)
{
    QWidget *c = context ? context : AppNav::rootContext();
    if (c)
        BrivoToast::show(c, message);
}

QCoro::Task<void> inviterPuisOuvrir(QPointer<QWidget> contexte, AppNav::OptionsIA options)
{
    QWidget *c = AppNav::rootContext() ? AppNav::rootContext() : contexte.data();
    const std::function<QCoro::Task<bool>(QWidget *)> inviter =
        AppNav::crochets().inviterEntreprise;
    const bool accepte = co_await inviter(c);
    if (!accepte || !contexte || !contexte->isVisible())
        co_return;
    options.depuisOrbe = false;
    AppNav::openAi(contexte, std::move(options));
}

}  // namespace

AppNav::Crochets &AppNav::crochets()
{
    static Crochets &c = [](Crochets &k) -> Crochets & {
        if (!k.ouvrirNavigateur)
            k.ouvrirNavigateur = [](const QUrl &url) { QDesktopServices::openUrl(url); };
        return k;
    }(CrochetsApp::instance().navigation);
    return c;
}

QCoro::Task<QVariant> AppNav::push(QString location)
{
    return AppRouter::empiler(std::move(location));
}

void AppNav::goTab(const QString &location) { AppRouter::go(location); }

QWidget *AppNav::rootContext()
{
    return AppRouter::pret() ? AppRouter::instance().view() : nullptr;
}

std::optional<QString> AppNav::ongletPour(const QString &cle)
{
    if (cle == QLatin1String("communication"))
        return AppRoutes::kMessagerie;
    return std::nullopt;
}

QCoro::Task<void> AppNav::openAdminUrl(QString url, std::optional<QString> label)
{
    const std::optional<UserModel> user = AppSession::instance().user();
    const QUrl uri(url, QUrl::StrictMode);
    if (!uri.isValid())
        co_return;
    std::optional<QString> location;
    if (!uri.scheme().isEmpty())
        location = DeepLinks::locationForUri(uri, user);
    else if (const QString l = DeepLinks::locationFor(url, user); !l.isEmpty())
        location = l;
    if (!location)
        co_return;
    const QStringList segments = uri.path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const bool admin = !segments.isEmpty() && segments.constFirst() == QLatin1String("admin");
    if (!location->startsWith(QLatin1String("/natif")) || admin) {
        if (location->startsWith(QLatin1String("/natif")) && label) {
            location = AppRoutes::natif(url, label);
        } else if (AppRoutes::estOnglet(*location)) {
            goTab(*location);
            co_return;
        }
        const QString cible = *location;
        co_await push(cible);
        co_return;
    }
    QUrl adresse = uri;
    if (uri.scheme().isEmpty()) {
        const std::shared_ptr<HttpClient> client = ApiClient::clientPrincipal();
        QString base = client ? client->baseUrl() : QString();
        if (base.endsWith(QLatin1Char('/')))
            base.chop(1);
        adresse = QUrl(base + url);
    }
    if (crochets().ouvrirNavigateur)
        crochets().ouvrirNavigateur(adresse);
}

void AppNav::openModule(QWidget *context, const QString &cle)
{
    const std::optional<UserModel> user = AppSession::instance().user();
    if (!user)
        return;
    if (const std::optional<QString> onglet = ongletPour(cle)) {
        goTab(*onglet);
        return;
    }
    if (cle == QLatin1String("kanban_tasks")) {
        launch(nullptr, push(QStringLiteral("/taches")));
        return;
    }
    const std::optional<DashboardModule> module = ModuleNavigator::moduleOf(*user, cle);
    if (!module) {
        toast(context, kModuleRefuse);
        return;
    }
    ModuleNavigator::open(context, *module, *user);
}

void AppNav::openDashboardModule(QWidget *context, const DashboardModule &module)
{
    const std::optional<UserModel> user = AppSession::instance().user();
    if (!user)
        return;
    std::optional<QString> onglet = ongletPour(module.id);
    if (!onglet && module.mobileRoute == QStringLiteral("chat"))
        onglet = AppRoutes::kMessagerie;
    if (onglet) {
        goTab(*onglet);
        return;
    }
    ModuleNavigator::open(context, module, *user);
}

QCoro::Task<void> AppNav::openProfile()
{
    const QString location = QStringLiteral("/profil");
    co_await push(location);
}

QCoro::Task<void> AppNav::openNotifications()
{
    const QString location = QStringLiteral("/notifications");
    co_await push(location);
    if (crochets().rafraichirNonLus)
        crochets().rafraichirNonLus();
}

QCoro::Task<void> AppNav::openReglages(std::optional<QString> rubrique)
{
    const QString location =
        rubrique ? QStringLiteral("/reglages?rubrique=") + AppRoutes::encoderRequete(*rubrique)
                 : QStringLiteral("/reglages");
    co_await push(location);
}

void AppNav::openSearch(QWidget *context, bool dictee)
{
    const std::optional<UserModel> user = AppSession::instance().user();
    if (!user || !crochets().ouvrirRecherche)
        return;
    crochets().ouvrirRecherche(rootContext() ? rootContext() : context, *user, dictee);
}

void AppNav::openAi(QWidget *context, OptionsIA options)
{
    const Crochets &k = crochets();
    if (k.entrepriseDedans && k.entrepriseDedans()) {
        if (k.ouvrirAssistant)
            k.ouvrirAssistant(rootContext() ? rootContext() : context, options,
                              options.depuisOrbe ? brivoRectOrbe() : std::nullopt);
        return;
    }
    if (k.inviterEntreprise)
        launch(context, inviterPuisOuvrir(QPointer<QWidget>(context), std::move(options)));
}

bool AppNav::aAssistant(const std::optional<UserModel> &user)
{
    if (!user)
        return false;
    if (!user->isSuperuser && !user->hasPerm(QStringLiteral("ai_assistant")))
        return false;
    const WorkspaceController &w = WorkspaceController::instance();
    return w.workspaces().isEmpty() ? true : w.canRoot();
}

void AppNav::ouvrirAgent(const QString &cle, std::optional<std::int64_t> conversation,
                         const QString &question, std::optional<std::int64_t> tache)
{
    if (crochets().fermerAssistant)
        crochets().fermerAssistant();
    // The agent route hands the target to the agents' messaging and lands on the discussions.
    AppRouter::go(AppRoutes::agent(cle, conversation, question, tache));
}

void AppNav::ouvrirCeQuiAttend()
{
    const QList<PlanEnAttente> plans =
        crochets().plansEnAttente ? crochets().plansEnAttente() : QList<PlanEnAttente>{};
    for (const PlanEnAttente &p : plans) {
        if (p.agent.isEmpty() || p.genre == QLatin1String("sivane"))
            continue;
        ouvrirAgent(p.agent, p.conversation, {}, p.tache);
        return;
    }
    if (crochets().fermerAssistant)
        crochets().fermerAssistant();
    AppRouter::go(kDiscussions);
}

}  // namespace brivo
