#include "app/modules/modules_natifs.h"

#include "app/routeur/ecrans_routes.h"
#include "features/contrat/ecrans.h"

namespace brivo {

namespace {

EcranModule ecran(NomEcran nom, QList<QPair<QString, QString>> arguments = {})
{
    return EcranModule{nom, std::move(arguments)};
}

QPair<QString, QString> arg(const char *cle, const char *valeur)
{
    return {QString::fromLatin1(cle), QString::fromLatin1(valeur)};
}

}  // namespace

const QHash<QString, EcranModule> &ModulesNatifs::table()
{
    static const QHash<QString, EcranModule> table = [] {
        QHash<QString, EcranModule> t;
        const auto poser = [&t](const char *cle, EcranModule e) {
            t.insert(QString::fromLatin1(cle), std::move(e));  // a later entry replaces
        };
        poser("commerce_shop", ecran(ecrans::OrdersScreen, {arg("natif", "1")}));
        poser("commerce_billing", ecran(ecrans::FacturationTableauScreen));
        poser("crm_dashboard", ecran(ecrans::CrmScreen, {arg("onglet", "a_faire")}));
        poser("crm_pipeline", ecran(ecrans::CrmScreen, {arg("onglet", "affaires")}));
        poser("users", ecran(ecrans::CrmScreen, {arg("onglet", "contacts")}));
        poser("feedback", ecran(ecrans::FeedbackListScreen));
        poser("inventory", ecran(ecrans::StockAFaireScreen));
        poser("billetterie", ecran(ecrans::EventsScreen));
        poser("commerce_signature", ecran(ecrans::SignatureListScreen));
        poser("mail_client", ecran(ecrans::MailInboxScreen, {arg("autonome", "1")}));
        poser("mailbox_dashboard", ecran(ecrans::MailboxAdminScreen, {arg("autonome", "1")}));
        poser("mailer_dashboard", ecran(ecrans::CampaignsScreen, {arg("autonome", "1")}));
        poser("campagnes", ecran(ecrans::CampaignsScreen, {arg("autonome", "1")}));
        poser("website", ecran(ecrans::WebsitesScreen));
        poser("automations", ecran(ecrans::AutomationsScreen));
        poser("connaissances", ecran(ecrans::ConnaissancesScreen));
        poser("studio", ecran(ecrans::StudioScreen));
        poser("atelier3d", ecran(ecrans::Atelier3dScreen));
        poser("reseaux_sociaux", ecran(ecrans::ReseauxScreen));
        poser("git", ecran(ecrans::GitHomeScreen));
        poser("dev", ecran(ecrans::DevCockpitScreen));
        poser("dev_suivi", ecran(ecrans::DevSuiviScreen));
        poser("hebergement", ecran(ecrans::HebergementScreen));
        poser("stockage", ecran(ecrans::StockageHomeScreen));
        poser("live_robots", ecran(ecrans::LiveRobotsScreen, {arg("onglet", "parc")}));
        poser("flash", ecran(ecrans::FlashScreen));
        poser("etiquettes", ecran(ecrans::EtiquettesScreen));
        poser("admins", ecran(ecrans::TeamScreen));
        poser("app_store", ecran(ecrans::AppStoreManageScreen));
        poser("developer_api", ecran(ecrans::DeveloperScreen));
        poser("ai_consumption", ecran(ecrans::ConsommationScreen, {arg("onglet", "")}));
        for (const QString &cle : kClesSaas)
            t.insert(cle, EcranModule{ecrans::ConsoleSaasScreen, {{QStringLiteral("cle"), cle}}});
        poser("configuration", ecran(ecrans::ReglagesScreen));
        return t;
    }();
    return table;
}

namespace {

QHash<QString, EcranModule> &ajouts()
{
    static QHash<QString, EcranModule> a;
    return a;
}

}  // namespace

bool ModulesNatifs::ajouter(const QString &cle, EcranModule entree)
{
    if (table().contains(cle))
        return false;
    ajouts().insert(cle, std::move(entree));
    return true;
}

void ModulesNatifs::retirer(const QString &cle) { ajouts().remove(cle); }

bool ModulesNatifs::contient(const QString &cle)
{
    return table().contains(cle) || ajouts().contains(cle);
}

std::optional<DashboardModule> ModulesNatifs::moduleDe(const UserModel &user, const QString &cle)
{
    for (const DashboardSection &s : user.dashboardSections)
        for (const DashboardModule &m : s.modules)
            if (m.id == cle)
                return m;
    return std::nullopt;
}

bool ModulesNatifs::aUnEcran(const DashboardModule &module)
{
    return contient(module.id)
           || (module.mobileRoute && kRoutesIntegrees.contains(*module.mobileRoute));
}

std::optional<EcranModule> ModulesNatifs::pour(const QString &cle)
{
    if (const auto it = table().constFind(cle); it != table().constEnd())
        return *it;
    if (const auto it = ajouts().constFind(cle); it != ajouts().constEnd())
        return *it;
    return std::nullopt;
}

QWidget *ModulesNatifs::construire(const QString &cle)
{
    const std::optional<EcranModule> e = pour(cle);
    if (!e)
        return nullptr;
    RouteContext contexte;
    contexte.location = QStringLiteral("/m/") + cle;
    contexte.path = contexte.location;
    for (const auto &a : e->arguments)
        contexte.params.insert(a.first, a.second);
    return EcransRoutes::construire(e->ecran, contexte);
}

}  // namespace brivo
