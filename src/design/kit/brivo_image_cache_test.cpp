#include "design/kit/brivo_image_cache.h"

#include <QDir>
#include <QTemporaryDir>

#include "core/api/api_client.h"
#include "core/api/brivo_api_error.h"
#include "core/storage/storage_test_support.h"
#include "design/kit/image_stand_in_test_support.h"
#include "testing/brivo_test.h"

namespace brivo {
namespace {

using test::ImageStandInServer;
using test::runTask;

// The server A is the active server, signed in with a plain access token.
class ImageCacheTest : public test::StorageFixture {
protected:
    static inline const QString kServer = QStringLiteral("srv-images");
    QTemporaryDir dir;
    FakeClock clock;
    ImageStandInServer a;
    ImageStandInServer b;

    void SetUp() override
    {
        StorageFixture::SetUp();
        Clock::setInstance(&clock);
        ApiClient::reset();
        SavedServer s;
        s.id = kServer;
        s.url = a.origin();
        s.name = QStringLiteral("Images");
        s.addedAt = QDateTime(QDate(2026, 1, 2), QTime(10, 0));
        AppPreferences::saveServers({s});
        AppPreferences::setActiveServerId(kServer);
        ApiClient::init();
        runTask(SecureStorage::saveTokens(QStringLiteral("jeton-a"), QStringLiteral("r"), kServer));
    }
    void TearDown() override
    {
        test::pumpEvents();
        ApiClient::reset();
        Clock::setInstance(nullptr);
        StorageFixture::TearDown();
    }
    [[nodiscard]] QString folder() const { return dir.filePath(QStringLiteral("images")); }

