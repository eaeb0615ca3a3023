#include "features/dashboard/home_dashboard.h"

#include <gtest/gtest.h>

namespace brivo::dashboard {
namespace {

Json j(const char *text) { return Json::parse(text); }

TEST(HomeDashboardTest, EmptyObjectGivesEveryDefault)
{
    const HomeDashboard d = HomeDashboard::fromJson(Json::object());
    EXPECT_EQ(d.entete.date, "");
    EXPECT_EQ(d.entete.resumeTexte, "Tout est en ordre");
    EXPECT_EQ(d.entete.resumeNiveau, NiveauSignal::aucun);
    EXPECT_TRUE(d.entete.points.empty());
    EXPECT_FALSE(d.entete.meteo);
    EXPECT_TRUE(d.indicateurs.empty());
    EXPECT_FALSE(d.graphique);
    EXPECT_TRUE(d.aujourdhui.masque);
    EXPECT_EQ(d.aujourdhui.titre, "Aujourd’hui");
    EXPECT_FALSE(d.annonce);
    EXPECT_FALSE(d.demarrage.afficher);
    EXPECT_EQ(d.demarrage.pourcentage, 100);
    EXPECT_EQ(d.demarrage.faites, 0);
    EXPECT_EQ(d.demarrage.total, 0);
    EXPECT_FALSE(d.general);
    EXPECT_FALSE(d.courriels);
    EXPECT_TRUE(d.aFaire.items.empty());
    EXPECT_EQ(d.ordre, HomeDashboard::ordreParDefaut());
    EXPECT_EQ(d.ordre.size(), 8);
    // A body that is not an object reads as an empty one.
    EXPECT_EQ(HomeDashboard::fromJson(Json::array()).ordre, HomeDashboard::ordreParDefaut());
}

TEST(HomeDashboardTest, IntegerReaderTable)
{
    struct Row {
        const char *name;
        const char *json;
        std::optional<std::int64_t> expected;
    };
    const Row rows[] = {
        {"integer", "42", 42},
        {"float truncates", "17.9", 17},
        {"negative float truncates toward zero", "-17.9", -17},
        {"text of digits", "\"18\"", 18},
        {"text with sign and spaces", "\" -7 \"", -7},
        {"text of a decimal gives none", "\"17.9\"", std::nullopt},
        {"text of words gives none", "\"dix\"", std::nullopt},
        {"boolean gives none", "true", std::nullopt},
        {"null gives none", "null", std::nullopt},
        {"huge float gives none", "1e300", std::nullopt},
        {"object gives none", "{}", std::nullopt},
    };
    for (const Row &r : rows) {
        const Json v = j(r.json);
        EXPECT_EQ(_i(&v), r.expected) << r.name;
    }
    EXPECT_EQ(_i(nullptr), std::nullopt);
}

TEST(HomeDashboardTest, TolerantReadersTable)
{
    struct Row {
        const char *name;
        const char *json;
        std::function<void(const HomeDashboard &)> check;
    };
    const std::vector<Row> rows = {
        {"ordre empty list gives no block", R"({"ordre": []})",
         [](const HomeDashboard &d) { EXPECT_TRUE(d.ordre.isEmpty()); }},
        {"ordre as a text gives the default", R"({"ordre": "chiffres"})",
         [](const HomeDashboard &d) { EXPECT_EQ(d.ordre, HomeDashboard::ordreParDefaut()); }},
        {"ordre elements in text form", R"({"ordre": ["chiffres", 3]})",
         [](const HomeDashboard &d) {
             EXPECT_EQ(d.ordre, QStringList({"chiffres", "3"}));
         }},
        {"empty resume", R"({"entete": {"resume": {}}})",
         [](const HomeDashboard &d) {
             EXPECT_EQ(d.entete.resumeTexte, "");
             EXPECT_EQ(d.entete.resumeNiveau, NiveauSignal::aucun);
         }},
        {"alerte level", R"({"entete": {"resume": {"niveau": "alerte"}}})",
         [](const HomeDashboard &d) { EXPECT_EQ(d.entete.resumeNiveau, NiveauSignal::alerte); }},
        {"capitalised level is none", R"({"entete": {"resume": {"niveau": "ALERTE"}}})",
         [](const HomeDashboard &d) { EXPECT_EQ(d.entete.resumeNiveau, NiveauSignal::aucun); }},
        {"null temperature gives no weather", R"({"entete": {"meteo": {"temperature": null}}})",
         [](const HomeDashboard &d) { EXPECT_FALSE(d.entete.meteo); }},
        {"temperature as text", R"({"entete": {"meteo": {"temperature": "18"}}})",
         [](const HomeDashboard &d) { EXPECT_EQ(d.entete.meteo->temperature, 18); }},
        {"temperature 17.9 truncates",
         R"({"entete": {"meteo": {"temperature": 17.9, "libelle": "Nuageux", "ville": "Lyon"}}})",
         [](const HomeDashboard &d) {
             EXPECT_EQ(d.entete.meteo->temperature, 17);
             EXPECT_EQ(d.entete.meteo->texte(), "17 °C, nuageux · Lyon");
         }},
        {"temperature text 17.9 gives 0", R"({"entete": {"meteo": {"temperature": "17.9"}}})",
         [](const HomeDashboard &d) {
             EXPECT_EQ(d.entete.meteo->temperature, 0);
             EXPECT_EQ(d.entete.meteo->texte(), "0 °C");
         }},
        {"general id as text", R"({"general": {"id": "42"}})",
         [](const HomeDashboard &d) {
             ASSERT_TRUE(d.general);
             EXPECT_EQ(d.general->adresse(), "/admin/chat/?group=42");
         }},
        {"general without id", R"({"general": {"nom_projet": "x"}})",
         [](const HomeDashboard &d) { EXPECT_FALSE(d.general); }},
        {"trend bon as text is neutral", R"({"indicateurs": [{"tendance": {"bon": "true"}}]})",
         [](const HomeDashboard &d) { EXPECT_FALSE(d.indicateurs[0].tendance->bon); }},
        {"invitation with null url falls back to own url",
         R"({"indicateurs": [{"url": "/a/", "invitation": {"texte": "Essaie", "url": null}}]})",
         [](const HomeDashboard &d) {
             EXPECT_EQ(d.indicateurs[0].invitation, QString("Essaie"));
             EXPECT_EQ(d.indicateurs[0].url, QString("/a/"));
         }},
        {"invitation url wins",
         R"({"indicateurs": [{"url": "/a/", "invitation": {"url": "/b/"}}]})",
         [](const HomeDashboard &d) {
             EXPECT_EQ(d.indicateurs[0].invitation, QString(""));
             EXPECT_EQ(d.indicateurs[0].url, QString("/b/"));
         }},
        {"card id as text, meeting id as number",
         R"({"aujourdhui": {"items": [{"card_id": "7", "meeting_id": 12}]}})",
         [](const HomeDashboard &d) {
             EXPECT_FALSE(d.aujourdhui.masque);
             EXPECT_EQ(d.aujourdhui.items[0].cardId, 7);
             EXPECT_EQ(d.aujourdhui.items[0].meetingId, QString("12"));
         }},
        {"list keeps only objects", R"({"indicateurs": [3, {"libelle": "CA"}, null]})",
         [](const HomeDashboard &d) { EXPECT_EQ(d.indicateurs.size(), 1u); }},
        {"series values: numbers only",
         R"({"graphique": {"series": [{"valeurs": [1, "2", null]}]}})",
         [](const HomeDashboard &d) {
             EXPECT_EQ(d.graphique->series[0].valeurs, std::vector<double>({1, 0, 0}));
         }},
        {"text forms", R"({"entete": {"date": 12, "prenom": true}, "annonce": {"titre": 1.5}})",
         [](const HomeDashboard &d) {
             EXPECT_EQ(d.entete.date, "12");
             EXPECT_EQ(d.entete.prenom, "true");
             EXPECT_EQ(d.annonce->titre, "1.5");
         }},
        {"flag only for true", R"({"bandeau_applications": "true", "aujourdhui": {"masque": 1}})",
         [](const HomeDashboard &d) {
             EXPECT_FALSE(d.bandeauApplications);
             EXPECT_FALSE(d.aujourdhui.masque);
         }},
        {"empty day title", R"({"aujourdhui": {"titre": ""}})",
         [](const HomeDashboard &d) { EXPECT_EQ(d.aujourdhui.titre, "Aujourd’hui"); }},
        {"emblem rules",
         R"({"entete": {"projet": {"nom": "Atelier", "est_mere": false, "logo_url": ""}}})",
         [](const HomeDashboard &d) {
             EXPECT_EQ(d.entete.projet->embleme(), EmblemeAccueil::pastille);
         }},
        {"activity ids", R"({"activite": [{"devis_id": "5", "facture_id": 6.7}]})",
         [](const HomeDashboard &d) {
             EXPECT_EQ(d.activite[0].id("devis_id"), 5);
             EXPECT_EQ(d.activite[0].id("facture_id"), 6);
             EXPECT_EQ(d.activite[0].id("commande_id"), std::nullopt);
         }},
        {"malformed block degrades alone", R"({"demarrage": [1], "annonce": {"titre": "A"}})",
         [](const HomeDashboard &d) {
             EXPECT_EQ(d.demarrage.pourcentage, 100);
             EXPECT_EQ(d.annonce->titre, "A");
         }},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        r.check(HomeDashboard::fromJson(j(r.json)));
    }
}

TEST(HomeDashboardTest, StrictKeysMakeThePayloadUnreadable)
{
    const char *rows[] = {
        R"({"graphique": {"etiquettes": "janv."}})",
        R"({"graphique": {"etiquettes": {"a": 1}}})",
        R"({"graphique": {"series": [{"valeurs": "1,2"}]}})",
        R"({"graphique": {"url": 3}})",
        R"({"entete": {"points": [{"url": 12}]}})",
        R"({"indicateurs": [{"url": {}}]})",
        R"({"indicateurs": [{"invitation": {"url": true}}]})",
        R"({"activite": [{"url": []}]})",
        R"({"aujourdhui": {"items": [{"url": 1.5}]}})",
    };
    for (const char *r : rows)
        EXPECT_THROW((void)HomeDashboard::fromJson(j(r)), DashboardIllisible) << r;
    // Null is accepted for every strict key.
    EXPECT_NO_THROW((void)HomeDashboard::fromJson(
        j(R"({"graphique": {"etiquettes": null, "url": null, "series": [{"valeurs": null}]}})")));
}

}  // namespace
}  // namespace brivo::dashboard
