// The realtime hub over a real websocket against the stand-in service, with reconnection
// delays and the banner's state on the fake clock.

#include "core/realtime/realtime_hub.h"
#include "core/api/api_client.h"
#include "core/realtime/donnees_modifiees.h"
#include "core/storage/storage_test_support.h"
#include "testing/brivo_test.h"
#include "testing/service_local_process.h"

#include <QTcpServer>

namespace brivo {
namespace {

using test::runTask;
using test::waitUntil;

class RealtimeHubTest : public test::StorageFixture {
protected:
    std::unique_ptr<test::ServiceLocalProcess> service =
        std::make_unique<test::ServiceLocalProcess>();
    FakeClock clock;
    const QString serverId = QStringLiteral("7d1e0c3a-srv-rt");
    RealtimeHub &hub = RealtimeHub::instance();

    void SetUp() override
    {
        StorageFixture::SetUp();
        Clock::setInstance(&clock);
        ApiClient::reset();
        useServer(service->baseUrl().toString());
        signIn(1);
    }
    void TearDown() override
    {
        hub.resetForTests();
        test::pumpEvents();
        ApiClient::reset();
        Clock::setInstance(nullptr);
        StorageFixture::TearDown();
    }

    void useServer(const QString &url)
    {
        SavedServer s;
        s.id = serverId;
        s.url = url;
        s.name = QStringLiteral("Instance temps réel");
        s.addedAt = QDateTime(QDate(2026, 1, 2), QTime(10, 0));
        AppPreferences::saveServers({s});
        AppPreferences::setActiveServerId(serverId);
        ApiClient::init();
    }
    void signIn(int userId)
    {
        const test::ServiceTokens t = service->mintTokens(userId, 3600);
        runTask(SecureStorage::saveTokens(t.access, t.refresh, serverId));
    }
    int upgrades()
    {
        int n = 0;
        for (const Json &r : service->requestLog())
            if (r["path"] == "/ws/chat/")
                ++n;
        return n;
    }
    // Waits for the failed attempt to schedule its retry.
    void waitForAttempts(int n)
    {
        ASSERT_TRUE(waitUntil([this, n]() { return hub.attempts() == n; }));
    }
};

TEST(RealtimeUrl, SchemeAndSlashes)
{
    struct Row {
        const char *base, *expected;
    } rows[] = {
        {"https://acme.brivo.fr/", "wss://acme.brivo.fr/ws/chat/?token=T"},
        {"https://acme.brivo.fr/sous/", "wss://acme.brivo.fr/sous/ws/chat/?token=T"},
        {"http://127.0.0.1:8000", "ws://127.0.0.1:8000/ws/chat/?token=T"},
    };
    for (const Row &r : rows)
        EXPECT_EQ(RealtimeHub::socketUrl(QString::fromUtf8(r.base), QStringLiteral("T")),
                  QString::fromUtf8(r.expected))
            << r.base;
}

TEST_F(RealtimeHubTest, FramesByTypeAndQueueFlushedInOrderAfterReconnect)
{
    std::vector<std::string> chat, all;
    QObject context;
    hub.on({QStringLiteral("notification.new"), QStringLiteral("appel.entrant")}, &context,
           [&chat](const Json &f) { chat.push_back(f["type"].get<std::string>()); });
    QObject::connect(&hub, &RealtimeHub::evenement, &context,
                     [&all](const Json &f) { all.push_back(f["type"].get<std::string>()); });
    int callbacks = 0;
    const auto remove = hub.onConnected([this, &callbacks]() {
        ++callbacks;
        hub.trySend({{"type", "rappel"}, {"n", callbacks}});
    });

    runTask(hub.start());
    ASSERT_TRUE(hub.connecte());
    EXPECT_EQ(callbacks, 1);
    for (const char *type : {"notification.new", "bureau", "appel.entrant"})
        service->pushFrame({{"type", type}});
    ASSERT_TRUE(waitUntil([&all]() { return all.size() == 3; }));
    EXPECT_EQ(chat, (std::vector<std::string>{"notification.new", "appel.entrant"}));

    service->dropWebSockets();
    ASSERT_TRUE(waitUntil([this]() { return !hub.connecte(); }));
    hub.send({{"type", "set_active_conversation"}, {"conversation_id", 1}});
    hub.send({{"type", "typing"}});
    hub.send({{"type", "group_typing"}});
    EXPECT_FALSE(hub.trySend({{"type", "lu"}}));
    hub.send({{"type", "set_active_conversation"}, {"conversation_id", 2}});
    EXPECT_EQ(hub.queuedCount(), 2);
    EXPECT_EQ(hub.etat(), BrivoConnexionEtat::connecte);

    clock.advance(1000);  // first retry
    ASSERT_TRUE(waitUntil([this]() { return hub.connecte(); }));
    EXPECT_EQ(hub.etat(), BrivoConnexionEtat::connecte);  // back within 2 s: never "reconnexion"
    ASSERT_TRUE(waitUntil([this]() { return service->receivedFrames().size() >= 4; }));
    std::vector<std::string> got;
    for (const Json &f : service->receivedFrames())
        got.push_back(f["type"].get<std::string>()
                      + (f.contains("conversation_id")
                             ? std::to_string(f["conversation_id"].get<int>())
                             : ""));
    EXPECT_EQ(got, (std::vector<std::string>{"rappel", "rappel", "set_active_conversation1",
                                             "set_active_conversation2"}));
    EXPECT_EQ(hub.queuedCount(), 0);
    remove();
}

TEST_F(RealtimeHubTest, BackOffAndBannerWhenTheServerIsUnreachable)
{
    QTcpServer probe;  // a port with nobody listening
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const quint16 port = probe.serverPort();
    probe.close();
    useServer(QStringLiteral("http://127.0.0.1:%1").arg(port));

    runTask(hub.start());
    EXPECT_FALSE(hub.connecte());
    EXPECT_EQ(hub.attempts(), 1);
    // Retries come 1, 2, 4 and 8 s after each failure; "horsLigne" when the fourth is scheduled.
    const std::int64_t delays[] = {1000, 2000, 4000};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(clock.nextDelay(), delays[i]);
        EXPECT_EQ(hub.etat(), BrivoConnexionEtat::connecte) << i;
        clock.advance(delays[i]);
        waitForAttempts(i + 2);
    }
    EXPECT_EQ(hub.etat(), BrivoConnexionEtat::horsLigne);
    EXPECT_EQ(clock.nextDelay(), 8000);

