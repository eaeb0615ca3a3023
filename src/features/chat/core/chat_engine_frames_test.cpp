#include "features/chat/core/chat_engine_test_support.h"
#include "features/chat/core/chat_unread_service.h"
#include "features/chat/core/notification_reply.h"

#include "core/storage/in_memory_keychain.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <csignal>

namespace brivo::chat {
namespace {

using test::runTask;
using test::waitUntil;
using test_support::ChatEngineFixture;

class ChatFramesTest : public ChatEngineFixture {};

TEST_F(ChatFramesTest, EachFrameTypeChangesTheStoreAsItSays)
{
    auto peer = startPeer({QStringLiteral("Premier"), QStringLiteral("Second")});
    startEngine();
    ChatStore &store = ChatStore::instance();
    runTask(store.refreshList());
    const SummaryPtr s = store.summary(ConvKey::dm(2));
    EXPECT_EQ(s->unreadCount, 2);
    auto room = store.room(ConvKey::dm(2));
    runTask(room->open());
    ASSERT_EQ(room->messages.size(), 2u);
    const MsgPtr first = room->messages.front();
    const MsgPtr second = room->messages.back();
    const std::int64_t id = first->id;
    QSignalSpy errors(&store, &ChatStore::errors);

    struct Row {
        const char *name;
        Json frame;
        std::function<bool()> effect;
    };
    const std::vector<Row> rows = {
        {"typing recording",
         {{"type", "typing"}, {"from_id", 2}, {"state", "recording"}},
         [&]() { return s->typing.value(2) == QStringLiteral("recording"); }},
        {"typing stop",
         {{"type", "typing"}, {"from_id", 2}, {"state", "stop"}},
         [&]() { return s->typing.isEmpty(); }},
        {"read by me",
         {{"type", "receipt"}, {"peer_id", 2}, {"status", "read_by_me"}},
         [&]() { return s->unreadCount == 0 && store.unreadTotal() == 0; }},
        {"online users",
         {{"type", "online_users"}, {"user_ids", {2, 3}}, {"users", Json::array({{{"id", 2}}, 5})}},
         [&]() {
             return store.onlineIds() && store.onlineIds()->contains(3)
                    && store.onlineUsers().size() == 1;
         }},
        {"last seen",
         {{"type", "last_seen"}, {"user_id", 2}, {"at", "2026-01-15T08:00:00Z"}},
         [&]() { return s->lastSeenAt.has_value(); }},
        {"state",
         {{"type", "conversation_state"},
          {"peer_id", 2},
          {"muted_until", "always"},
          {"favorite", true}},
         [&]() { return s->muted() && s->favorite; }},
        {"storage full",
         {{"type", "stockage_plein"}},
         [&]() {
             return errors.size() == 1 && errors[0][0].toString() == chat_texts::kStockagePlein;
         }},
        {"malformed receipt", {{"type", "receipt"}, {"status", "read"}}, [&]() { return true; }},
        {"pinned",
         {{"type", "message_pinned"}, {"message_id", id}, {"is_pinned", true}},
         [&]() { return first->pinned && room->pinned.size() == 1; }},
        {"starred",
         {{"type", "message_mark"}, {"message_id", id}, {"kind", "star"}, {"active", true}},
         [&]() { return first->starred; }},
        {"my own reaction is ignored",
         {{"type", "message_reaction"},
          {"message_id", id},
          {"user_id", 1},
          {"emoji", "😀"},
          {"action", "add"}},
         [&]() { return first->reactions.empty(); }},
        {"reaction",
         {{"type", "message_reaction"},
          {"message_id", id},
          {"user_id", 3},
          {"emoji", "🎉"},
          {"action", "add"}},
         [&]() {
             return first->reactions.size() == 1
                    && first->reactions[0].userIds == std::vector<std::int64_t>{3};
         }},
        {"deleted",
         {{"type", "message_deleted"}, {"message_id", id}, {"sender_id", 2}, {"recipient_id", 1}},
         [&]() {
             return first->content->type() == ContentType::deleted && first->reactions.empty()
                    && room->pinned.empty();
         }},
        {"expired",
         {{"type", "message_deleted"}, {"message_id", second->id}, {"expired", true}},
         [&]() { return room->messages.size() == 1; }},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        service->pushFrame(r.frame);
        EXPECT_TRUE(waitUntil(r.effect, 10000));
    }
    // A send error for a client id the outbox does not hold changes nothing.
    service->pushFrame({{"type", "send_error"}, {"client_id", "inconnu"}});
    service->pushFrame({{"type", "typing"}, {"from_id", 2}, {"state", "typing"}});
    ASSERT_TRUE(waitUntil([&]() { return !s->typing.isEmpty(); }));
    EXPECT_EQ(errors.size(), 1);
    // Typing expires after 5 s (8 s while recording) of quiet.
    clock.advance(4999);
    EXPECT_FALSE(s->typing.isEmpty());
    clock.advance(1);
    EXPECT_TRUE(s->typing.isEmpty());
}

TEST_F(ChatFramesTest, LiveMessagesCountUnreadAndBatchDeliveredReceipts)
{
    auto peer = startPeer();
    startEngine();
    ChatStore &store = ChatStore::instance();
    runTask(store.refreshList());
    int agents = 2;
    ChatUnreadService::instance().setAgents({[&agents]() { return agents; }, {}, {}, {}});
    auto room = store.room(ConvKey::dm(2));
    runTask(room->open());
    runTask(room->sendText(QStringLiteral("Salut")));
    // The peer answers "Reçu : Salut" live while the room is not on screen.
    ASSERT_TRUE(waitUntil([&]() { return store.summary(ConvKey::dm(2))->unreadCount == 1; }));
    EXPECT_EQ(store.unreadTotal(), 1);
    EXPECT_EQ(ChatUnreadService::instance().total(), 3);
    // Delivered receipts wait for 250 ms of quiet, then go as one frame.
    service->reset();
    clock.advance(249);
    EXPECT_TRUE(service->receivedFrames().empty());
    clock.advance(1);
    ASSERT_TRUE(waitUntil([&]() { return !service->receivedFrames().empty(); }));
    const Json frame = service->receivedFrames()[0];
    EXPECT_EQ(frame["type"], "delivered");
    EXPECT_EQ(frame["message_ids"].size(), 1u);
    EXPECT_TRUE(frame["group_message_ids"].empty());
    // Marking the conversation read sends the receipt and clears the badge.
    runTask(store.markConversationRead(ConvKey::dm(2)));
    EXPECT_EQ(ChatUnreadService::instance().total(), 2);
    ChatUnreadService::instance().setAgents({});
}

TEST_F(ChatFramesTest, NotificationRepliesAreSealedAndPostedOnce)
{
    auto peer = startPeer();
    startEngine();
    EXPECT_FALSE(runTask(ReponseNotification::envoyer(2, false, QStringLiteral("   "))));
    EXPECT_FALSE(
        runTask(ReponseNotification::envoyer(999, true, QStringLiteral("groupe inconnu"))));
    service->reset();
    EXPECT_TRUE(
        runTask(ReponseNotification::envoyer(2, false, QStringLiteral("  Réponse rapide  "))));
    ASSERT_TRUE(peer->waitFor("got", QStringLiteral("Réponse rapide")));
    const auto posts = logged("/chat/send/");
    ASSERT_EQ(posts.size(), 1u);
    const Json body = posts[0]["body"];
    std::vector<std::string> keys;
    for (auto it = body.begin(); it != body.end(); ++it)
        keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"recipient_id", "encrypted_content", "nonce",
                                              "client_id"}));
    EXPECT_FALSE(runTask(ReponseNotification::envoyerSurInstance(
        2, false, {QStringLiteral("autre.example")}, QStringLiteral("x"))));
}

