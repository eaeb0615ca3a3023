#include "features/chat/core/chat_native.h"
#include "features/chat/core/chat_engine_test_support.h"

#include "core/transcription/whisper_transcription_service.h"

#include <gtest/gtest.h>

namespace brivo::chat {
namespace {

using test::runTask;
using test::waitUntil;
using test_support::ChatEngineFixture;

class ChatNativeTest : public ChatEngineFixture {};

TEST_F(ChatNativeTest, WithoutANativeHostEveryCallIsQuietAndIdentifiersFollowTheHost)
{
    const QString host = ChatNative::hote();
    ASSERT_FALSE(host.isEmpty());
    EXPECT_EQ(ChatNative::conversationDepuis(host + QStringLiteral("|dm:12")), ConvKey::dm(12));
    EXPECT_EQ(ChatNative::conversationDepuis(host + QStringLiteral("|g:7")), ConvKey::group(7));
    EXPECT_FALSE(ChatNative::conversationDepuis(QStringLiteral("autre.example|dm:12")));
    EXPECT_TRUE(ChatNative::estBrivoIA(host + QStringLiteral("|brivo-ia")));
    EXPECT_FALSE(ChatNative::estBrivoIA(QStringLiteral("autre.example|brivo-ia")));
    EXPECT_FALSE(runTask(ChatNative::wav16k(QStringLiteral("/a"), QStringLiteral("/b"))));
    EXPECT_FALSE(runTask(MyStickers::liftSubject(QStringLiteral("/a.jpg"))));
    runTask(ChatNative::partager(QStringLiteral("priv"), QStringLiteral("secret")));
    runTask(ChatNative::proximite(false));
    EXPECT_FALSE(ChatNative::procheOreille());
    EXPECT_FALSE(VoiceTranscripts::modelReadyFor(104857600));
    EXPECT_TRUE(VoiceTranscripts::modelReadyFor(104857601));

    // A voice note that cannot be had fails with its text and leaves nothing running.
    auto m = std::make_shared<Msg>(ConvKey::group(7), 345, 2, ChatTime::now());
    EXPECT_EQ(VoiceTranscripts::keyOf(*m), QStringLiteral("transcription:g:7:345"));
    MediaItem voice;
    voice.kind = MediaKind::voice;
    try {
        runTask(VoiceTranscripts::instance().transcribe(m, voice));
        ADD_FAILURE() << "the transcription should fail";
    } catch (const ErreurTranscription &e) {
        EXPECT_EQ(e.message(), VoiceTranscripts::kSansVocal);
    }
    EXPECT_FALSE(VoiceTranscripts::instance().isRunning(*m));
}

TEST_F(ChatNativeTest, StickersAreSealedKeptToSixtyAndBelongToTheirUser)
{
    startEngine();
    ChatStore &store = ChatStore::instance();
    MyStickers &stickers = MyStickers::instance();
    // Locked keys: nothing is read, and a later call reads.
    E2eeKeyService::lock();
    runTask(stickers.load());
    EXPECT_FALSE(stickers.loaded());
    E2eeKeyService::chargerEnMemoire(SecretBytes(QByteArrayView(myPriv)));
    for (int i = 0; i < 61; ++i)
        runTask(stickers.add(QByteArray::number(i)));
    ASSERT_EQ(stickers.stickers().size(), 60u);
    EXPECT_EQ(stickers.stickers().front().bytes, "60");
    EXPECT_EQ(stickers.stickers().back().bytes, "1");
    const auto stored = parseJson(runTask(store.db->get(MyStickers::kKey))->toUtf8());
    ASSERT_TRUE(stored && stored->is_array());
    EXPECT_EQ(stored->size(), 60u);
    EXPECT_EQ(stored->dump().find("\"60\""), std::string::npos);

    // Another user of the same server sees none of them.
    Json list = *stored;
    const SealedText foreign =
        ChatCrypto::seal(ChatCrypto::randomBytes(32), QStringLiteral("AA=="));
    list[0]["ct"] = ss(foreign.ct);
    list[0]["nonce"] = ss(foreign.nonce);
    runTask(store.db->set(MyStickers::kKey, QString::fromUtf8(toBytes(list))));
    runTask(store.stop());
    UserModel other;
    other.id = 3;
    other.email = QStringLiteral("sophie.lambert@brivo-demo.fr");
    AppSession::instance().setUser(other);
    runTask(store.start());
    EXPECT_TRUE(stickers.stickers().empty());

    // Back to the first user: an entry sealed under another key is skipped, the others load.
    runTask(store.stop());
    UserModel me;
    me.id = 1;
    me.email = QStringLiteral("camille.durand@brivo-demo.fr");
    AppSession::instance().setUser(me);
    runTask(store.start());
    runTask(stickers.load());
    EXPECT_EQ(stickers.stickers().size(), 59u);
}

TEST_F(ChatNativeTest, SearchIndexDecryptsStoredMessagesOnceAndKeepsTheirFirstText)
{
    auto peer = startPeer({QStringLiteral("Le DEVIS du chantier"), QStringLiteral("Rendez-vous")});
    startEngine();
    ChatStore &store = ChatStore::instance();
    auto room = store.room(ConvKey::dm(2));
    runTask(room->open());
    ASSERT_EQ(room->messages.size(), 2u);
    store.releaseRoom();
    const auto first = runTask(SearchIndex::instance().forConv(store, ConvKey::dm(2)));
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0].text, QStringLiteral("le devis du chantier"));
    // An edit after indexing is not seen until the index is made again.
    room->messages.front()->content = parseChatContent(QStringLiteral("autre"));
    const auto again = runTask(SearchIndex::instance().everything(store));
    ASSERT_EQ(again.size(), 2u);
    EXPECT_EQ(again[0].text, QStringLiteral("le devis du chantier"));
    EXPECT_EQ(again[0].message, first[0].message);
}

}  // namespace
}  // namespace brivo::chat
