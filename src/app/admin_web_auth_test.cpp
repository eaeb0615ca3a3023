#include "app/admin_web_auth.h"

#include <gtest/gtest.h>

namespace brivo {
namespace {

TEST(AdminWebAuth, AddressTests)
{
    EXPECT_TRUE(AdminWebAuth::isAdminLoginUrl(
        QStringLiteral("https://a.fr/admin/login/?next=/admin/drive/")));
    EXPECT_TRUE(AdminWebAuth::isAdminLoginUrl(QStringLiteral("/admin/login")));
    EXPECT_FALSE(AdminWebAuth::isAdminLoginUrl(QString()));
    EXPECT_FALSE(
        AdminWebAuth::isAdminLoginUrl(QStringLiteral("https://a.fr/admin/?next=/admin/login/")));
    EXPECT_EQ(AdminWebAuth::normalizePath(QStringLiteral("/")).toStdString(), "/");
    EXPECT_EQ(AdminWebAuth::normalizePath(QStringLiteral("/admin/")).toStdString(), "/admin");
    EXPECT_EQ(AdminWebAuth::normalizePath(QStringLiteral("/admin//")).toStdString(), "/admin/");
    EXPECT_TRUE(AdminWebAuth::isGenericAdminHome(QStringLiteral("https://a.fr/admin")));
    EXPECT_TRUE(AdminWebAuth::isGenericAdminHome(QStringLiteral("/admin/")));
    EXPECT_FALSE(AdminWebAuth::isGenericAdminHome(QStringLiteral("/admin/crm/")));
}

TEST(AdminWebAuth, FillsOnlyThePagesOfTheActiveServer)
{
    const QUrl serveur(QStringLiteral("https://acme.brivo.fr"));
    struct Cas {
        const char *page;
        bool attendu;
    };
    const Cas cas[] = {{"https://acme.brivo.fr/admin/login/", true},
                       {"https://ACME.brivo.fr:443/admin/login/", true},
                       {"http://acme.brivo.fr/admin/login/", false},
                       {"https://acme.brivo.fr:8443/admin/login/", false},
                       {"https://acme.brivo.fr.evil.fr/admin/login/", false},
                       {"file:///admin/login", false}};
    for (const Cas &c : cas)
        EXPECT_EQ(AdminWebAuth::memeOrigine(QUrl(QString::fromLatin1(c.page)), serveur), c.attendu)
            << c.page;
    EXPECT_FALSE(AdminWebAuth::fonctionRemplissage().contains(QStringLiteral("%1")));
}

}  // namespace
}  // namespace brivo
