#include "app/modules/module_navigator.h"

#include "app/deep_links.h"
#include "app/ecrans_natifs.h"
#include "app/modules/modules_natifs.h"
#include "app/routeur/app_nav.h"
#include "app/routeur/app_routes.h"
#include "app/routeur/ecrans_routes.h"
#include "design/components/brivo_toast.h"
#include "design/kit/screen_task.h"
#include "features/contrat/ecrans.h"

#include <QPointer>
#include <QStringList>

namespace brivo {

namespace {

struct ModuleSecours {
    const char *cle;
    const char *libelle;
    const char *chemin;
    QStringList permissions;  // any one of them opens it
};

const std::vector<ModuleSecours> &modulesSecours()
{
    static const std::vector<ModuleSecours> table = {
        {"mailbox_dashboard",
         "Boîtes mail",
         "/admin/mailbox/",
         {QStringLiteral("create_mail"), QStringLiteral("mail_externes")}},
        {"mailer_dashboard", "Campagnes", "/admin/mailer/", {QStringLiteral("mailer")}},
        {"users",
         "Clients",
         "/admin/users/",
         {QStringLiteral("crm"), QStringLiteral("users_management")}},
        {"crm_pipeline", "Pipeline", "/admin/crm/pipeline/", {QStringLiteral("crm")}},
    };
    return table;
}

bool accorde(const UserModel &user, std::initializer_list<const char *> permissions)
{
    for (const char *p : permissions)
        if (user.hasPerm(QString::fromLatin1(p)))
            return true;
    return false;
}

void toast(QWidget *context, const QString &message, BrivoTone ton)
{
    QWidget *c = context ? context : AppNav::rootContext();
    if (!c)
        return;
    BrivoToastOptions options;
    options.tone = ton;
    BrivoToast::show(c, message, options);
}

}  // namespace

std::optional<DashboardModule> ModuleNavigator::moduleOf(const UserModel &user, const QString &cle)
{
    for (const DashboardSection &s : user.dashboardSections)
        for (const DashboardModule &m : s.modules)
            if (m.id == cle)
                return m;
    for (const ModuleSecours &r : modulesSecours()) {
        if (cle != QLatin1String(r.cle))
            continue;
        bool permis = user.isSuperuser;
        for (const QString &p : r.permissions)
            permis = permis || user.hasPerm(p);
        if (!permis)
            return std::nullopt;
        DashboardModule m;
        m.id = cle;
        m.label = QString::fromUtf8(r.libelle);
        m.adminPath = QString::fromLatin1(r.chemin);
        m.color = QStringLiteral("#7C7C82");
        return m;
    }
    return std::nullopt;
}

std::optional<QString> ModuleNavigator::denial(const DashboardModule &module, const UserModel &user)
{
    if (user.isSuperuser)
        return std::nullopt;
    const QString genre = module.mobileRoute.value_or(QString());
    if (genre == QLatin1String("publications")
        && !accorde(user, {"publications", "publications_create"}))
        return QStringLiteral("Permission Publications requise.");
    if (genre == QLatin1String("scanner_stock") && !accorde(user, {"inventory"}))
        return QStringLiteral("Permission Stocks requise pour le Scanner.");
    if (genre == QLatin1String("billetterie") && !ModulesNatifs::contient(module.id)
        && !accorde(user, {"billetterie"}))
        return QStringLiteral("Permission Billetterie requise pour le check-in.");
    return std::nullopt;
}

bool ModuleNavigator::hasNativeScreen(const DashboardModule &module)
{
    return ModulesNatifs::aUnEcran(module);
}

QWidget *ModuleNavigator::screenFor(const DashboardModule &module, const UserModel &)
{
    if (QWidget *w = ModulesNatifs::construire(module.id))
        return w;
    if (!module.mobileRoute)
        return nullptr;
    const QHash<QString, NomEcran> &parGenre = ecransParGenre();
    const auto ecran = parGenre.constFind(*module.mobileRoute);
    if (ecran == parGenre.constEnd())
        return nullptr;
    RouteContext contexte;
    contexte.location = AppRoutes::module(module.id);
    contexte.path = contexte.location;
    contexte.params.insert(QStringLiteral("genre"), *module.mobileRoute);
    return EcransRoutes::construire(*ecran, contexte);
}

const QHash<QString, NomEcran> &ModuleNavigator::ecransParGenre()
{
    // "scanner_stock" and "billetterie" have no screen here.
    static const QHash<QString, NomEcran> parGenre = {
        {QStringLiteral("chat"), ecrans::ChatListScreen},
        {QStringLiteral("visio"), ecrans::VisioMeetingsScreen},
        {QStringLiteral("kanban"), ecrans::KanbanBoardsScreen},
        {QStringLiteral("calendar"), ecrans::CalendarScreen},
        {QStringLiteral("drive"), ecrans::DriveScreen},
        {QStringLiteral("drive_shared"), ecrans::DriveScreen},
        {QStringLiteral("vault"), ecrans::VaultListScreen},
        {QStringLiteral("publications"), ecrans::PublicationsFeedScreen}};
    return parGenre;
}

void ModuleNavigator::open(QWidget *context, const DashboardModule &module, const UserModel &user)
{
    if (const std::optional<QString> refus = denial(module, user)) {
        toast(context, *refus, BrivoTone::Warning);
        return;
    }
    if (module.id == QLatin1String("communication")
        || module.mobileRoute == QStringLiteral("chat")) {
        AppNav::goTab(AppRoutes::kMessagerie);
        return;
    }
    if (hasNativeScreen(module)) {
        launch(nullptr, AppNav::push(AppRoutes::module(module.id)));
        return;
    }
    // A module whose admin page has a native screen (the editors' hubs) opens that screen.
    if (module.adminPath && EcransNatifs::pour(*module.adminPath, user)) {
        launch(nullptr, AppNav::push(*module.adminPath));
        return;
    }
    toast(context, module.label + kPasEncore, BrivoTone::Neutral);
}

QCoro::Task<void> ModuleNavigator::openSearchResult(QWidget *context, QString label,
                                                    std::optional<QString> cle, QString url,
                                                    UserModel user)
{
    QPointer<QWidget> garde(context);
    const bool adresse = !url.isEmpty() && url != QLatin1String("#");
    if (cle) {
        if (const std::optional<DashboardModule> module = moduleOf(user, *cle);
            module && hasNativeScreen(*module)) {
            if (adresse) {
                const QString location = DeepLinks::locationFor(url, user);
                if (!location.isEmpty() && !location.startsWith(QStringLiteral("/web"))
                    && !location.startsWith(QStringLiteral("/m/"))
                    && !AppRoutes::estOnglet(location)) {
                    QCoro::Task<QVariant> ouverture = AppNav::push(location);
                    co_await std::move(ouverture);
                    co_return;
                }
            }
            open(garde, *module, user);
            co_return;
        }
    }
    if (adresse) {
        // Named before the wait: g++ 12 destroys a temporary of a co_await expression twice.
        const std::optional<QString> libelle = label;
        QCoro::Task<void> ouverture = AppNav::openAdminUrl(url, libelle);
        co_await std::move(ouverture);
    }
}

}  // namespace brivo
