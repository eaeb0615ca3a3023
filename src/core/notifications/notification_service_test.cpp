#include "core/notifications/notification_service.h"

#include "core/espaces/ouverture_session.h"
#include "core/notifications/actions_notification.h"
#include "core/notifications/instance_notification.h"
#include "core/notifications/notification_focus.h"
#include "core/notifications/notifications_test_support.h"
#include "core/notifications/staff_notification_socket.h"
#include "core/realtime/cycle_de_vie.h"
#include "core/realtime/stand_in_session_test_support.h"
#include "core/session/app_session.h"

#include <gtest/gtest.h>

namespace brivo {
namespace {

Json j(const char *text) { return *parseJson(QByteArray(text)); }

class NotificationServiceTest : public test::StandInSessionFixture {
protected:
    test::FaciliteRetenue *facilite = nullptr;
    std::vector<NotificationService::Touche> touches;

    void SetUp() override
    {
        StandInSessionFixture::SetUp();
        NotificationService &s = NotificationService::instance();
        s.reinitialiser();
        auto f = std::make_unique<test::FaciliteRetenue>();
        facilite = f.get();
        s.setFacilite(std::move(f));
        NotificationFocus::reinitialiser();
        ActionsNotification::crochets() = {};
        UserModel user;
        user.id = 1;
        user.isStaff = true;
        AppSession::instance().setUser(user);
        test::runTask(s.init());
        s.surTouche = [this](const NotificationService::Touche &t) { touches.push_back(t); };
        service->reset();
    }
    void TearDown() override
    {
        EXPECT_TRUE(test::waitUntil([] { return NotificationService::instance().enVol() == 0; }));
        NotificationService::instance().reinitialiser();
        AppSession::instance().setUser(std::nullopt);
        StandInSessionFixture::TearDown();
    }
    std::vector<Json> requetes(const std::string &prefixe)
    {
        std::vector<Json> out;
        for (const Json &r : service->requestLog())
            if (r["path"].get<std::string>().rfind(prefixe, 0) == 0)
                out.push_back(r);
        return out;
    }
    void repondre(const Json &payload, std::optional<QString> action,
                  std::optional<QString> texte = std::nullopt)
    {
        facilite->surReponse(ReponseNotification{std::move(action), std::move(texte),
                                                 QString::fromUtf8(toBytes(payload))});
    }
};

TEST_F(NotificationServiceTest, RegistersOncePerTwelveHoursUnlessTheKeyChanges)
{
    NotificationService &s = NotificationService::instance();
    test::runTask(s.enregistrerAppareil());
    EXPECT_TRUE(requetes("/notifications/device-token/").empty()) << "no token yet";
    s.injecterJeton(QStringLiteral("0a1b2c3d4e5f60718293"));
    ASSERT_TRUE(
        test::waitUntil([&] { return requetes("/notifications/device-token/").size() == 1; }));
    const Json premiere = requetes("/notifications/device-token/")[0]["body"];
    EXPECT_EQ(premiere.dump(), R"({"token":"0a1b2c3d4e5f60718293","platform":"macos",)"
                               R"("environment":"production","pastille_cumulee":false})");
    test::runTask(s.enregistrerAppareil());
    EXPECT_EQ(requetes("/notifications/device-token/").size(), 1u);
    clock.advance(NotificationService::kReinscriptionMs);
    test::runTask(s.enregistrerAppareil());
    EXPECT_EQ(requetes("/notifications/device-token/").size(), 2u);
    // A second saved server changes the key; a third does not.
    QList<SavedServer> serveurs = AppPreferences::getServers();
    serveurs.append(
        savedServer(QStringLiteral("autre"), QStringLiteral("https://beta.example.fr")));
    AppPreferences::saveServers(serveurs);
    test::runTask(s.enregistrerAppareil());
    ASSERT_EQ(requetes("/notifications/device-token/").size(), 3u);
    EXPECT_TRUE(
        requetes("/notifications/device-token/")[2]["body"]["pastille_cumulee"].get<bool>());
    serveurs.append(
        savedServer(QStringLiteral("troisieme"), QStringLiteral("https://gamma.example.fr")));
    AppPreferences::saveServers(serveurs);
    test::runTask(s.enregistrerAppareil());
    EXPECT_EQ(requetes("/notifications/device-token/").size(), 3u);
    test::runTask(s.enregistrerAppareil(true));
    EXPECT_EQ(requetes("/notifications/device-token/").size(), 4u);
    EXPECT_EQ(InstanceNotification::cleDePastille(serverId), "127.0.0.1");
}

TEST_F(NotificationServiceTest, UnregistrationResetsCountersAndCancels)
{
    NotificationService &s = NotificationService::instance();
    s.injecterJeton(QStringLiteral("feedbeef"));
    ASSERT_TRUE(
        test::waitUntil([&] { return requetes("/notifications/device-token/").size() == 1; }));
    test::runTask(s.desenregistrer());
    ASSERT_EQ(requetes("/notifications/device-token/unregister/").size(), 1u);
    EXPECT_EQ(requetes("/notifications/device-token/unregister/")[0]["body"].dump(),
              R"({"tokens":["feedbeef"]})");
    EXPECT_EQ(s.nonLues(), 0);
    EXPECT_EQ(facilite->annulations, 1);
    EXPECT_EQ(s.jetonAppareil(), "feedbeef");
}

TEST_F(NotificationServiceTest, ShowsRealtimeFramesOnceWithTheirTexts)
{
    NotificationService &s = NotificationService::instance();
    const int revision = s.revision();
    test::runTask(s.handleWsNotification(j(R"({"type":"notification.new","notification_type":"info",
        "notification_id":41,"message":"Le message","push":{"titre":"  ","interruption":"passive"}})")));
    ASSERT_EQ(facilite->affichees.size(), 1u);
    EXPECT_EQ(facilite->affichees[0].titre, "Brivo DAV");
    EXPECT_EQ(facilite->affichees[0].corps, "Le message");
    EXPECT_EQ(facilite->affichees[0].id, 41);
    EXPECT_FALSE(facilite->affichees[0].son);
    EXPECT_GT(s.revision(), revision);
    test::runTask(s.handleWsNotification(j(R"({"type":"notification.new","notification_id":41})")));
    EXPECT_EQ(facilite->affichees.size(), 1u) << "the same id is shown once";
    // The conversation on screen, app in front: not shown; in the background: shown.
    NotificationFocus::ouvrir(QStringLiteral("group"), 12);
    const char *message = R"({"type":"notification.new","notification_type":"chat_group_message",
        "conversation_type":"group","conversation_id":12,"push":{"titre":"Équipe","corps":"<b>Salut</b>"}})";
    test::runTask(s.handleWsNotification(j(message)));
    EXPECT_EQ(facilite->affichees.size(), 1u);
    NotificationFocus::premierPlan(false);
    test::runTask(s.handleWsNotification(j(message)));
    ASSERT_EQ(facilite->affichees.size(), 2u);
    EXPECT_EQ(facilite->affichees[1].categorie, "MESSAGE_LOCAL");
    EXPECT_EQ(facilite->affichees[1].fil, "chat-groupe-12");
    // Another server's notification gets a hashed id.
    test::runTask(s.handleWsNotification(j(R"({"type":"notification.new","notification_id":41,
        "instance_hotes":["beta.example.fr"],"push":{"interruption":"time-sensitive"}})")));
    ASSERT_EQ(facilite->affichees.size(), 3u);
    EXPECT_NE(facilite->affichees[2].id, 41);
    EXPECT_EQ(facilite->affichees[2].niveau, NiveauInterruption::Urgente);
}

TEST_F(NotificationServiceTest, AVoipMeetingRingsInsteadOfShowing)
{
    NotificationService &s = NotificationService::instance();
    std::vector<std::pair<QString, QString>> sonneries;
    s.sonnerReunion = [&](QString id, QString titre) -> QCoro::Task<void> {
        sonneries.emplace_back(id, titre);
        co_return;
    };
    test::runTask(
        s.handleWsNotification(j(R"({"type":"notification.new","category":"visio","send_voip":"1",
        "message":"Point hebdo","target_url":"/admin/visio/3f1c2a9e-5b7d-4e21-9c3a-1d2e3f4a5b6c/join"})")));
    test::runTask(s.handleWsNotification(
        j(R"({"type":"notification.new","category":"visio","send_voip":true})")));
    s.sonnerReunion = nullptr;
    ASSERT_EQ(sonneries.size(), 1u);
    EXPECT_EQ(sonneries[0].first, "3f1c2a9e-5b7d-4e21-9c3a-1d2e3f4a5b6c");
    EXPECT_EQ(sonneries[0].second, "Point hebdo");
    EXPECT_TRUE(facilite->affichees.empty());
}

TEST_F(NotificationServiceTest, ATapMarksReadOnceAndOpensWithTheReplyFlag)
{
    const Json payload = j(R"({"category":"chat","notification_type":"chat_message",
        "target_url":"/admin/chat/","notification_id":12,"conversation_type":"dm","conversation_id":3})");
    repondre(payload, std::nullopt);
    repondre(payload, std::nullopt);
    ASSERT_EQ(touches.size(), 1u) << "a second tap within 5 s is ignored";
    EXPECT_FALSE(touches[0].repondre);
    ASSERT_TRUE(test::waitUntil([&] { return requetes("/notifications/mark-read/").size() == 1; }));
    EXPECT_EQ(requetes("/notifications/mark-read/")[0]["body"].dump(), R"({"ids":[12]})");
    clock.advance(NotificationService::kToucheIgnoreeMs);
    repondre(payload, QStringLiteral("REPLY"));
    ASSERT_EQ(touches.size(), 2u);
    EXPECT_TRUE(touches[1].repondre);
    EXPECT_EQ(touches[1].targetUrl, "/admin/chat/");
    repondre(j(R"({"target_url":"/admin/x/","instance_hotes":["beta.example.fr"]})"), std::nullopt);
    ASSERT_EQ(touches.size(), 3u);
    EXPECT_EQ(touches[2].instanceHotes, QStringList{QStringLiteral("beta.example.fr")});
    repondre(j(R"(["pas un objet"])"), std::nullopt);
    EXPECT_EQ(touches.size(), 3u);
}

// Each button answered in place: its request on the stand-in, then the read mark or the notice.
TEST_F(NotificationServiceTest, ButtonsActInPlaceAndReportWhatDidNotLeave)
{
    struct Cas {
        const char *nom;
        const char *payload;
        const char *action;
        std::optional<QString> texte;
        Json faute;          // injected on the action's path
        const char *chemin;  // the request expected, or nullptr
        const char *corps;   // its body, or nullptr
        const char *titre;   // the notice, or nullptr
        const char *texteNotice;
    };
    const std::vector<Cas> cas = {
        {"relaunch a build",
         R"({"type":"dev_build","relancable":true,"travail_id":5,"notification_id":7})",
         "DEV_BUILD_RELANCER",
         {},
         nullptr,
         "/api/v1/runner/travaux/5/relancer/",
         "{}",
         nullptr,
         nullptr},
        {"relaunch refused",
         R"({"type":"dev_build","relancable":true,"travail_id":5})",
         "DEV_BUILD_RELANCER",
         {},
         Json{{"kind", "refusal"}, {"status", 500}, {"body", {{"detail", "x"}}}},
         "/api/v1/runner/travaux/5/relancer/",
         nullptr,
         "Relance non envoyée",
         "Ouvre le poste de build du chantier pour relancer."},
        {"answer an agent's question",
         R"({"type":"dev_demande","demande_id":8,"demande_sorte":"question","dev_question":"Quelle base ?",
             "dev_actions":[{"id":"DEV_OPT_2","titre":"Postgres"}]})",
         "DEV_OPT_2",
         {},
         nullptr,
         "/api/v1/dev/demandes/8/repondre/",
         R"({"contenu":{"answers":{"Quelle base ?":"Postgres"}}})",
         nullptr,
         nullptr},
        {"an option without text",
         R"({"type":"dev_demande","demande_id":8,"demande_sorte":"question","dev_question":"Q",
             "dev_actions":[{"id":"DEV_OPT_2","titre":"Postgres"}]})",
         "DEV_OPT_1",
         {},
         nullptr,
         nullptr,
         nullptr,
         "Réponse non envoyée",
         "Ouvre le chantier pour répondre à l’agent."},
        {"plan not validable",
         R"({"type":"agent_attend"})",
         "AGENT_ACT_VALIDER",
         {},
         nullptr,
         nullptr,
         nullptr,
         "Plan non validé",
         "Ouvre l’agent pour le valider."},
        {"plan validated",
         R"({"type":"agent_attend","plan_validable":"1","plan_id":"p1","tache_id":"7","espace_id":4,"prenom":"Léa"})",
         "AGENT_ACT_VALIDER",
         {},
         nullptr,
         "/api/v1/ai/mes-agents/valider/",
         R"({"genre":"tache","id":7,"plan":"p1","depuis":"push"})",
         nullptr,
         nullptr},
        {"plan changed",
         R"({"type":"agent_attend","plan_validable":true,"plan_id":"p1","tache_id":7,"prenom":"Léa"})",
         "AGENT_ACT_VALIDER",
         {},
         Json{{"kind", "refusal"}, {"status", 409}, {"body", {{"detail", "x"}}}},
         "/api/v1/ai/mes-agents/valider/",
         nullptr,
         "Plan non validé",
         "Ce plan a changé ou a déjà été traité. Ouvre Léa pour voir où il en est."},
        {"AI consent missing",
         R"({"type":"agent_attend","plan_validable":true,"plan_id":"p1","tache_id":7})",
         "AGENT_ACT_VALIDER",
         {},
         Json{{"kind", "refusal"},
              {"status", 403},
              {"body", {{"brivo_erreur", {{"code", "accord_ia_requis"}}}}}},
         "/api/v1/ai/mes-agents/valider/",
         nullptr,
         "Plan non validé",
         "Brivo IA n’est pas activée pour toi sur cet appareil. Ouvre l’agent pour l’activer, puis "
         "valider son plan."},
        {"reply in a review thread", R"({"type":"git_revue","pr_id":11,"fil_id":3})",
         "GIT_ACT_REPONDRE", QStringLiteral("D’accord"), nullptr,
         "/api/v1/git/pullrequests/11/commenter-ligne/", R"({"parent":3,"corps":"D’accord"})",
         nullptr, nullptr},
        {"empty pull-request reply", R"({"type":"git_revue","pr_id":11,"notification_id":9})",
         "GIT_ACT_REPONDRE", QStringLiteral("  "), nullptr, "/notifications/mark-read/",
         R"({"ids":[9]})", nullptr, nullptr},
        {"store release with locked keys",
         R"({"type":"dev_store","store_action":"sortie","publication_id":2,"projet_id":6})",
         "DEV_STORE_ACT_SORTIE",
         {},
         nullptr,
         nullptr,
         nullptr,
         "Rien n’est parti",
         "Ouvre la Publication pour mettre en ligne : les clés du coffre se déchiffrent dans "
         "l’app."},
        {"firmware rollback",
         R"({"type":"dev_ota","ota_action":"retour","version_ota_id":13})",
         "DEV_OTA_ACT_RETOUR",
         {},
         nullptr,
         "/api/v1/runner/ota/versions/13/deploiement/",
         R"({"suspendue":true,"raison":"Retour arrière depuis la notification."})",
         nullptr,
         nullptr},
        {"hosting rollback",
         R"({"type":"heberg_echec","service_id":4})",
         "HEBERG_ACT_RETOUR",
         {},
         nullptr,
         "/api/v1/hebergement/services/4/retour/",
         R"({"secrets":{}})",
         nullptr,
         nullptr},
        {"hosting without service",
         R"({"type":"heberg_echec"})",
         "HEBERG_ACT_RETOUR",
         {},
         nullptr,
         nullptr,
         nullptr,
         "Rien n’est parti",
         "Service introuvable."},
        {"ignore an app error",
         R"({"type":"exploit_erreur","erreur_id":21})",
         "EXPLOIT_ACT_IGNORER",
         {},
         nullptr,
         "/api/v1/exploitation/erreurs/21/etat/",
         R"({"etat":"ignoree"})",
         nullptr,
         nullptr},
        {"feedback to work",
         R"({"type":"dev_retour","retour_id":15})",
         "DEV_RETOUR_CHANTIER",
         {},
         nullptr,
         "/api/v1/dev/retours/15/chantier/",
         R"({"mode":"questions_plan"})",
         nullptr,
         nullptr},
        {"CI fix",
         R"({"type":"dev_ci_echec","chantier_id":3,"execution_id":9})",
         "DEV_CI_CORRECTIF",
         {},
         nullptr,
         "/api/v1/dev/chantiers/3/correctif/",
         R"({"execution":9})",
         nullptr,
         nullptr},
        {"ignore an analysed e-mail",
         R"({"analyse_id":5})",
         "COURRIEL_IGNORER",
         {},
         nullptr,
         "/api/v1/courriels-ia/5/ignorer/",
         R"({"depuis":"push","motif":""})",
         nullptr,
         nullptr},
        {"mark read in place",
         R"({"notification_id":31})",
         "MARK_READ",
         {},
         nullptr,
         "/notifications/mark-read/",
         R"({"ids":[31]})",
         nullptr,
         nullptr},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        service->reset();
        facilite->affichees.clear();
        if (!c.faute.is_null()) {
            Json faute = c.faute;
            faute["path_prefix"] = c.chemin;
            service->addFault(faute);
        }
        repondre(j(c.payload), QString::fromUtf8(c.action), c.texte);
        if (c.titre) {
            ASSERT_TRUE(test::waitUntil([&] { return !facilite->affichees.empty(); }));
            EXPECT_EQ(facilite->affichees[0].titre, QString::fromUtf8(c.titre));
            EXPECT_EQ(facilite->affichees[0].corps, QString::fromUtf8(c.texteNotice));
            EXPECT_FALSE(facilite->affichees[0].categorie) << "a notice has no buttons";
        }
        if (c.chemin) {
            ASSERT_TRUE(test::waitUntil([&] { return !requetes(c.chemin).empty(); }));
            if (c.corps) {
                EXPECT_EQ(requetes(c.chemin)[0]["body"].dump(), c.corps);
            }
            if (std::string(c.nom) == "plan validated") {  // sent in the notification's project
                EXPECT_EQ(requetes(c.chemin)[0]["headers"]["X-Brivo-Workspace"], "4");
            }
        }
        if (!c.titre) {
            test::pumpEvents(20);
            EXPECT_TRUE(facilite->affichees.empty());
        }
        EXPECT_TRUE(touches.empty()) << "an in-place answer opens nothing";
    }
}

