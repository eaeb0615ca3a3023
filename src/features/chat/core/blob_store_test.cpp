#include "features/chat/core/blob_store.h"
#include "features/chat/core/chat_engine_test_support.h"
#include "features/chat/core/piece_messagerie.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace brivo::chat {
namespace {

using test::runTask;
using test_support::ChatEngineFixture;

class BlobStoreTest : public ChatEngineFixture {
protected:
    void TearDown() override
    {
        runTask(BlobStore::instance().wipeAll());
        ChatEngineFixture::TearDown();
    }
};

MediaItem itemOf(const BlobRef &ref, const QString &name = QStringLiteral("photo.jpg"))
{
    MediaItem m;
    m.kind = MediaKind::image;
    m.blob = ref;
    m.name = name;
    return m;
}

TEST_F(BlobStoreTest, UploadedBlobsDecryptInNodeAndDownloadOnceWhenShared)
{
    BlobStore &blobs = BlobStore::instance();
    const QByteArray plain = E2eeHelper::randomBytes(300000);
    const BlobRef ref = runTask(blobs.upload(ConvKey::dm(2), plain));
    EXPECT_EQ(ref.size, plain.size() + 16);
    // The service holds ciphertext that Node's crypto opens with the reference's key.
    const auto raw = as(mine, "GET", QStringLiteral("/chat/blobs/") + ref.id + u'/');
    ASSERT_EQ(raw.status, 200);
    EXPECT_EQ(raw.body.indexOf(plain.left(64)), -1);
    const Json ops = Json::array({{{"op", "aesDecrypt"},
                                   {"data", raw.body.toBase64().toStdString()},
                                   {"key", ref.key.toBase64().toStdString()},
                                   {"iv", ref.iv.toBase64().toStdString()}}});
    const Json r = *parseJson(
        test::runNodePeer(test_support::kScripts + QStringLiteral("/chat_interop_peer.js"),
                          toBytes(ops), test_support::kPeers));
    EXPECT_EQ(QByteArray::fromBase64(QByteArray::fromStdString(r[0]["plain"].get<std::string>())),
              plain);
    EXPECT_EQ(qs(r[0]["sha256"].get<std::string>()), *ref.sha256);

    // After a wipe, two views asking together share one download.
    runTask(blobs.wipeAll());
    EXPECT_FALSE(runTask(blobs.isLocal(itemOf(ref))));
    service->reset();
    auto a = blobs.bytes(itemOf(ref));
    auto b = blobs.bytes(itemOf(ref));
    EXPECT_EQ(runTask(std::move(a)), plain);
    EXPECT_EQ(runTask(std::move(b)), plain);
    EXPECT_EQ(logged("/chat/blobs/").size(), 1u);
    EXPECT_TRUE(runTask(blobs.isLocal(itemOf(ref))));

    // A digest that does not match gives nothing and leaves no file.
    runTask(blobs.wipeAll());
    BlobRef altered = ref;
    altered.sha256 = QStringLiteral("AAAA");
    EXPECT_FALSE(runTask(blobs.bytes(itemOf(altered))));
    EXPECT_FALSE(QFileInfo::exists(*BlobStore::fichierDisque(ref.id)));
}

TEST_F(BlobStoreTest, UnsafeIdsAndNamesNeverReachTheNetworkOrLeaveTheirFolder)
{
    BlobStore &blobs = BlobStore::instance();
    service->reset();
    for (const char *id : {"..", "../x", "", "a/b", "%2e%2e", "b1?x=1", "b\n1"}) {
        SCOPED_TRACE(id);
        const BlobRef ref{
            QString::fromLatin1(id), QByteArray(32, 'k'), QByteArray(12, 'i'), 10, {}};
        EXPECT_FALSE(BlobStore::idSur(ref.id));
        EXPECT_FALSE(BlobStore::fichierDisque(ref.id));
        EXPECT_FALSE(runTask(blobs.bytes(itemOf(ref))));
    }
    EXPECT_TRUE(logged("/chat/blobs/").empty());

    const QByteArray plain("contenu");
    const BlobRef ref = runTask(blobs.upload(ConvKey::dm(2), plain));
    for (const char *name : {"../../evil.sh", "a/b\\c.txt", "", "..", ".cache", "ok.pdf"}) {
        SCOPED_TRACE(name);
        const auto path = runTask(blobs.tempFile(itemOf(ref, QString::fromLatin1(name))));
        ASSERT_TRUE(path);
        const QString root = QFileInfo(BlobStore::dossierTemporaire()).canonicalFilePath();
        EXPECT_TRUE(QFileInfo(*path).canonicalFilePath().startsWith(root + u'/'));
        EXPECT_EQ(QFileInfo(*path).fileName().contains(u'/'), false);
        const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                            | QFileDevice::ReadOther | QFileDevice::WriteOther
                            | QFileDevice::ExeOther;
        EXPECT_FALSE(QFile::permissions(*path) & others);  // 0600
        EXPECT_FALSE(QFile::permissions(*path) & QFileDevice::ExeOwner);
        EXPECT_FALSE(QFile::permissions(root) & others);  // 0700
        EXPECT_TRUE(QFile::permissions(root) & QFileDevice::ExeOwner);
    }
    runTask(blobs.purgeTemp());
    EXPECT_TRUE(QDir(BlobStore::dossierTemporaire())
                    .entryList(QDir::NoDotAndDotDot | QDir::AllEntries)
                    .isEmpty());
}

TEST_F(BlobStoreTest, AttachmentsAreFoundByTheirFlattenedName)
{
    auto peer = startPeer();
    startEngine();
    ChatStore &store = ChatStore::instance();
    auto room = store.room(ConvKey::dm(2));
    runTask(room->open());
    const QByteArray devis("%PDF-1.4 devis");
    MediaItem item = itemOf(runTask(BlobStore::instance().upload(ConvKey::dm(2), devis)),
                            QStringLiteral("Devis_Été 2026.pdf"));
    item.kind = MediaKind::file;
    item.mime = QStringLiteral("application/pdf");
    MediaItem album = item;
    album.name = QStringLiteral("album.pdf");
    runTask(room->sendPayload(buildMediaPayload(item)));
    runTask(room->sendPayload(buildAlbumPayload({album, album})));
    runTask(room->sendText(QStringLiteral("bye")));
    ASSERT_TRUE(test::waitUntil([&]() { return store.outbox().empty(); }));
    struct Row {
        const char *search;
        bool found;
    };
    const Row rows[] = {{"", true},
                        {"devis_été", true},
                        {"  DEVIS_ETE 2026.PDF ", true},
                        {"devis ete", false},
                        {"album", false}};
    for (const Row &r : rows) {
        SCOPED_TRACE(r.search);
        const auto hit =
            runTask(retrouverPieceMessagerie(ConvKey::dm(2), QString::fromUtf8(r.search)));
        EXPECT_EQ(hit.has_value(), r.found);
        if (hit) {
            EXPECT_EQ(hit->second, devis);
        }
    }
    EXPECT_EQ(chatMediaUrl(QStringLiteral("/media/a.png")),
              service->baseUrl().toString(QUrl::StripTrailingSlash) + "/media/a.png");
    EXPECT_EQ(chatMediaUrl(QStringLiteral("https://cdn.example/a.png")),
              "https://cdn.example/a.png");
    EXPECT_FALSE(chatPhotoUrl(QString()));
}

TEST_F(BlobStoreTest, MemoryCacheKeepsEightyMebibytesAtMost)
{
    BlobStore &blobs = BlobStore::instance();
    runTask(blobs.wipeAll());
    MediaItem big;
    big.kind = MediaKind::video;
    big.inlineBytes = QByteArray(10, 'x');
    EXPECT_TRUE(runTask(blobs.shouldAutoDownload(big)));
    big.inlineBytes.reset();
    big.blob = BlobRef{QStringLiteral("v1"), {}, {}, 0, {}};
    EXPECT_FALSE(runTask(blobs.shouldAutoDownload(big)));  // videos: Wi-Fi only, unknown here
    const QByteArray plain(21 * 1024 * 1024, 'v');
    const BlobRef ref = runTask(blobs.upload(ConvKey::dm(2), plain));
    EXPECT_EQ(blobs.memoryTotal(), 0);  // over 20 MiB: returned, not kept
    EXPECT_EQ(runTask(blobs.bytes(itemOf(ref))), plain);
    EXPECT_EQ(blobs.memoryTotal(), 0);
}

}  // namespace
}  // namespace brivo::chat
