#include "app/demarrage/ouverture_splash.h"

#include "app/demarrage/splash_page.h"
#include "app/routeur/app_router.h"
#include "core/storage/in_memory_keychain.h"
#include "core/storage/preferences_store.h"
#include "core/storage/secure_storage.h"
#include "design/kit/brivo_motion.h"
#include "design/kit/navigator.h"
#include "design/kit/overlay_host.h"
#include "design/kit/screen_task.h"
#include "design/kit/window_root.h"
#include "testing/brivo_test.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace brivo;

TEST(OuvertureSplashTest, VeilClosedOpenAndHalfway)
{
    const QColor fond = OuvertureSplash::kFond;
    const auto peindre = [&fond](double ouverture) {
        QImage image(200, 120, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        OuvertureSplash::peindreVoile(p, QRectF(0, 0, 200, 120), ouverture, fond);
        return image;
    };
    const QImage ferme = peindre(0.0);
    EXPECT_EQ(ferme.pixelColor(100, 60), fond);
    EXPECT_EQ(ferme.pixelColor(0, 0), fond);
    const QImage ouvert = peindre(1.0);
    EXPECT_EQ(ouvert.pixelColor(100, 60).alpha(), 0);
    EXPECT_EQ(ouvert.pixelColor(0, 0).alpha(), 0);
    const QImage milieu = peindre(0.5);
    EXPECT_EQ(milieu.pixelColor(100, 60).alpha(), 0);  // the centre is open
    EXPECT_EQ(milieu.pixelColor(0, 0), fond);          // the corners still veiled
}

// With the logo scene, leaving waits for the scene's 1.5 s and plays the opening overlay,
// which removes itself 1050 ms later; under reduced motion neither happens.
TEST(OuvertureSplashTest, SceneExitOnTheFakeClockAndReducedMotion)
{
    for (const bool reduit : {false, true}) {
        SCOPED_TRACE(reduit ? "réduit" : "normal");
        FakeClock horloge;
        Clock::setInstance(&horloge);
        QTemporaryDir dir;
        PreferencesStore::setInstance(
            std::make_shared<PreferencesStore>(dir.filePath(QStringLiteral("p.json"))));
        SecureStorage::setBackend(std::make_shared<InMemoryKeychain>());
        BrivoMotion::setReduced(reduit);
        AppRouter::reinitialiser();
        SplashPage::dejaDecide() = false;
        SplashPage::sources().migrer = []() -> QCoro::Task<bool> { co_return false; };

        WindowRoot racine;
        racine.resize(900, 600);
        racine.show();
        QPointer<QWidget> vue = AppRouter::instance().view();
        launch(nullptr,
               racine.navigator()->push(Route{
                   QStringLiteral("app"), [vue](const QVariant &) -> QWidget * { return vue; }}));
        AppRouter::go(QStringLiteral("/"));
        test::pumpEvents();
        if (!reduit) {
            EXPECT_EQ(AppRouter::location(), QStringLiteral("/"));
            horloge.advance(SplashPage::kSceneMinMs);
            test::pumpEvents();
        }
        EXPECT_EQ(AppRouter::location(), QStringLiteral("/installation"));
        auto *overlay = racine.findChild<OuvertureSplash *>();
        EXPECT_EQ(overlay != nullptr, !reduit);
        if (overlay) {
            test::saveScreenshot(&racine, QStringLiteral("splash_ouverture_debut"));
            horloge.advance(500);
            test::pumpEvents();
            test::saveScreenshot(&racine, QStringLiteral("splash_ouverture_milieu"));
            horloge.advance(OuvertureSplash::kDureeMs);
            test::pumpEvents();
            EXPECT_EQ(racine.findChild<OuvertureSplash *>(), nullptr);
        }
        AppRouter::reinitialiser();
        SplashPage::reinitialiserSources();
        SecureStorage::setBackend(nullptr);
        PreferencesStore::setInstance(nullptr);
        BrivoMotion::setReduced(false);
        Clock::setInstance(nullptr);
    }
}