TEST_F(NotificationServiceTest, ATypedReplyIsSentOrReportedNeverDropped)
{
    const Json payload =
        j(R"({"type":"chat_message","conversation_type":"dm","conversation_id":3})");
    QString long_;
    for (int i = 0; i < 70; ++i)
        long_ += QChar(QLatin1Char('a' + i % 26));
    repondre(payload, QStringLiteral("REPLY"), long_);
    ASSERT_TRUE(test::waitUntil([&] { return !facilite->affichees.empty(); }));
    EXPECT_EQ(facilite->affichees[0].titre, "Réponse non envoyée");
    EXPECT_EQ(facilite->affichees[0].corps, QStringLiteral("Ouvre la conversation pour renvoyer « ")
                                                + long_.left(60) + QStringLiteral("… »."));
    EXPECT_TRUE(touches.empty());
    // Once a chat engine sends it, the conversation is marked read on its server.
    std::vector<QString> envoyes;
    ActionsNotification::crochets().envoyerReponse = [&](std::int64_t, bool, QStringList,
                                                         QString texte) -> QCoro::Task<bool> {
        envoyes.push_back(texte);
        co_return true;
    };
    repondre(payload, QStringLiteral("REPLY"), QStringLiteral("Merci"));
    ASSERT_TRUE(test::waitUntil([&] { return !requetes("/chat/messages/mark-read/3/").empty(); }));
    EXPECT_EQ(envoyes, std::vector<QString>{QStringLiteral("Merci")});
    EXPECT_EQ(facilite->affichees.size(), 1u);
}

