#include "app/modules/modules_natifs.h"

#include <gtest/gtest.h>

using namespace brivo;

TEST(ModulesNatifsTest, KeysToScreens)
{
    const auto ecran = [](const char *cle) {
        const std::optional<EcranModule> e = ModulesNatifs::pour(QString::fromLatin1(cle));
        return e ? e->ecran.toStdString()
                       + (e->arguments.isEmpty() ? "" : ":" + e->arguments[0].second.toStdString())
                 : std::string("-");
    };
    EXPECT_EQ(ecran("campagnes"), ecran("mailer_dashboard"));
    EXPECT_EQ(ecran("users"), "CrmScreen:contacts");
    EXPECT_EQ(ecran("crm_pipeline"), "CrmScreen:affaires");
    EXPECT_EQ(ecran("admins"), "TeamScreen");
    EXPECT_EQ(ecran("configuration"), "ReglagesScreen");
    EXPECT_EQ(ecran("saas_pannes"), "ConsoleSaasScreen:saas_pannes");
    EXPECT_EQ(ecran("chat"), "-");
    EXPECT_EQ(ecran("drive"), "-");
    EXPECT_EQ(ecran("Website"), "-");
    EXPECT_EQ(ecran("website"), "WebsitesScreen");
    EXPECT_EQ(ModulesNatifs::construire(QStringLiteral("chat")), nullptr);

    DashboardModule drive;
    drive.id = QStringLiteral("drive");
    drive.mobileRoute = QStringLiteral("drive");
    EXPECT_TRUE(ModulesNatifs::aUnEcran(drive));
    drive.mobileRoute = QStringLiteral("inconnu");
    EXPECT_FALSE(ModulesNatifs::aUnEcran(drive));
}