TEST_F(ChatFramesTest, AMessageStillBeingReceivedIsFoundByFramesAndPages)
{
    auto peer = startPeer();
    startEngine();
    ChatStore &store = ChatStore::instance();
    auto room = store.room(ConvKey::dm(2));
    runTask(room->open());
    runTask(RealtimeHub::instance().stop());
    const MsgPtr sent = runTask(room->sendText(QStringLiteral("Salut")));
    ASSERT_TRUE(sent && sent->clientId);
    // Its echo, a catch-up page holding it and a reaction to it all come while the echo is
    // still being stored: one message, the local entry, with the reaction.
    const Json object = {{"id", 9001},
                         {"client_id", ss(*sent->clientId)},
                         {"sender_id", 1},
                         {"recipient_id", 2},
                         {"kind", "user"},
                         {"encrypted_content", ss(sent->encryptedContent)},
                         {"nonce", ss(sent->nonce)},
                         {"key_version", 1},
                         {"timestamp", "2026-12-18T00:00:00.000000Z"},
                         {"reactions", Json::array()}};
    Json echo = object;
    echo["type"] = "message";
    auto page = room->_integrer({object}, store.liveSeq());
    auto receiving = store._onEvent(echo);
    runTask(store._onEvent({{"type", "message_reaction"},
                            {"message_id", 9001},
                            {"user_id", 2},
                            {"emoji", "🎉"},
                            {"action", "add"}}));
    runTask(std::move(page));
    runTask(std::move(receiving));
    EXPECT_EQ(std::count_if(room->messages.begin(), room->messages.end(),
                            [](const MsgPtr &m) { return m->id == 9001; }),
              1);
    EXPECT_EQ(room->byId(9001), sent);
    EXPECT_EQ(textOf(sent), QStringLiteral("Salut"));
    EXPECT_EQ(sent->reactions.size(), 1u);
    ASSERT_TRUE(waitUntil([&]() {
        for (const Json &row : runTask(store.db->all(ConvKey::dm(2))))
            if (row.value("id", 0) == 9001)
                return row.dump().find("\"reactions\":[{") != std::string::npos;
        return false;
    }));
}