    hub.reessayer();
    EXPECT_EQ(hub.etat(), BrivoConnexionEtat::reconnexion);
    runTask(hub.stop());
    hub.reessayer();  // stopped: nothing
    EXPECT_EQ(clock.pendingCount(), 0u);
}

TEST_F(RealtimeHubTest, LossShowsReconnexionAfterTwoSecondsThenOffline)
{
    std::vector<BrivoConnexionEtat> shown;
    QObject context;
    QObject::connect(&hub, &RealtimeHub::etatChanged, &context,
                     [&shown](BrivoConnexionEtat e) { shown.push_back(e); });
    runTask(hub.start());
    ASSERT_TRUE(hub.connecte());
    service.reset();  // the server goes away
    ASSERT_TRUE(waitUntil([this]() { return !hub.connecte(); }));
    clock.advance(1000);  // retry 1 fails
    waitForAttempts(2);
    clock.advance(999);
    EXPECT_TRUE(shown.empty());
    clock.advance(1);
    EXPECT_EQ(shown, std::vector<BrivoConnexionEtat>{BrivoConnexionEtat::reconnexion});
    clock.advance(1000);  // t = 3 s: retry 2 fails
    waitForAttempts(3);
    clock.advance(4000);  // t = 7 s: retry 3 fails, the fourth is scheduled
    waitForAttempts(4);
    EXPECT_EQ(shown, (std::vector<BrivoConnexionEtat>{BrivoConnexionEtat::reconnexion,
                                                      BrivoConnexionEtat::horsLigne}));
    EXPECT_EQ(clock.nextDelay(), 8000);
}

TEST_F(RealtimeHubTest, TokenOfTheSameUserKeepsTheSocketAnotherServerReconnects)
{
    runTask(hub.start());
    ASSERT_TRUE(hub.connecte());
    EXPECT_EQ(upgrades(), 1);
    ActiveServerState::instance().setAccessToken(service->mintTokens(1, 3600).access);
    test::pumpEvents();
    EXPECT_TRUE(hub.connecte());
    EXPECT_EQ(upgrades(), 1);

    // The same service reached by another name is another server for the hub.
    const QString other = QStringLiteral("c2f4a9e1-srv-autre");
    const test::ServiceTokens t = service->mintTokens(1, 3600);
    runTask(SecureStorage::saveTokens(t.access, t.refresh, other));
    ApiClient::updateBaseUrl(QStringLiteral("http://localhost:%1").arg(service->port()), other);
    ActiveServerState::instance().setAccessToken(t.access);
    ASSERT_TRUE(waitUntil([this]() { return upgrades() == 2 && hub.connecte(); }));
    EXPECT_EQ(hub.attempts(), 0);
}

TEST_F(RealtimeHubTest, ResumeAfterHiddenReconnectsInactiveDoesNot)
{
    runTask(hub.start());
    ASSERT_TRUE(hub.connecte());
    CycleDeVie::instance().publier(EtatCycleDeVie::inactive);
    CycleDeVie::instance().publier(EtatCycleDeVie::resumed);
    test::pumpEvents();
    EXPECT_EQ(upgrades(), 1);
    CycleDeVie::instance().publier(EtatCycleDeVie::hidden);
    CycleDeVie::instance().publier(EtatCycleDeVie::resumed);
    ASSERT_TRUE(waitUntil([this]() { return upgrades() == 2 && hub.connecte(); }));
}

TEST_F(RealtimeHubTest, StopDuringTheHandshakeLeavesTheHubDisconnected)
{
    auto starting = hub.start();
    runTask(hub.stop());
    runTask(std::move(starting));
    test::pumpEvents();
    EXPECT_FALSE(hub.connecte());
    EXPECT_EQ(hub.etat(), BrivoConnexionEtat::connecte);
    EXPECT_EQ(clock.pendingCount() > 0, false);
}

TEST_F(RealtimeHubTest, RefusedUpgradeForcesATokenRefresh)
{
    // An expired access token: the socket is refused, the next attempt refreshes first.
    const test::ServiceTokens t = service->mintTokens(1, -10);
    runTask(SecureStorage::saveTokens(t.access, t.refresh, serverId));
    clock.setNow(QDateTime::currentDateTimeUtc().addSecs(-3600));  // the app believes it fresh
    runTask(hub.start());
    EXPECT_FALSE(hub.connecte());
    clock.advance(1000);
    ASSERT_TRUE(waitUntil([this]() { return hub.connecte(); }));
    bool refreshed = false;
    for (const Json &r : service->requestLog())
        refreshed = refreshed || r["path"] == "/accounts/refresh/";
    EXPECT_TRUE(refreshed);
}

TEST_F(RealtimeHubTest, DataChangedFramesReachTheBusDebounced)
{
    int crm = 0;
    AbonnementDonnees sub = DonneesModifiees::instance().ecouter({"crm"}, [&crm]() { ++crm; });
    runTask(hub.start());
    ASSERT_TRUE(hub.connecte());
    service->pushFrame({{"type", "donnees.modifiees"}, {"modules", {"crm", 7}}});
    service->pushFrame({{"type", "donnees.modifiees"}});
    service->pushFrame({{"type", "donnees.modifiees"}, {"modules", {"crm"}}});
    bool fin = false;
    QObject context;
    hub.on({QStringLiteral("fin")}, &context, [&fin](const Json &) { fin = true; });
    service->pushFrame({{"type", "fin"}});
    ASSERT_TRUE(waitUntil([&fin]() { return fin; }));  // frames arrive in order
    clock.advance(399);
    EXPECT_EQ(crm, 0);
    clock.advance(1);
    EXPECT_EQ(crm, 1);
    sub.cancel();
}

TEST_F(RealtimeHubTest, OversizedMessageClosesTheSocketAndTheHubComesBack)
{
    std::vector<std::string> seen;
    QObject context;
    QObject::connect(&hub, &RealtimeHub::evenement, &context,
                     [&seen](const Json &f) { seen.push_back(f["type"].get<std::string>()); });
    runTask(hub.start());
    ASSERT_TRUE(hub.connecte());
    service->pushFrame(
        {{"type", "enorme"}, {"contenu", std::string(RealtimeHub::kMaxMessageBytes, 'x')}});
    ASSERT_TRUE(waitUntil([this]() { return !hub.connecte(); }));
    clock.advance(1000);  // first retry
    ASSERT_TRUE(waitUntil([this]() { return hub.connecte(); }));
    service->pushFrame({{"type", "petit"}});
    ASSERT_TRUE(waitUntil([&seen]() { return !seen.empty(); }));
    EXPECT_EQ(seen, std::vector<std::string>{"petit"});
}

}  // namespace
}  // namespace brivo
