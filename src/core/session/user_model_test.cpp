#include "core/session/user_model.h"

#include <gtest/gtest.h>

using namespace brivo;

namespace {

std::optional<UserModel> lire(const char *json) { return UserModel::fromJson(Json::parse(json)); }

}  // namespace

TEST(UserModelTest, DecodesTheAnswerOfAccountsMe)
{
    const auto u = lire(R"({"id": 4, "email": "a@b.fr", "username": "", "first_name": "Léa",
        "last_name": null, "profile_photo_url": null, "profile_photo": "/p.png", "is_staff": null,
        "staff_permissions": {"crm": true, "note": "oui", "vide": null, "visioconferences": true},
        "design_theme": "clair", "theme_mode": "dark",
        "dashboard_sections": [{"id": "s1", "label": "Ventes", "modules": [
            {"id": "drive", "label": "Fichiers"},
            {"id": "m2", "label": "Deux", "color": "GRADIENT"},
            {"id": "m3", "label": "Trois", "color": "gradient", "gradient": false}]}, 3]})");
    ASSERT_TRUE(u);
    EXPECT_FALSE(u->isStaff);
    EXPECT_EQ(u->permissions.size(), 2);
    EXPECT_TRUE(u->hasPerm(QStringLiteral("crm")));
    EXPECT_FALSE(u->hasPerm(QStringLiteral("note")));
    EXPECT_FALSE(u->canVisio());  // not staff
    EXPECT_EQ(u->profilePhotoUrl, QStringLiteral("/p.png"));
    EXPECT_EQ(u->designTheme, QStringLiteral("doux"));
    EXPECT_EQ(u->displayName(), QStringLiteral("Léa"));
    EXPECT_EQ(u->firstNameOrName(), QStringLiteral("Léa"));
    ASSERT_EQ(u->dashboardSections.size(), 1);
    const auto &m = u->dashboardSections[0].modules;
    ASSERT_EQ(m.size(), 3);
    EXPECT_EQ(m[0].label, QStringLiteral("Drive"));
    EXPECT_EQ(m[0].color, QStringLiteral("#24B4B1"));
    EXPECT_FALSE(m[0].gradient);
    EXPECT_EQ(m[0].iconPath, QString());
    EXPECT_TRUE(m[1].gradient);
    EXPECT_EQ(m[1].color, QStringLiteral("#667EEA"));
    EXPECT_FALSE(m[2].gradient);
    EXPECT_EQ(m[2].color, QStringLiteral("gradient"));

    const UserModel renomme = u->copyWith(std::nullopt, QStringLiteral("Martin"));
    EXPECT_EQ(renomme.firstName, QStringLiteral("Léa"));
    EXPECT_EQ(renomme.displayName(), QStringLiteral("Léa Martin"));
    EXPECT_EQ(renomme.profilePhotoUrl, QStringLiteral("/p.png"));
}

TEST(UserModelTest, RefusesWhatDoesNotDecode)
{
    for (const char *json :
         {R"({"email": "a@b.fr"})", R"({"id": 1})", R"({"id": "1", "email": "a@b.fr"})",
          R"({"id": 1, "email": "a@b.fr", "username": 3})",
          R"({"id": 1, "email": "a@b.fr", "is_staff": "true"})",
          R"({"id": 1, "email": "a@b.fr", "dashboard_sections": [{"modules": [3]}]})"})
        EXPECT_FALSE(lire(json)) << json;
    const auto vide =
        lire(R"({"id": 1, "email": "a@b.fr", "profile_photo_url": "", "profile_photo": "/x"})");
    ASSERT_TRUE(vide);
    EXPECT_EQ(vide->profilePhotoUrl, QString(""));
    EXPECT_EQ(vide->displayName(), QStringLiteral("a@b.fr"));
    EXPECT_TRUE(vide->permissions.isEmpty());
}

TEST(UserModelTest, SectionsWithoutSettings)
{
    QList<DashboardSection> s;
    for (const char *id : {"ventes", "reglages", "equipe", "store"})
        s.append(DashboardSection{QString::fromLatin1(id), {}, {}});
    const QList<DashboardSection> gardees = UserModel::sectionsHorsReglages(s);
    ASSERT_EQ(gardees.size(), 2);
    EXPECT_EQ(gardees[0].id, QStringLiteral("ventes"));
    EXPECT_EQ(gardees[1].id, QStringLiteral("equipe"));
}
