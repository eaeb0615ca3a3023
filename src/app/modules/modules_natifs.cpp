#include "app/modules/modules_natifs.h"

#include "app/routeur/ecrans_routes.h"

namespace brivo {

namespace {

EcranModule ecran(const char *nom, QList<QPair<QString, QString>> arguments = {})
{
    return EcranModule{QString::fromLatin1(nom), std::move(arguments)};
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
        poser("commerce_shop", ecran("OrdersScreen", {arg("natif", "1")}));
        poser("commerce_billing", ecran("FacturationTableauScreen"));
        poser("crm_dashboard", ecran("CrmScreen", {arg("onglet", "a_faire")}));
        poser("crm_pipeline", ecran("CrmScreen", {arg("onglet", "affaires")}));
        poser("users", ecran("CrmScreen", {arg("onglet", "contacts")}));
        poser("feedback", ecran("FeedbackListScreen"));
        poser("inventory", ecran("StockAFaireScreen"));
        poser("billetterie", ecran("EventsScreen"));
        poser("commerce_signature", ecran("SignatureListScreen"));
        poser("mail_client", ecran("MailInboxScreen", {arg("autonome", "1")}));
        poser("mailbox_dashboard", ecran("MailboxAdminScreen", {arg("autonome", "1")}));
        poser("mailer_dashboard", ecran("CampaignsScreen", {arg("autonome", "1")}));
        poser("campagnes", ecran("CampaignsScreen", {arg("autonome", "1")}));
        poser("website", ecran("WebsitesScreen"));
        poser("automations", ecran("AutomationsScreen"));
        poser("connaissances", ecran("ConnaissancesScreen"));
        poser("studio", ecran("StudioScreen"));
        poser("atelier3d", ecran("Atelier3dScreen"));
        poser("reseaux_sociaux", ecran("ReseauxScreen"));
        poser("git", ecran("GitHomeScreen"));
        poser("dev", ecran("DevCockpitScreen"));
        poser("dev_suivi", ecran("DevSuiviScreen"));
        poser("hebergement", ecran("HebergementScreen"));
        poser("stockage", ecran("StockageHomeScreen"));
        poser("live_robots", ecran("LiveRobotsScreen", {arg("onglet", "parc")}));
        poser("flash", ecran("FlashScreen"));
        poser("etiquettes", ecran("EtiquettesScreen"));
        poser("admins", ecran("TeamScreen"));
        poser("app_store", ecran("AppStoreManageScreen"));
        poser("developer_api", ecran("DeveloperScreen"));
        poser("ai_consumption", ecran("ConsommationScreen", {arg("onglet", "")}));
        for (const QString &cle : kClesSaas)
            t.insert(cle, EcranModule{QStringLiteral("ConsoleSaasScreen"), {{QStringLiteral("cle"), cle}}});
        poser("configuration", ecran("ReglagesScreen"));
        return t;
    }();
    return table;
}

bool ModulesNatifs::contient(const QString &cle) { return table().contains(cle); }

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
    return contient(module.id) || (module.mobileRoute && kRoutesIntegrees.contains(*module.mobileRoute));
}

std::optional<EcranModule> ModulesNatifs::pour(const QString &cle)
{
    const auto it = table().constFind(cle);
    if (it == table().constEnd())
        return std::nullopt;
    return *it;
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
