#include "design/kit/image_distante.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QVBoxLayout>

#include "core/api/api_client.h"
#include "core/storage/storage_test_support.h"
#include "design/components/brivo_avatar.h"
#include "design/components/brivo_workspace_switcher.h"
#include "design/format/brivo_markdown.h"
#include "design/kit/brivo_image_cache.h"
#include "design/kit/image_stand_in_test_support.h"
#include "design/theme/brivo_theme.h"
#include "testing/brivo_test.h"

namespace brivo {
namespace {

using test::ImageStandInServer;

// Widgets over a real loopback server that is also the active server (relative logos).
class NetworkImagesTest : public test::StorageFixture {
protected:
    QTemporaryDir dir;
    FakeClock clock;
    ImageStandInServer server;
    std::unique_ptr<BrivoImageCache> cache;

    void SetUp() override
    {
        StorageFixture::SetUp();
        Clock::setInstance(&clock);
        ApiClient::reset();
        SavedServer s;
        s.id = QStringLiteral("srv-widgets");
        s.url = server.origin() + QStringLiteral("//");
        s.name = QStringLiteral("Atelier");
        s.addedAt = QDateTime(QDate(2026, 1, 2), QTime(10, 0));
        AppPreferences::saveServers({s});
        AppPreferences::setActiveServerId(s.id);
        ApiClient::init();
        cache = std::make_unique<BrivoImageCache>(dir.filePath(QStringLiteral("images")));
        BrivoImageCache::setInstance(cache.get());
        server.answer("/photo.png", {200, portrait(), {}});
        server.answer("/media/logo.png",
                      {200, ImageStandInServer::png({64, 64}, QColor(0x1E, 0x91, 0x50)), {}});
        server.answer("/espace.png",
                      {200, ImageStandInServer::png({64, 64}, QColor(0xFF, 0x95, 0x00)), {}});
        server.answer("/paysage.png", {200, paysage(), {}});
    }
    void TearDown() override
    {
        test::pumpEvents();
        BrivoImageCache::setInstance(nullptr);
        cache.reset();
        ApiClient::reset();
        Clock::setInstance(nullptr);
        StorageFixture::TearDown();
    }

    // A blue sky over a green field: a photo whose crop is easy to see.
    static QByteArray portrait()
    {
        return bands({120, 160}, QColor(0x4A, 0x90, 0xE2), QColor(0xE8, 0xB8, 0x90));
    }
    static QByteArray paysage()
    {
        return bands({400, 200}, QColor(0x7F, 0xC6, 0xFF), QColor(0x3D, 0x8B, 0x3D));
    }
    static QByteArray bands(QSize size, QColor top, QColor bottom)
    {
        QImage image(size, QImage::Format_ARGB32);
        image.fill(top);
        for (int y = size.height() / 2; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                image.setPixel(x, y, bottom.rgb());
        QByteArray out;
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return out;
    }
    static QColor centre(QWidget *w)
    {
        return QColor(w->grab().toImage().pixel(w->width() / 2, w->height() / 4));
    }
};

TEST_F(NetworkImagesTest, PhotosAndLogosReplaceTheirInitialsOnceLoaded)
{
    QWidget page;
    page.setAutoFillBackground(true);
    auto *col = new QVBoxLayout(&page);
    auto *row = new QHBoxLayout;
    col->addLayout(row);
    auto *photo = new BrivoAvatar(
        {QStringLiteral("Léa Martin"), server.url("/photo.png"), 56, false, true, {}});
    auto *carre = new BrivoAvatar(
        {QStringLiteral("Atelier Nord"), server.url("/photo.png"), 56, true, {}, {}});
    auto *rate = new BrivoAvatar(
        {QStringLiteral("Paul Durand"), server.url("/absente.png"), 56, false, false, {}});
    auto *pastille = new BrivoWorkspacePastille(QStringLiteral("AN"), QStringLiteral("#5B5BD6"),
                                                QStringLiteral("media/logo.png"), 44);
    auto *espace =
        new BrivoEspaceLogo(QStringLiteral("Brivo Conseil"), server.url("/espace.png"), {}, 44);
    auto *sansLogo = new BrivoEspaceLogo(QStringLiteral("Brivo Conseil"), {}, {}, 44);
    for (QWidget *w :
         std::initializer_list<QWidget *>{photo, carre, rate, pastille, espace, sansLogo})
        row->addWidget(w);
    row->addStretch();

    auto *md = new BrivoMarkdown(
        QStringLiteral("Le chantier **avance** :\n\n![Vue du chantier](%1#240x120)\n\n"
                       "![Plan introuvable](%2) et ![Schéma local](file:///etc/passwd)")
            .arg(server.url("/paysage.png"), server.url("/plan.png")),
        BrivoMarkdownOptions{});
    md->setFixedWidth(360);
    col->addWidget(md);
    page.resize(400, 330);
    page.show();

    // Initials while loading; the relative logo was joined to the server once.
    const QColor initiales = centre(pastille);
    ASSERT_TRUE(test::waitUntil([&]() {
        return centre(photo) == QColor(0x4A, 0x90, 0xE2)
               && centre(pastille) == QColor(0x1E, 0x91, 0x50)
               && centre(espace) == QColor(0xFF, 0x95, 0x00)
               && md->toHtml().contains(QStringLiteral("<img"));
    }));
    EXPECT_NE(initiales, centre(pastille));
    EXPECT_EQ(server.hits("/media/logo.png"), 1);
    EXPECT_EQ(server.hits("/photo.png"), 1);            // two avatars, one download
    EXPECT_NE(centre(rate), QColor(0x4A, 0x90, 0xE2));  // the initials stay
    // The failed and the refused images keep their alternative text, in the tertiary colour.
    const QString text = md->toPlainText();
    EXPECT_TRUE(text.contains(QStringLiteral("Plan introuvable")));
    EXPECT_TRUE(text.contains(QStringLiteral("Schéma local")));
    EXPECT_FALSE(text.contains(QStringLiteral("Vue du chantier")));
    EXPECT_TRUE(md->toHtml().contains(QStringLiteral("width=\"240\"")));
    EXPECT_EQ(server.total(), 6);  // one request per address; never file:
    test::pumpEvents();
    test::saveScreenshot(&page, QStringLiteral("images_reseau"));
}

TEST_F(NetworkImagesTest, AWidgetGoneBeforeItsImageArrivesIsLeftAlone)
{
    QPointer<BrivoAvatar> avatar =
        new BrivoAvatar({QStringLiteral("Léa"), server.url("/photo.png"), 40, false, {}, {}});
    delete avatar.data();
    bool done = false;
    cache->charger(server.url("/photo.png"), nullptr,
                   [&done](const BrivoImageCache::Resultat &) { done = true; });
    ASSERT_TRUE(test::waitUntil([&done]() { return done; }));
    EXPECT_EQ(server.hits("/photo.png"), 1);
}

}  // namespace
}  // namespace brivo
