#include "features/chat/core/chat_engine_test_support.h"

#include "core/storage/active_server_state.h"

#include <gtest/gtest.h>

namespace brivo::chat {
namespace {

using test::runTask;
using test::waitUntil;
using test_support::ChatEngineFixture;

class ChatEngineTest : public ChatEngineFixture {};

TEST_F(ChatEngineTest, DirectMessagesTravelSealedBothWaysWithCatchUpAndLiveEvents)
{
    auto peer = startPeer({QStringLiteral("Bonjour Camille"), QStringLiteral("Tu es là ?"),
                           QStringLiteral("Troisième")});
    startEngine();
    ChatStore &store = ChatStore::instance();
    auto room = store.room(ConvKey::dm(2));
    room->visible = true;
    runTask(room->open());
    // Catch-up: the three messages sent while the engine was away, opened here.
    ASSERT_TRUE(hasText(*room, QStringLiteral("Bonjour Camille")));
    ASSERT_TRUE(hasText(*room, QStringLiteral("Troisième")));
    EXPECT_EQ(room->messages.size(), 3u);

    // A message sent here shows at once as a local entry, then the echo confirms it.
    MsgPtr sent = runTask(room->sendText(QStringLiteral("Salut Julien")));
    ASSERT_TRUE(sent);
    ASSERT_TRUE(waitUntil([&]() { return sent->id > 0 && sent->local == LocalState::none; }));
    EXPECT_TRUE(store.outbox().empty());
    // The local entry became the service's message: it is there once (the peer's answer may
    // already be there too).
    EXPECT_EQ(std::count_if(room->messages.begin(), room->messages.end(),
                            [](const MsgPtr &m) { return textOf(m) == "Salut Julien"; }),
              1);
    EXPECT_GE(room->messages.size(), 4u);
    ASSERT_TRUE(peer->waitFor("got", QStringLiteral("Salut Julien")));

    // The peer's live answer and its reaction arrive over the websocket.
    ASSERT_TRUE(waitUntil([&]() { return hasText(*room, QStringLiteral("Reçu : Salut Julien")); }));
    ASSERT_TRUE(waitUntil([&]() { return !sent->reactions.empty(); }));
    EXPECT_EQ(sent->reactions[0].emoji, "👍");
    EXPECT_FALSE(sent->reactions[0].me);
    EXPECT_EQ(store.summary(ConvKey::dm(2))->unreadCount, 0);  // on screen: nothing unread

    // An edit by the peer is opened in place.
    const MsgPtr first = room->messages.front();
    runTask(room->sendText(QStringLiteral("edite")));
    ASSERT_TRUE(waitUntil([&]() { return textOf(first) == QStringLiteral("Modifié par Julien"); }));
    EXPECT_TRUE(first->editedAt);

    // The service only ever held ciphertext.
    const auto history = as(mine, "GET", QStringLiteral("/chat/history/2/?limit=200"));
    ASSERT_EQ(history.status, 200);
    EXPECT_EQ(history.body.indexOf("Salut Julien"), -1);
    EXPECT_EQ(history.body.indexOf("Bonjour Camille"), -1);

    // The local database holds the server's objects, ciphertext only.
    const auto rows = runTask(store.db->all(ConvKey::dm(2)));
    EXPECT_GE(rows.size(), 5u);
    for (const Json &r : rows)
        EXPECT_EQ(r.dump().find("Salut"), std::string::npos);
    runTask(room->sendText(QStringLiteral("bye")));
}

TEST_F(ChatEngineTest, GroupMessagesUseVersionedKeysHandedOutAsEnvelopes)
{
    auto peer = startPeer();
    startEngine();
    ChatStore &store = ChatStore::instance();
    const auto created = as(mine, "POST", QStringLiteral("/chat/groups/"),
                            Json{{"name", "Atelier"}, {"member_ids", {2}}});
    ASSERT_EQ(created.status, 201) << created.body.toStdString();
    const std::int64_t gid = created.json["id"].get<std::int64_t>();
    ASSERT_TRUE(waitUntil([&]() { return store.summaryIfAny(ConvKey::group(gid)) != nullptr; }));

    const auto peerPub = runTask(store.crypto.pubKey(2));
    ASSERT_TRUE(peerPub);
    std::map<std::int64_t, QString> members = {
        {1, E2eeHelper::toBase64(E2eeHelper::x25519PublicKey(myPriv))},
        {2, E2eeHelper::toBase64(*peerPub)}};
    EXPECT_EQ(runTask(store.crypto.rotateGroupKey(gid, members)), 1);
    ASSERT_TRUE(peer->waitFor("group_keys"));

    auto room = store.room(ConvKey::group(gid));
    room->visible = true;
    runTask(room->open());
    ASSERT_FALSE(room->messages.empty());
    EXPECT_EQ(textOf(room->messages.front()), "Tu as créé le groupe « Atelier »");

    runTask(room->sendText(QStringLiteral("Bonjour le groupe")));
    ASSERT_TRUE(peer->waitFor("group_got", QStringLiteral("Bonjour le groupe")));
    ASSERT_TRUE(waitUntil(
        [&]() { return hasText(*room, QStringLiteral("Groupe reçu : Bonjour le groupe")); }));

    // A poll: the peer's vote travels sealed and opens here.
    MsgPtr poll = runTask(room->sendPayload(buildPollPayload(
        QStringLiteral("Midi ?"), {QStringLiteral("Oui"), QStringLiteral("Non")}, false)));
    ASSERT_TRUE(poll);
    ASSERT_TRUE(peer->waitFor("voted"));
    ASSERT_TRUE(
        waitUntil([&]() { return !poll->pollVotes.empty() && poll->pollVotes[0].choices; }));
    EXPECT_EQ(*poll->pollVotes[0].choices, std::vector<int>{1});

    // A key of the group survives a restart of the engine sealed under the data master key.
    runTask(store.stop());
    startEngine();
    runTask(store.crypto.loadGroupKeys(gid));
    EXPECT_EQ(store.crypto.currentVersion(gid), 1);
}

TEST_F(ChatEngineTest, OfflineSendsWaitInTheOutboxAndFlushInOrderOnce)
{
    auto peer = startPeer();
    startEngine();
    ChatStore &store = ChatStore::instance();
    auto room = store.room(ConvKey::dm(2));
    room->visible = true;
    runTask(room->open());
    runTask(RealtimeHub::instance().stop());
    ASSERT_TRUE(waitUntil([]() { return !RealtimeHub::instance().connecte(); }));
    std::vector<MsgPtr> sent;
    for (const char *t : {"un", "deux", "trois"})
        sent.push_back(runTask(room->sendText(QString::fromLatin1(t))));
    EXPECT_EQ(store.outbox().size(), 3u);
    EXPECT_EQ(runTask(store.db->outboxAll()).size(), 3u);
    for (const MsgPtr &m : sent)
        EXPECT_LT(m->id, 0);
    EXPECT_NE(sent[0]->id, sent[1]->id);

    runTask(RealtimeHub::instance().start());
    ASSERT_TRUE(waitUntil([]() { return RealtimeHub::instance().connecte(); }));
    ASSERT_TRUE(waitUntil([&]() { return store.outbox().empty(); }));
    ASSERT_TRUE(peer->waitFor("got", QStringLiteral("trois")));
    const auto got = peer->texts("got");
    ASSERT_GE(got.size(), 3u);
    EXPECT_EQ(got[0], "un");
    EXPECT_EQ(got[1], "deux");
    EXPECT_EQ(got[2], "trois");
    EXPECT_TRUE(runTask(store.db->outboxAll()).empty());

    // A frame replayed again (a lost echo) is applied once: one effect at the peer each.
    ASSERT_TRUE(waitUntil([&]() { return hasText(*room, QStringLiteral("Reçu : trois")); }));
    RealtimeHub::instance().trySend(*sent[0]->outboxFrame);
    RealtimeHub::instance().trySend(*sent[0]->outboxFrame);
    runTask(room->sendText(QStringLiteral("quatre")));
    ASSERT_TRUE(peer->waitFor("got", QStringLiteral("quatre")));
    EXPECT_EQ(peer->texts("got"),
              (std::vector<QString>{QStringLiteral("un"), QStringLiteral("deux"),
                                    QStringLiteral("trois"), QStringLiteral("quatre")}));
    const auto history = as(mine, "GET", QStringLiteral("/chat/history/2/?limit=200"));
    int mineCount = 0;
    for (const Json &m : history.json["messages"])
        mineCount += m["sender_id"] == 1 ? 1 : 0;
    EXPECT_EQ(mineCount, 4);
}

TEST_F(ChatEngineTest, SynchronisationStopsAfterTwentyPages)
{
    startEngine();
    ChatStore &store = ChatStore::instance();
    ASSERT_TRUE(waitUntil(
        [&]() { return logged("/chat/sync/").size() == 1 && !logged("/chat/users/").empty(); }));
    // The cursor is stored once the answer is read, after the request is logged.
    ASSERT_TRUE(waitUntil(
        [&]() { return runTask(store.db->get(QStringLiteral("sync_cursor"))).has_value(); }));
    runTask(store.stop());
    ASSERT_EQ(as(mine, "POST", QStringLiteral("/chat/sync/page-size/"), Json{{"size", 1}}).status,
              200);
    QStringList texts;
    for (int i = 0; i < 25; ++i)
        texts << QStringLiteral("m%1").arg(i);
    // The hub stays connected while the engine is stopped: the peer's messages reach it then
    // and go unheard, so only the synchronisation brings them.
    int heard = 0;
    const auto counter = QObject::connect(
        &RealtimeHub::instance(), &RealtimeHub::evenement,
        [&heard](const Json &f) { heard += f.value("type", "") == "message" ? 1 : 0; });
    auto peer = startPeer(texts);
    ASSERT_TRUE(waitUntil([&]() { return heard >= 25; }));
    QObject::disconnect(counter);
    service->reset();  // empties the request log
    ASSERT_EQ(as(mine, "POST", QStringLiteral("/chat/sync/page-size/"), Json{{"size", 1}}).status,
              200);
    test::runTask(store.start());
    // Done when the list reload that ends a synchronisation follows the last page.
    auto settled = [&]() {
        int lastSync = -1, lastList = -1, i = 0;
        for (const Json &r : service->requestLog()) {
            const std::string path = r["path"].get<std::string>();
            if (path == "/chat/sync/")
                lastSync = i;
            else if (path == "/chat/users/")
                lastList = i;
            ++i;
        }
        return lastSync >= 0 && lastList > lastSync;
    };
    auto syncCount = [&]() {
        int n = 0;
        for (const Json &r : logged("/chat/sync/"))
            n += r["method"] == "GET" ? 1 : 0;
        return n;
    };
    ASSERT_TRUE(waitUntil([&]() { return syncCount() >= 20; }));
    ASSERT_TRUE(waitUntil(settled));
    int syncs = 0;
    for (const Json &r : logged("/chat/sync/"))
        syncs += r["method"] == "GET" ? 1 : 0;
    EXPECT_EQ(syncs, 20);
    EXPECT_EQ(runTask(store.db->all(ConvKey::dm(2))).size(), 20u);
    const auto summary = store.summary(ConvKey::dm(2));
    EXPECT_EQ(summary->unreadCount, 25);  // the list counts what the service holds
}

TEST_F(ChatEngineTest, TheListIsReloadedWhenTheWorkspaceChanges)
{
    startEngine();
    ChatStore &store = ChatStore::instance();
    runTask(store.refreshList());
    const auto lists = [&]() { return logged("/chat/users/").size(); };
    const std::size_t before = lists();
    ActiveServerState::instance().setWorkspace(QStringLiteral("7"));
    EXPECT_TRUE(waitUntil([&]() { return lists() > before; }));
    // Stopped, the engine no longer follows.
    runTask(store.stop());
    test::pumpEvents();
    const std::size_t stopped = lists();
    ActiveServerState::instance().setWorkspace(std::nullopt);
    test::pumpEvents();
    EXPECT_EQ(lists(), stopped);
}

// A list reload answered after the engine stopped (a sign-out) does not bring the signed-out
// user's conversations back.
TEST_F(ChatEngineTest, AReloadAnsweredAfterStopBringsNothingBack)
{
    auto peer = startPeer({QStringLiteral("Bonjour")});
    startEngine();
    ChatStore &store = ChatStore::instance();
    runTask(store.refreshList());
    ASSERT_FALSE(store.conversations().empty());
    // The start's own synchronisation ends with a reload: let it end, so that the reload below
    // is a request of its own.
    ASSERT_TRUE(waitUntil([&]() {
        return runTask(store.db->get(QStringLiteral("sync_cursor"))).has_value()
               && chatRequestsInFlight() == 0;
    }));
    service->addFault(Json{{"kind", "slow"}, {"path_prefix", "/chat/users/"}});
    const std::size_t before = logged("/chat/users/").size();
    bool done = false;
    auto reload = [&]() -> QCoro::Task<void> {
        co_await store.refreshList();
        done = true;
    };
    QCoro::Task<void> task = reload();
    ASSERT_TRUE(waitUntil([&]() { return logged("/chat/users/").size() > before; }));
    runTask(store.stop());
    EXPECT_TRUE(store.conversations().empty());
    service->release();
    ASSERT_TRUE(waitUntil([&]() { return done; }));
    EXPECT_TRUE(store.conversations().empty());
}

}  // namespace
}  // namespace brivo::chat
