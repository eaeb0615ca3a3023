#include "app/app_entry.h"

#include "app/splash_screen.h"
#include "core/channels/binary_messenger.h"
#include "core/crdt/crdt_bridge.h"
#include "design/kit/navigator.h"
#include "design/kit/window_root.h"
#include "testing/brivo_test.h"

#include <gtest/gtest.h>

#include <memory>

using namespace brivo;

// The entry point opens the document engine by file name and returns a window root whose
// first route is the splash screen.
TEST(AppEntry, OpensTheEngineAndShowsTheSplashRoute)
{
    qputenv("BRIVO_CRDT_DIR", (test::buildDir() + QStringLiteral("/lib")).toLocal8Bit());
    LocalMessengerPair messengers;
    QWidget window;
    const BrivoAppHost host{&messengers.appEnd(), &window};

    std::unique_ptr<QWidget> root(brivo_app_main(&host));
    ASSERT_TRUE(root);
    EXPECT_TRUE(CrdtBridge::instance().isInitialised());

    auto *windowRoot = qobject_cast<WindowRoot *>(root.get());
    ASSERT_NE(windowRoot, nullptr);
    EXPECT_EQ(windowRoot->navigator()->names(), QStringList{QStringLiteral("/")});
    EXPECT_NE(qobject_cast<SplashScreen *>(windowRoot->navigator()->currentWidget()), nullptr);

    root->resize(1320, 860);
    test::pumpEvents();
    test::saveScreenshot(root.get(), QStringLiteral("app_root"));
}