TEST_F(ChatFramesTest, ALiveChangeNewerThanACatchUpPageIsKept)
{
    auto peer = startPeer({QStringLiteral("Premier")});
    startEngine();
    ChatStore &store = ChatStore::instance();
    auto room = store.room(ConvKey::dm(2));
    runTask(room->open());
    // "bye": the peer leaves without reacting, so the service holds no reaction.
    const MsgPtr sent = runTask(room->sendText(QStringLiteral("bye")));
    ASSERT_TRUE(sent);
    ASSERT_TRUE(waitUntil([&]() { return sent->id > 0; }));
    // The catch-up's page is made without the reaction and reaches the engine after it.
    service->addFault({{"kind", "slow"}, {"method", "GET"}, {"path_prefix", "/chat/history/2/"}});
    const std::size_t asked = logged("/chat/history/2/").size();
    auto catchUp = room->rattraper();
    ASSERT_TRUE(waitUntil([&]() { return logged("/chat/history/2/").size() > asked; }));
    service->pushFrame({{"type", "message_reaction"},
                        {"message_id", sent->id},
                        {"user_id", 2},
                        {"emoji", "🎉"},
                        {"action", "add"}});
    ASSERT_TRUE(waitUntil([&]() { return !sent->reactions.empty(); }));
    service->release();
    runTask(std::move(catchUp));
    EXPECT_EQ(sent->reactions.size(), 1u);
    ASSERT_TRUE(waitUntil([&]() {
        for (const Json &row : runTask(store.db->all(ConvKey::dm(2))))
            if (row.value("id", 0) == sent->id)
                return row.dump().find("\"reactions\":[{") != std::string::npos;
        return false;
    }));
}

// --- kill -9 during sends ---

// The child: an engine offline that queues messages until it is killed.
TEST(ChatKillChild, DISABLED_QueuesUntilKilled)
{
    const QByteArray url = qgetenv("BRIVO_CHAT_CHILD_URL");
    if (url.isEmpty())
        GTEST_SKIP() << "the kill test runs it as its child";
    SecureStorage::setBackend(std::make_shared<InMemoryKeychain>());
    SavedServer server;
    server.id = QStringLiteral("7d1e0c3a-srv-rt");
    server.url = QString::fromUtf8(url);
    server.name = QStringLiteral("Instance");
    server.addedAt = QDateTime::currentDateTime();
    AppPreferences::saveServers({server});
    AppPreferences::setActiveServerId(server.id);
    ApiClient::init();
    runTask(SecureStorage::saveTokens(qEnvironmentVariable("BRIVO_CHAT_CHILD_ACCESS"),
                                      qEnvironmentVariable("BRIVO_CHAT_CHILD_REFRESH"), server.id));
    ChatDb::setRacine(qEnvironmentVariable("BRIVO_CHAT_CHILD_ROOT"));
    UserModel u;
    u.id = 1;
    u.email = QStringLiteral("camille.durand@brivo-demo.fr");
    AppSession::instance().setUser(u);
    E2eeKeyService::chargerEnMemoire(
        E2eeHelper::fromBase64Secret(qEnvironmentVariable("BRIVO_CHAT_CHILD_PRIV")));
    ChatStore &store = ChatStore::instance();
    runTask(store.start());
    runTask(RealtimeHub::instance().stop());
    auto room = store.room(ConvKey::dm(2));
    for (int i = 0; i < 1000; ++i) {
        runTask(room->sendText(QStringLiteral("k%1").arg(i)));
        std::printf("queued %d\n", i);
        std::fflush(stdout);
    }
}