    static QString failure(BrivoImageCache &cache, const QString &url)
    {
        try {
            runTask(cache.image(url));
        } catch (const BrivoApiError &e) {
            return e.message();
        }
        return QStringLiteral("<loaded>");
    }
};

TEST_F(ImageCacheTest, SharesOneDownloadAndReadsTheDiskCacheBack)
{
    a.answer("/photo.png", {200, ImageStandInServer::png({40, 30}, Qt::red), {}});
    const QString url = a.url("/photo.png");
    {
        BrivoImageCache cache(folder());
        std::vector<QImage> seen;
        for (int i = 0; i < 3; ++i)
            cache.charger(url, nullptr,
                          [&seen](const BrivoImageCache::Resultat &r) { seen.push_back(r.image); });
        ASSERT_TRUE(test::waitUntil([&seen]() { return seen.size() == 3; }));
        EXPECT_EQ(a.hits("/photo.png"), 1);
        for (const QImage &image : seen) {
            EXPECT_EQ(image.size(), QSize(40, 30));
            EXPECT_EQ(QColor(image.pixel(5, 5)), QColor(Qt::red));
        }
        // A later call is answered from memory, at once.
        bool now = false;
        cache.charger(url, nullptr, [&now](const BrivoImageCache::Resultat &r) { now = r.ok(); });
        EXPECT_TRUE(now);
        const QString file = cache.fichierDe(url);
        EXPECT_TRUE(QFileInfo::exists(file));
        // Fetched with the token: the user's alone.
        const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup
                                          | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
        EXPECT_FALSE(QFile::permissions(file) & others);
        EXPECT_FALSE(QFile::permissions(QFileInfo(file).absolutePath()) & others);
        EXPECT_FALSE(QFile::permissions(folder()) & others);
        EXPECT_FALSE(file.contains(QStringLiteral("photo")));
        EXPECT_FALSE(file.contains(QStringLiteral("127.0.0.1")));
    }
    // A new cache over the same folder (a restart) reads the file instead of the network.
    BrivoImageCache again(folder());
    const QImage image = runTask(again.image(url));
    EXPECT_EQ(image.size(), QSize(40, 30));
    EXPECT_EQ(a.hits("/photo.png"), 1);
}

TEST_F(ImageCacheTest, MemoryIsBoundedInBytesLeastRecentlyUsedFirst)
{
    for (const char *p : {"/a.png", "/b.png", "/c.png"})
        a.answer(QString::fromLatin1(p), {200, ImageStandInServer::png({50, 50}, Qt::blue), {}});
    const std::int64_t one = 50 * 50 * 4;
    BrivoImageCache::Limites limites;
    limites.memoireOctets = one * 5 / 2;  // room for two
    BrivoImageCache cache(folder(), limites);
    runTask(cache.image(a.url("/a.png")));
    runTask(cache.image(a.url("/b.png")));
    ASSERT_TRUE(cache.enMemoire(a.url("/a.png")));  // a is now the most recent
    runTask(cache.image(a.url("/c.png")));
    EXPECT_TRUE(cache.enMemoire(a.url("/a.png")));
    EXPECT_FALSE(cache.enMemoire(a.url("/b.png")));
    EXPECT_TRUE(cache.enMemoire(a.url("/c.png")));
    EXPECT_EQ(cache.octetsEnMemoire(), 2 * one);
}

TEST_F(ImageCacheTest, BadImagesAndAddressesFailCleanlyAndAreNotAskedAgainForAWhile)
{
    a.answer("/grande.png", {200, ImageStandInServer::png({300, 200}, Qt::green), {}});
    a.answer("/lourde.png",
             {200, ImageStandInServer::png({64, 64}, Qt::green) + QByteArray(5000, 'x'), {}});
    a.answer("/corrompue.png",
             {200, QByteArray::fromHex("89504e470d0a1a0a") + "garbage, not an image", {}});
    a.answer("/page.png", {200, "<html><body>Bonjour</body></html>", {}});
    a.answer("/absente.png", {404, "absent", {}});
    BrivoImageCache::Limites limites;
    limites.maxPixels = 50'000;  // 300 x 200 is above
    limites.maxOctets = 4'000;
    BrivoImageCache cache(folder(), limites);
    struct Row {
        QString url;
        QString error;
    };
    const std::vector<Row> rows{
        {a.url("/grande.png"), BrivoImageCache::kTropGrande},
        {a.url("/lourde.png"), BrivoImageCache::kTropGrande},
        {a.url("/corrompue.png"), BrivoImageCache::kIllisible},
        {a.url("/page.png"), BrivoImageCache::kIllisible},
        {a.url("/absente.png"), BrivoImageCache::kIntrouvable.arg(404)},
        {QStringLiteral("file:///etc/passwd"), BrivoImageCache::kAdresseRefusee},
        {QStringLiteral("ftp://127.0.0.1/a.png"), BrivoImageCache::kAdresseRefusee},
        {QStringLiteral("data:image/png;base64,AAAA"), BrivoImageCache::kAdresseRefusee},
        {QStringLiteral("javascript:alert(1)"), BrivoImageCache::kAdresseRefusee},
        {QStringLiteral("/relative.png"), BrivoImageCache::kAdresseRefusee},
    };
    for (const Row &r : rows)
        EXPECT_EQ(failure(cache, r.url), r.error) << r.url.toStdString();
    EXPECT_EQ(a.total(), 5);  // refused schemes never reach the network
    EXPECT_TRUE(QDir(folder()).entryList(QDir::Files).isEmpty());  // nothing bad on disk
    EXPECT_EQ(cache.octetsEnMemoire(), 0);

    // A failure is remembered for a minute, then the address is tried again.
    EXPECT_EQ(failure(cache, a.url("/absente.png")), BrivoImageCache::kIntrouvable.arg(404));
    EXPECT_EQ(a.hits("/absente.png"), 1);
    clock.advance(60'001);
    a.answer("/absente.png", {200, ImageStandInServer::png({8, 8}, Qt::green), {}});
    EXPECT_EQ(failure(cache, a.url("/absente.png")), QStringLiteral("<loaded>"));
    EXPECT_EQ(a.hits("/absente.png"), 2);
}

TEST_F(ImageCacheTest, TheTokenGoesOnlyToTheActiveServersOrigin)
{
    const QByteArray png = ImageStandInServer::png({8, 8}, Qt::black);
    a.answer("/logo.png", {200, png, {}});
    b.answer("/logo.png", {200, png, {}});
    a.answer("/ailleurs.png", {302, {}, b.url("/cible.png").toUtf8()});
    b.answer("/cible.png", {200, png, {}});
    BrivoImageCache cache(folder());
    EXPECT_EQ(failure(cache, a.url("/logo.png")), QStringLiteral("<loaded>"));
    EXPECT_EQ(failure(cache, b.url("/logo.png")), QStringLiteral("<loaded>"));
    EXPECT_EQ(a.authorization("/logo.png"), QByteArray("Bearer jeton-a"));
    EXPECT_EQ(b.hits("/logo.png"), 1);
    EXPECT_TRUE(b.authorization("/logo.png").isEmpty());
    // A redirect of the server to another origin is not followed with the token.
    EXPECT_NE(failure(cache, a.url("/ailleurs.png")), QStringLiteral("<loaded>"));
    EXPECT_EQ(b.hits("/cible.png"), 0);
}

}  // namespace
}  // namespace brivo
