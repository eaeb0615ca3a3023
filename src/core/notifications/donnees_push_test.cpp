#include "core/notifications/donnees_push.h"

#include "core/api/api_client.h"
#include "core/notifications/actions_notification.h"
#include "core/notifications/instance_notification.h"
#include "core/storage/storage_test_support.h"

#include <gtest/gtest.h>

namespace brivo {
namespace {

Json j(const char *text) { return *parseJson(QByteArray(text)); }

TEST(DonneesPushTest, ReadsEachKeyAsTheTableSays)
{
    struct Cas {
        const char *nom;
        const char *payload;
        std::function<void(const DonneesPush &)> verifier;
    };
    const std::vector<Cas> cas = {
        {"type notification.new falls back to notification_type",
         R"({"type":"notification.new","notification_type":"chat_message"})",
         [](const DonneesPush &d) { EXPECT_EQ(d.notificationType, "chat_message"); }},
        {"another type wins", R"({"type":"dev_build","notification_type":"x"})",
         [](const DonneesPush &d) { EXPECT_EQ(d.notificationType, "dev_build"); }},
        {"id as text", R"({"notification_id":"42"})",
         [](const DonneesPush &d) { EXPECT_EQ(d.notificationId, 42); }},
        {"id as double", R"({"notification_id":42.9})",
         [](const DonneesPush &d) { EXPECT_EQ(d.notificationId, 42); }},
        {"id not a number", R"({"notification_id":"abc"})",
         [](const DonneesPush &d) { EXPECT_FALSE(d.notificationId); }},
        {"hosts trimmed, lowered, blanks dropped, numbers as text",
         R"({"instance_hotes":["  Brivo.Example.FR ","",7]})",
         [](const DonneesPush &d) {
             EXPECT_EQ(d.instanceHotes, QStringList({"brivo.example.fr", "7"}));
         }},
        {"send_voip as text 1", R"({"send_voip":"1"})",
         [](const DonneesPush &d) { EXPECT_TRUE(d.sendVoip); }},
        {"send_voip as other text", R"({"send_voip":"oui"})",
         [](const DonneesPush &d) { EXPECT_FALSE(d.sendVoip); }},
        {"plan validable without plan id",
         R"({"type":"agent_attend","plan_validable":true,"plan_id":"  ","tache_id":3})",
         [](const DonneesPush &d) {
             EXPECT_FALSE(d.planValidable);
             EXPECT_FALSE(d.planId);
         }},
        {"agent espace id as text", R"({"type":"agent_attend","espace_id":"42"})",
         [](const DonneesPush &d) { EXPECT_EQ(d.espaceId, 42); }},
        {"espace id ignored for other types", R"({"type":"chat_message","espace_id":4})",
         [](const DonneesPush &d) { EXPECT_FALSE(d.espaceId); }},
        {"store sortie without publication", R"({"type":"dev_store","store_action":"sortie"})",
         [](const DonneesPush &d) { EXPECT_FALSE(d.actionPublication); }},
        {"top level wins over data", R"({"category":"a","data":{"category":"b","meeting_id":"m"}})",
         [](const DonneesPush &d) {
             EXPECT_EQ(d.category, "a");
             EXPECT_EQ(d.meetingId, "m");
         }},
        {"group thread", R"({"thread_id":"","conversation_type":"group","conversation_id":12})",
         [](const DonneesPush &d) { EXPECT_EQ(d.fil(), "chat-groupe-12"); }},
        {"tache_id ignored outside agent_attend", R"({"type":"dev_build","tache_id":3})",
         [](const DonneesPush &d) { EXPECT_FALSE(d.tacheId); }},
        {"first name from the alert title",
         R"({"type":"agent_attend","aps":{"alert":{"title":" Léa "}}})",
         [](const DonneesPush &d) { EXPECT_EQ(d.prenom, "Léa"); }},
        {"3D workshop link", R"({"type":"atelier3d","projet_cao_id":"9"})",
         [](const DonneesPush &d) { EXPECT_EQ(d.targetUrl, "/admin/atelier3d/9/"); }},
        {"defaults", R"({})",
         [](const DonneesPush &d) {
             EXPECT_EQ(d.category, "system");
             EXPECT_TRUE(d.notificationType.isEmpty());
             EXPECT_FALSE(d.fil());
         }},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        c.verifier(DonneesPush::depuis(j(c.payload)));
    }
}

TEST(DonneesPushTest, WritesKeysInOrderAndReadsThemBack)
{
    const Json source = j(R"({"type":"dev_demande","category":"dev","notification_id":5,
        "target_url":"/admin/dev/","instance_hotes":["a.fr"],"demande_id":"8",
        "demande_sorte":"question","chantier_id":3,"dev_question":"Quelle base ?",
        "dev_actions":[{"id":"DEV_OPT_2","titre":" Postgres "},{"id":"DEV_OPT_0","titre":"SQLite"}],
        "projet_id":4,"meeting_title":"t","send_voip":true})");
    const DonneesPush d = DonneesPush::depuis(source);
    const Json out = d.versJson();
    std::vector<std::string> cles;
    for (auto it = out.begin(); it != out.end(); ++it)
        cles.push_back(it.key());
    EXPECT_EQ(cles, (std::vector<std::string>{"category", "notification_type", "target_url",
                                              "notification_id", "instance_hotes", "demande_id",
                                              "demande_sorte", "chantier_id", "dev_question",
                                              "dev_actions", "projet_id"}));
    EXPECT_EQ(out["dev_actions"].dump(),
              R"([{"id":"DEV_OPT_0","titre":"SQLite"},{"id":"DEV_OPT_2","titre":"Postgres"}])");
    const DonneesPush retour = DonneesPush::depuis(out);
    EXPECT_EQ(retour.versJson(), out);
    EXPECT_FALSE(retour.sendVoip);
    EXPECT_FALSE(retour.meetingTitle);
}

TEST(DonneesPushTest, ReplyCutCountsGraphemes)
{
    const QString famille =
        QStringLiteral("👨‍👩‍👧");  // one grapheme, several code units
    QString long_;
    for (int i = 0; i < 70; ++i)
        long_ += famille;
    const QString coupe = ActionsNotification::couper(long_);
    EXPECT_EQ(coupe, famille.repeated(60) + QStringLiteral("…"));
    EXPECT_EQ(ActionsNotification::couper(QStringLiteral("court")), QStringLiteral("court"));
    EXPECT_EQ(ActionsNotification::couper(QString(60, QLatin1Char('a'))),
              QString(60, QLatin1Char('a')));
}

class InstanceNotificationTest : public test::StorageFixture {};

TEST_F(InstanceNotificationTest, MatchesSavedServersByNormalisedHost)
{
    const auto serveur = [](const char *id, const char *url) {
        SavedServer s;
        s.id = QString::fromLatin1(id);
        s.url = QString::fromLatin1(url);
        s.name = s.id;
        s.addedAt = QDateTime(QDate(2026, 1, 2), QTime(10, 0));
        return s;
    };
    const SavedServer a = serveur("a", "https://Alpha.Example.fr/");
    const SavedServer b = serveur("b", "https://beta.example.fr");
    const SavedServer b2 = serveur("b2", "https://beta.example.fr/autre");
    AppPreferences::saveServers({a, b, b2});
    AppPreferences::setActiveServerId(QStringLiteral("a"));
    ApiClient::reset();
    ApiClient::init();
    EXPECT_TRUE(InstanceNotification::estActive({}));
    EXPECT_FALSE(InstanceNotification::serveurPour({}));
    EXPECT_TRUE(InstanceNotification::estActive({QStringLiteral("alpha.example.fr")}));
    EXPECT_EQ(InstanceNotification::serveurPour({QStringLiteral("beta.example.fr")})->id, "b");
    EXPECT_NE(InstanceNotification::clientPour({QStringLiteral("beta.example.fr")}),
              ApiClient::clientPrincipal());
    EXPECT_EQ(InstanceNotification::clientPour({QStringLiteral("alpha.example.fr")}),
              ApiClient::clientPrincipal());
    EXPECT_FALSE(InstanceNotification::clientPour({QStringLiteral("gamma.example.fr")}));
    InstanceNotification::retenirCleDePastille(QStringLiteral("b"), j(R"(["  "])"));
    InstanceNotification::retenirCleDePastille(QStringLiteral("b"), j(R"([])"));
    EXPECT_EQ(InstanceNotification::cleDePastille(QStringLiteral("b")), "beta.example.fr");
    InstanceNotification::retenirCleDePastille(QStringLiteral("b"), j(R"([" Beta.Brivo.fr "])"));
    EXPECT_EQ(InstanceNotification::cleDePastille(QStringLiteral("b")), "beta.brivo.fr");
    ApiClient::reset();
}

}  // namespace
}  // namespace brivo