// The last "queued N" line the child finished writing; -1 before the first.
int lastQueued(const QByteArray &out)
{
    const QByteArray whole = out.left(out.lastIndexOf('\n') + 1);
    const qsizetype at = whole.lastIndexOf("queued ");
    if (at < 0)
        return -1;
    return whole.mid(at + 7, whole.indexOf('\n', at) - at - 7).toInt();
}

TEST_F(ChatFramesTest, KillDuringSendsLosesNothing)
{
    auto peer = startPeer();
    const test::ServiceTokens t = service->mintTokens(1);
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("BRIVO_CHAT_CHILD_URL"),
               service->baseUrl().toString(QUrl::StripTrailingSlash));
    env.insert(QStringLiteral("BRIVO_CHAT_CHILD_ACCESS"), t.access);
    env.insert(QStringLiteral("BRIVO_CHAT_CHILD_REFRESH"), t.refresh);
    env.insert(QStringLiteral("BRIVO_CHAT_CHILD_ROOT"), chatRoot.path());
    env.insert(QStringLiteral("BRIVO_CHAT_CHILD_PRIV"), E2eeHelper::toBase64(myPriv));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=ChatKillChild.*"),
                 QStringLiteral("--gtest_also_run_disabled_tests")});
    int queued = -1;
    QByteArray out;
    ASSERT_TRUE(waitUntil([&]() {
        out += child.readAllStandardOutput();
        queued = lastQueued(out);
        return queued >= 20 || child.state() == QProcess::NotRunning;
    }));
    ::kill(pid_t(child.processId()), SIGKILL);
    child.waitForFinished(10000);
    out += child.readAllStandardOutput();
    queued = lastQueued(out);
    ASSERT_GE(queued, 20);

    // Every message the child had queued is in its outbox, and the file is whole. The child
    // may also have stored one more message before the kill: it goes too, after the others.
    startEngine();
    ChatStore &store = ChatStore::instance();
    ASSERT_TRUE(waitUntil([&]() { return runTask(store.db->outboxAll()).empty(); }));
    QProcess check;
    check.start(QStringLiteral("sqlite3"),
                {store.db->path(), QStringLiteral("PRAGMA integrity_check")});
    check.waitForFinished(30000);
    EXPECT_EQ(check.readAllStandardOutput().trimmed(), "ok");
    // Each message reached the service once, and the peer got them all in order.
    // (The peer answers each message: the history is read page by page.)
    int fromMe = 0;
    std::optional<std::int64_t> before;
    for (int page = 0; page < 50; ++page) {
        const QString path = QStringLiteral("/chat/history/2/?limit=200")
                             + (before ? QStringLiteral("&before_id=%1").arg(*before) : QString());
        const auto history = as(mine, "GET", path);
        const Json &messages = history.json["messages"];
        if (!messages.is_array() || messages.empty())
            break;
        for (const Json &m : messages) {
            fromMe += m["sender_id"] == 1 ? 1 : 0;
            const std::int64_t id = m["id"].get<std::int64_t>();
            before = before ? std::min(*before, id) : id;
        }
    }
    ASSERT_GE(fromMe, queued + 1);
    ASSERT_TRUE(waitUntil([&]() { return int(peer->texts("got").size()) >= fromMe; }));
    const auto got = peer->texts("got");
    ASSERT_EQ(int(got.size()), fromMe);
    for (int i = 0; i < fromMe; ++i)
        EXPECT_EQ(got[i], QStringLiteral("k%1").arg(i));
}

}  // namespace
}  // namespace brivo::chat
