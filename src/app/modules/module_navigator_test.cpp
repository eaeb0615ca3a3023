#include "app/modules/module_navigator.h"

#include <gtest/gtest.h>

using namespace brivo;

namespace {

UserModel utilisateur(const char *permissions, bool superuser = false)
{
    Json json = Json::parse(R"({"id": 3, "email": "lea@brivo-demo.fr", "is_staff": true,
        "dashboard_sections": [{"id": "outils", "label": "Outils", "modules": [
            {"id": "mailer_dashboard", "label": "Mes campagnes"},
            {"id": "pubs", "label": "Publications", "mobile_route": "publications"},
            {"id": "scan", "label": "Scanner", "mobile_route": "scanner_stock"},
            {"id": "billetterie", "label": "Billetterie", "mobile_route": "billetterie"},
            {"id": "checkin", "label": "Check-in", "mobile_route": "billetterie"}]}]})");
    json["staff_permissions"] = Json::parse(permissions);
    json["is_superuser"] = superuser;
    return *UserModel::fromJson(json);
}

}  // namespace

TEST(ModuleNavigatorTest, SectionsFirstThenTheFallbacksByPermission)
{
    struct Cas {
        const char *permissions;
        bool superuser;
        const char *cle;
        const char *libelle;  // nullptr: no module
    };
    const Cas cas[] = {
        {"{}", false, "mailer_dashboard", "Mes campagnes"},  // listed: the section wins
        {"{}", false, "mailbox_dashboard", nullptr},
        {R"({"mail_externes": true})", false, "mailbox_dashboard", "Boîtes mail"},
        {R"({"users_management": true})", false, "users", "Clients"},
        {R"({"users_management": true})", false, "crm_pipeline", nullptr},
        {R"({"crm": false})", false, "crm_pipeline", nullptr},
        {R"({"crm": true})", false, "crm_pipeline", "Pipeline"},
        {"{}", true, "crm_pipeline", "Pipeline"},
        {"{}", true, "inventory", nullptr},  // not a fallback key, even for a superuser
    };
    for (const Cas &c : cas) {
        const std::optional<DashboardModule> m = ModuleNavigator::moduleOf(
            utilisateur(c.permissions, c.superuser), QString::fromLatin1(c.cle));
        SCOPED_TRACE(std::string(c.cle) + " " + c.permissions);
        ASSERT_EQ(m.has_value(), c.libelle != nullptr);
        if (!m)
            continue;
        EXPECT_EQ(m->label, QString::fromUtf8(c.libelle));
        if (QString::fromUtf8(c.libelle) == QStringLiteral("Pipeline")) {
            EXPECT_EQ(m->adminPath, QStringLiteral("/admin/crm/pipeline/"));
            EXPECT_EQ(m->color, QStringLiteral("#7C7C82"));
            EXPECT_FALSE(m->mobileRoute);
            EXPECT_TRUE(ModuleNavigator::hasNativeScreen(*m));
        }
    }
}

TEST(ModuleNavigatorTest, RefusalsByKind)
{
    struct Cas {
        const char *permissions;
        bool superuser;
        const char *cle;
        const char *refus;  // nullptr: allowed
    };
    const Cas cas[] = {
        {"{}", false, "pubs", "Permission Publications requise."},
        {R"({"publications_create": true})", false, "pubs", nullptr},
        {"{}", false, "scan", "Permission Stocks requise pour le Scanner."},
        {R"({"inventory": true})", false, "scan", nullptr},
        // A check-in module under a registry key opens without the permission; another asks it.
        {"{}", false, "billetterie", nullptr},
        {"{}", false, "checkin", "Permission Billetterie requise pour le check-in."},
        {R"({"billetterie": true})", false, "checkin", nullptr},
        {"{}", true, "checkin", nullptr},
        {"{}", true, "scan", nullptr},
    };
    for (const Cas &c : cas) {
        const UserModel u = utilisateur(c.permissions, c.superuser);
        const std::optional<DashboardModule> m =
            ModuleNavigator::moduleOf(u, QString::fromLatin1(c.cle));
        ASSERT_TRUE(m);
        const std::optional<QString> refus = ModuleNavigator::denial(*m, u);
        SCOPED_TRACE(std::string(c.cle) + " " + c.permissions);
        EXPECT_EQ(refus.value_or(QStringLiteral("-")),
                  c.refus ? QString::fromUtf8(c.refus) : QStringLiteral("-"));
    }
    // Kinds with a screen of their own, and the two that have none.
    const UserModel su = utilisateur("{}", true);
    EXPECT_EQ(
        ModuleNavigator::screenFor(*ModuleNavigator::moduleOf(su, QStringLiteral("scan")), su),
        nullptr);
    QWidget *pubs =
        ModuleNavigator::screenFor(*ModuleNavigator::moduleOf(su, QStringLiteral("pubs")), su);
    EXPECT_NE(pubs, nullptr);
    delete pubs;
}
