#include "features/chat/core/wallpaper_service.h"
#include "features/chat/core/chat_engine_test_support.h"
#include "features/chat/core/chat_prefs.h"

#include "core/storage/preferences_store.h"

#include <QFileInfo>
#include <QSoundEffect>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

namespace brivo::chat {
namespace {

using test::runTask;
using test_support::ChatEngineFixture;

class WallpaperTest : public ChatEngineFixture {};

TEST_F(WallpaperTest, FilesAndKeysAreScopedPerServerAndUserAndGoAtWipe)
{
    WallpaperService &w = WallpaperService::instance();
    const ConvKey key = ConvKey::dm(2);
    const auto mineFile = WallpaperService::_fichier(key);
    const auto mineKey = WallpaperService::_cleVersion(key);
    ASSERT_TRUE(mineFile && mineKey);
    EXPECT_TRUE(mineFile->contains(QStringLiteral("7d1e0c3a-srv-rt_1")));
    UserModel other;
    other.id = 3;
    other.email = QStringLiteral("sophie.lambert@brivo-demo.fr");
    AppSession::instance().setUser(other);
    EXPECT_NE(WallpaperService::_fichier(key), mineFile);
    EXPECT_NE(WallpaperService::_cleVersion(key), mineKey);
    UserModel me;
    me.id = 1;
    me.email = QStringLiteral("camille.durand@brivo-demo.fr");
    AppSession::instance().setUser(me);

    const QByteArray image = QByteArray::fromHex("ffd8ffe0") + QByteArray(" image de fond");
    const int before = w.revision(key);
    runTask(w.save(key, image));
    EXPECT_EQ(w.revision(key), before + 1);
    EXPECT_TRUE(QFileInfo::exists(*mineFile));
    EXPECT_TRUE(PreferencesStore::instance().string(*mineKey));
    EXPECT_EQ(runTask(w.load(key)), image);

    // Signing out wipes the chat: the file and its version key go with it.
    runTask(ChatStore::instance().wipe());
    EXPECT_FALSE(QFileInfo::exists(*mineFile));
    EXPECT_FALSE(PreferencesStore::instance().string(*mineKey));

    // The service still has it: the next load brings it back over the session's origin.
    EXPECT_EQ(runTask(w.load(key)), image);
    runTask(w.remove(key));
    EXPECT_FALSE(QFileInfo::exists(*mineFile));
}

TEST_F(WallpaperTest, ImagesElsewhereAreFetchedWithoutCredentials)
{
    QTcpServer other;
    ASSERT_TRUE(other.listen(QHostAddress::LocalHost));
    QByteArray seen;
    QObject::connect(&other, &QTcpServer::newConnection, [&]() {
        QTcpSocket *s = other.nextPendingConnection();
        QObject::connect(s, &QTcpSocket::readyRead, s, [&seen, s]() {
            seen += s->readAll();
            s->write("HTTP/1.1 200 OK\r\nContent-Type: image/jpeg\r\nContent-Length: 3\r\n\r\nabc");
            s->disconnectFromHost();
        });
    });
    const QString foreign = QStringLiteral("http://127.0.0.1:%1/img.jpg").arg(other.serverPort());
    EXPECT_EQ(runTask(WallpaperService::_image(foreign)), "abc");
    EXPECT_FALSE(seen.toLower().contains("authorization"));
    EXPECT_FALSE(runTask(WallpaperService::_image(QStringLiteral("file:///etc/passwd"))).size());
}

TEST(ChatPrefsTest, ReadsWhatItCanAndStopsAtTheFirstWrongType)
{
    const auto store = std::make_shared<PreferencesStore>(
        QDir::temp().filePath(QStringLiteral("chat_prefs_test.json")));
    PreferencesStore::setInstance(store);
    ChatPrefs &p = ChatPrefs::instance();
    p.resetForTests();
    store->setString(ChatPrefs::kKey,
                     QStringLiteral(R"({"videos":"never","sounds":"oui","enter":true})"));
    runTask(p.load());
    EXPECT_EQ(p.videos, AutoDl::never);  // read before the failure
    EXPECT_TRUE(p.sounds);
    EXPECT_FALSE(p.enter);  // after the failure: unchanged
    p.resetForTests();
    store->setString(ChatPrefs::kKey,
                     QStringLiteral(R"({"reactions":[1,2,3,4,5,6],"bubble":4282682111})"));
    runTask(p.load());
    EXPECT_EQ(p.reactions.last(), "6");
    EXPECT_EQ(p.bubble, 4282682111);
    p.resetForTests();
    store->setString(ChatPrefs::kKey, QStringLiteral(R"({"reactions":["a","b","c","d","e"]})"));
    runTask(p.load());
    EXPECT_EQ(p.reactions, ChatPrefs::defaultReactions());
    runTask(p.save());
    EXPECT_EQ(
        store->string(ChatPrefs::kKey),
        QStringLiteral(
            R"({"photos":"always","voice":"always","videos":"wifi","files":"wifi","sounds":true,)"
            R"("bubble":null,"scale":1.0,"reactions":["👍","❤️","😂","😮","😢","🙏"],"enter":false})"));
    // Sounds closer than 700 ms are dropped; none play when sounds are off.
    int played = 0;
    ChatSounds::instance().lecteur = [&played](const QString &, double) { ++played; };
    ChatSounds::instance().resetForTests();
    ChatSounds::instance().recu();
    ChatSounds::instance().recu();
    EXPECT_EQ(played, 1);
    p.sounds = false;
    ChatSounds::instance().resetForTests();
    ChatSounds::instance().envoi();
    EXPECT_EQ(played, 1);
    ChatSounds::instance().lecteur = nullptr;
    p.resetForTests();
    PreferencesStore::setInstance(nullptr);
    QFile::remove(store->filePath());
}

TEST(ChatSoundsTest, QtPlayerTakesTheBundledSoundsAtTheirVolume)
{
    for (const char *asset : {":/brivo/chat/sounds/recu.wav", ":/brivo/chat/sounds/envoi.wav"}) {
        QFile f(QString::fromLatin1(asset));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << asset;
        const QByteArray head = f.read(12);
        EXPECT_TRUE(head.startsWith("RIFF") && head.endsWith("WAVE")) << asset;
    }
    ChatSounds::installer();
    ChatSounds::instance().resetForTests();
    ChatSounds::instance().recu();
    QSoundEffect *player = ChatSounds::_lecteur();
    EXPECT_EQ(player->source(), QUrl(QStringLiteral("qrc:/brivo/chat/sounds/recu.wav")));
    EXPECT_FLOAT_EQ(player->volume(), 0.6f);
    EXPECT_EQ(player->objectName(), QStringLiteral("brivo-chat-sons"));
    // The store's received sound goes through the same player.
    ASSERT_TRUE(ChatStore::instance().onReceivedSound);
    ChatSounds::instance().lecteur = nullptr;
    ChatStore::instance().onReceivedSound = nullptr;
}

}  // namespace
}  // namespace brivo::chat
