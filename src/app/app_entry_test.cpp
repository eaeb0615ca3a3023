#include "app/app_entry.h"

#include "app/demarrage/splash_page.h"
#include "app/routeur/app_router.h"
#include "core/channels/binary_messenger.h"
#include "core/crdt/crdt_bridge.h"
#include "core/storage/in_memory_keychain.h"
#include "core/storage/preferences_store.h"
#include "core/storage/secure_storage.h"
#include "design/kit/brivo_motion.h"
#include "design/kit/navigator.h"
#include "design/kit/window_root.h"
#include "testing/brivo_test.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace brivo;

// The entry point returns the window root at once; the start-up then opens the document
// engine by file name and ends on the start page, which sends a machine with no saved
// server to the set-up flow.
TEST(AppEntry, StartsIntoTheSetUpFlowWithNoSavedServer)
{
    QTemporaryDir dir;
    PreferencesStore::setInstance(
        std::make_shared<PreferencesStore>(dir.filePath(QStringLiteral("p.json"))));
    SecureStorage::setBackend(std::make_shared<InMemoryKeychain>());
    BrivoMotion::setReduced(true);
    AppRouter::reinitialiser();
    SplashPage::dejaDecide() = false;
    SplashPage::sources().migrer = []() -> QCoro::Task<bool> { co_return false; };
    qputenv("BRIVO_CRDT_DIR", (test::buildDir() + QStringLiteral("/lib")).toLocal8Bit());
    LocalMessengerPair messengers;
    QWidget window;
    const BrivoAppHost host{&messengers.appEnd(), &window};

    std::unique_ptr<QWidget> root(brivo_app_main(&host));
    ASSERT_TRUE(root);
    root->resize(1320, 860);
    ASSERT_TRUE(
        test::waitUntil([]() { return AppRouter::location() == QStringLiteral("/installation"); }));
    EXPECT_TRUE(CrdtBridge::instance().isInitialised());
    auto *windowRoot = qobject_cast<WindowRoot *>(root.get());
    ASSERT_NE(windowRoot, nullptr);
    EXPECT_EQ(windowRoot->navigator()->names(), QStringList{QStringLiteral("app")});
    test::pumpEvents();
    test::saveScreenshot(root.get(), QStringLiteral("app_root"));

    AppRouter::reinitialiser();
    SplashPage::reinitialiserSources();
    SecureStorage::setBackend(nullptr);
    PreferencesStore::setInstance(nullptr);
    BrivoMotion::setReduced(false);
}
