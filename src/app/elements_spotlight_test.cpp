#include "app/elements_spotlight.h"

#include <gtest/gtest.h>

namespace brivo {
namespace {

TEST(ElementsSpotlight, RecordsOfTheRestResources)
{
    const QString hote = QStringLiteral("acme.brivo.fr");
    const Json devis = elementsSpotlight(QStringLiteral("billing/devis"), Json::parse(R"([
        {"id": "12", "numero": "D-2025-004", "client_detail": {"nom_complet": "", "raison_sociale": "Brun SARL"}, "objet": "Cuisine"},
        {"id": "abc", "numero": "X"}, {"numero": "Y"}, {"id": 13.9, "numero": ""}])"),
                                         hote);
    ASSERT_EQ(devis.size(), 2u);
    EXPECT_EQ(
        devis[0],
        Json::parse(R"({"titre": "Devis D-2025-004", "sousTitre": "Devis · Brun SARL · Cuisine",
        "motsCles": ["devis", "Brun SARL", "Cuisine"], "lien": "dadididi://admin/billing/devis/12/?instance=acme.brivo.fr"})"));
    EXPECT_EQ(devis[1]["titre"], "Devis brouillon");
    EXPECT_EQ(devis[1]["lien"], "dadididi://admin/billing/devis/13/?instance=acme.brivo.fr");

    const Json contact =
        elementsSpotlight(QStringLiteral("crm/contacts"),
                          Json::parse(R"([{"id": 4, "email": "lea@brun.fr"}])"), hote);
    EXPECT_EQ(contact[0]["titre"], "lea@brun.fr");
    const Json affaire = elementsSpotlight(QStringLiteral("crm/affaires"),
                                           Json::parse(R"([{"id": 5, "titre": "Rénovation",
        "client_detail": {"nom": ""}, "contact_detail": {"nom_complet": "Léa Brun"}}])"),
                                           hote);
    EXPECT_EQ(affaire[0]["sousTitre"], "Affaire · Léa Brun");
    const Json societe = elementsSpotlight(
        QStringLiteral("crm/societes"),
        Json::parse(R"([{"id": 6, "nom": "Brun", "secteur": "Bâtiment", "ville": "Lyon"}])"), hote);
    EXPECT_EQ(societe[0]["motsCles"], Json::parse(R"(["entreprise", "Bâtiment", "Lyon"])"));
    const Json stock = elementsSpotlight(QStringLiteral("inventory/composants"),
                                         Json::parse(R"([{"id": 7, "name": "Vis"}])"), hote);
    EXPECT_EQ(stock[0]["motsCles"][0], "article du stock");
    EXPECT_TRUE(elementsSpotlight(QStringLiteral("crm/autre"),
                                  Json::parse(R"([{"id": 1, "nom": "x"}])"), hote)
                    .empty());
    EXPECT_TRUE(elementsSpotlight(QStringLiteral("crm/societes"),
                                  Json::parse(R"([{"id": 1, "nom": "x"}])"), QString())
                    .empty());
}

TEST(ElementsSpotlight, AppointmentsAndTasksOfTheHomeData)
{
    const Json agenda = elementsSpotlightAgenda(Json::parse(R"({"items": [
        {"titre": "Point chantier", "genre": "visio", "jour": "Demain", "heure": "9h30", "lien": "dadididi://admin/visio/x/"},
        {"titre": "Sans lien"}, {"lien": "dadididi://admin/a/"}, 3,
        {"titre": "Client", "lien": "dadididi://admin/b/", "jour": "Lundi"}]})"));
    ASSERT_EQ(agenda.size(), 2u);
    EXPECT_EQ(agenda[0]["sousTitre"], "Visio · Demain · 9h30");
    EXPECT_EQ(agenda[0]["motsCles"], Json::parse(R"(["visio", "agenda"])"));
    EXPECT_EQ(agenda[1]["motsCles"][0], "rendez-vous");
    const Json taches = elementsSpotlightTaches(Json::parse(R"({"items": [
        {"titre": "Relancer", "detail": "Ventes", "lien": "dadididi://admin/kanban/?card=3"},
        {"titre": "Devis", "lien": "dadididi://admin/billing/devis/3/"}]})"));
    ASSERT_EQ(taches.size(), 1u);
    EXPECT_EQ(taches[0]["sousTitre"], "Tâche · Ventes");
    EXPECT_TRUE(elementsSpotlightTaches(Json(nullptr)).empty());
}

}  // namespace
}  // namespace brivo