TEST_F(NotificationServiceTest, SessionStartSubscribesOnceAndTeardownStopsFrames)
{
    StaffNotificationSocket &socket = StaffNotificationSocket::instance();
    socket.abonner();
    socket.abonner();
    test::runTask(RealtimeHub::instance().start());
    ASSERT_TRUE(test::waitUntil([] { return RealtimeHub::instance().connecte(); }));
    service->pushFrame(
        j(R"({"type":"notification.new","notification_id":77,"message":"Bonjour"})"));
    ASSERT_TRUE(test::waitUntil([&] { return !facilite->affichees.empty(); }));
    test::pumpEvents(20);
    EXPECT_EQ(facilite->affichees.size(), 1u) << "one subscription, one notification";
    test::runTask(teardownNotifications());
    EXPECT_FALSE(socket.abonne());
    EXPECT_EQ(NotificationService::instance().nonLues(), 0);
}

TEST_F(NotificationServiceTest, SessionStartAndStopRunTheLiveServicesInOrder)
{
    NotificationService &s = NotificationService::instance();
    s.injecterJeton(QStringLiteral("0a1b2c3d4e5f60718293"));
    ASSERT_TRUE(
        test::waitUntil([&] { return requetes("/notifications/device-token/").size() == 1; }));
    clock.advance(NotificationService::kReinscriptionMs);
    const std::size_t inscriptions = 2;
    std::size_t comptesAuxAppels = 0;
    std::vector<std::string> trace;
    const auto noter = [&](std::string etape, bool attendu) {
        trace.push_back(attendu ? etape : etape + " hors d’ordre");
    };
    RealtimeHub &hub = RealtimeHub::instance();
    StaffNotificationSocket &socket = StaffNotificationSocket::instance();
    ServicesSession &services = ServicesSession::instance();
    services.demarrerPoste = [&]() -> QCoro::Task<void> {
        noter("poste", hub.started() && socket.abonne()
                           && requetes("/notifications/device-token/").size() == inscriptions);
        co_return;
    };
    services.demarrerAppels = [&]() {
        comptesAuxAppels = requetes("/notifications/count/").size();
        noter("appels", true);
    };
    services.demarrerAnnexesVideo = [&]() -> QCoro::Task<void> {
        // The unread counter was read in between.
        noter("annexes", requetes("/notifications/count/").size() > comptesAuxAppels);
        co_return;
    };
    services.reprendreEnvois = [&]() -> QCoro::Task<void> {
        noter("envois", true);
        throw BrivoApiError::reseau();  // swallowed by the step
        co_return;
    };
    services.oublierSession = [&]() -> QCoro::Task<void> {
        noter("oubli", socket.abonne() && s.jetonAppareil().has_value());
        co_return;
    };
    services.arreterPoste = [&]() -> QCoro::Task<void> {
        noter("arrêt poste", !hub.started() && !socket.abonne());
        co_return;
    };
    DemarrageServices::effacer();
    inscrireEtapesNotifications();

    test::runTask(bootstrapNotificationsForUser());
    const std::vector<std::string> session = {"poste", "appels", "annexes", "envois"};
    EXPECT_EQ(trace, session);
    // The home shell starts the session again: one subscription, one notification a frame.
    test::runTask(bootstrapNotificationsForUser());
    ASSERT_TRUE(test::waitUntil([] { return RealtimeHub::instance().connecte(); }));
    service->pushFrame(
        j(R"({"type":"notification.new","notification_id":78,"message":"Bonjour"})"));
    ASSERT_TRUE(test::waitUntil([&] { return !facilite->affichees.empty(); }));
    test::pumpEvents(20);
    EXPECT_EQ(facilite->affichees.size(), 1u);

    trace.clear();
    test::runTask(teardownNotifications());
    EXPECT_EQ(trace, (std::vector<std::string>{"oubli", "arrêt poste"}));
    EXPECT_EQ(s.nonLues(), 0);
    service->pushFrame(j(R"({"type":"notification.new","notification_id":79,"message":"Encore"})"));
    test::pumpEvents(20);
    EXPECT_EQ(facilite->affichees.size(), 1u) << "no frame reaches the service after the stop";

    DemarrageServices::effacer();
    services = {};
}

