#include "app/applications_societe.h"

#include <gtest/gtest.h>

namespace brivo {
namespace {

TEST(ApplicationsSociete, ReadsTheCatalogueAndAnswersItsQueries)
{
    const Json json = Json::parse(R"({
      "societe": "Atelier Brun", "societe_id": 4,
      "applications": [
        {"cle": "crm", "nom": "CRM", "ouverte": true},
        {"cle": "kanban", "ouverte": "true", "prerequis": 3},
        7,
        {"cle": "drive", "nom": "Drive", "ouverte": true, "description": "x"}],
      "socle": [{"cle": "messagerie", "nom": "Messagerie"}, {"cle": "drive"}],
      "metiers": [{"cle": "artisan", "nom": "Artisan", "applications": ["kanban", "crm", "inconnue", "crm"]},
                  {"cle": "commerce", "applications": ["crm"]}]})");
    const ApplicationsSociete c = ApplicationsSociete::fromJson(json);
    EXPECT_EQ(c.societe.toStdString(), "Atelier Brun");
    ASSERT_EQ(c.applications.size(), 3u);
    EXPECT_EQ(c.applications[1].nom.toStdString(), "kanban");  // no name: its key
    EXPECT_FALSE(c.applications[1].ouverte);                   // only the JSON value true counts
    EXPECT_EQ(c.applications[1].prerequis.toStdString(), "3");
    EXPECT_EQ(c.ouvertes(), (QStringList{"crm", "drive"}));
    EXPECT_EQ(c.phraseSocle().toStdString(), "Toujours inclus : Messagerie, drive.");
    EXPECT_EQ(ApplicationsSociete{}.phraseSocle().toStdString(), "");
    EXPECT_EQ(c.selonMetier(c.metiers[0]), (QStringList{"kanban", "crm"}));
    EXPECT_EQ(c.metierDe({"crm", "kanban"})->cle.toStdString(), "artisan");
    EXPECT_EQ(c.metierDe({"crm"})->cle.toStdString(), "commerce");
    EXPECT_FALSE(c.metierDe({"crm", "kanban", "drive"}));
}

TEST(ApplicationsSociete, ModuleOfAPath)
{
    EXPECT_EQ(moduleDuChemin(QStringLiteral("/applications/m/crm_pipeline?x=1")),
              QStringLiteral("crm_pipeline"));
    EXPECT_EQ(moduleDuChemin(QStringLiteral("/m/a%20b")), QStringLiteral("a b"));
    EXPECT_EQ(moduleDuChemin(QStringLiteral("m/cle")), QStringLiteral("cle"));
    EXPECT_EQ(moduleDuChemin(QStringLiteral("/m/%FF")), QStringLiteral("%FF"));
    EXPECT_EQ(moduleDuChemin(QStringLiteral("/accueil")), std::nullopt);
    EXPECT_EQ(moduleDuChemin(QStringLiteral("/sm/x")), std::nullopt);
    EXPECT_EQ(moduleDuChemin(std::nullopt), std::nullopt);
}

}  // namespace
}  // namespace brivo