TEST_F(NotificationServiceTest, ASignInRegistersOnceTheHomeShellShowsTheUser)
{
    // A sign-in starts the session before it publishes the user: nothing to register then.
    const std::optional<UserModel> user = AppSession::instance().user();
    AppSession::instance().setUser(std::nullopt);
    NotificationService &s = NotificationService::instance();
    s.injecterJeton(QStringLiteral("0a1b2c3d4e5f60718293"));
    DemarrageServices::effacer();
    inscrireEtapesNotifications();
    test::runTask(bootstrapNotificationsForUser());
    test::pumpEvents(10);
    EXPECT_TRUE(requetes("/notifications/device-token/").empty());
    AppSession::instance().setUser(user);
    const std::size_t comptes = requetes("/notifications/count/").size();
    test::runTask(reprendreNotificationsUtilisateur());
    EXPECT_EQ(requetes("/notifications/device-token/").size(), 1u);
    EXPECT_GT(requetes("/notifications/count/").size(), comptes);
    test::runTask(reprendreNotificationsUtilisateur());
    EXPECT_EQ(requetes("/notifications/device-token/").size(), 1u) << "the 12-hour rule holds";
    test::runTask(StaffNotificationSocket::instance().disconnect());
    DemarrageServices::effacer();
}

TEST_F(NotificationServiceTest, TheServerLearnsWhichConversationIsWatched)
{
    test::runTask(RealtimeHub::instance().start());
    ASSERT_TRUE(test::waitUntil([] { return RealtimeHub::instance().connecte(); }));
    const auto cadres = [this]() {
        std::vector<std::string> out;
        for (const Json &f : service->receivedFrames())
            if (f.is_object() && f.value("type", std::string()) == "set_active_conversation")
                out.push_back(f.dump());
        return out;
    };
    NotificationFocus::ouvrir(QStringLiteral("group"), 12);
    NotificationFocus::ouvrir(QStringLiteral("dm"), 4);  // a newer screen takes the focus
    NotificationFocus::sortir(QStringLiteral("group"),
                              12);  // the older one closing changes nothing
    NotificationService::instance().didChangeAppLifecycleState(EtatCycleDeVie::paused);
    EXPECT_FALSE(NotificationFocus::regarde(QStringLiteral("chat-dm-4")));
    NotificationService::instance().didChangeAppLifecycleState(EtatCycleDeVie::resumed);
    EXPECT_TRUE(NotificationFocus::regarde(QStringLiteral("chat-dm-4")));
    NotificationFocus::sortir(QStringLiteral("dm"), 4);
    ASSERT_TRUE(test::waitUntil([&] { return cadres().size() == 5; }));
    EXPECT_EQ(
        cadres(),
        (std::vector<std::string>{
            R"({"type":"set_active_conversation","conversation_type":"group","conversation_id":12})",
            R"({"type":"set_active_conversation","conversation_type":"dm","conversation_id":4})",
            R"({"type":"set_active_conversation","conversation_type":null,"conversation_id":null})",
            R"({"type":"set_active_conversation","conversation_type":"dm","conversation_id":4})",
            R"({"type":"set_active_conversation","conversation_type":null,"conversation_id":null})"}));
}

}  // namespace
}  // namespace brivo
