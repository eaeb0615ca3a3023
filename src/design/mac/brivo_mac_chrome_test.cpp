#include "design/mac/brivo_mac_chrome.h"

#include "core/channels/binary_messenger.h"
#include "core/channels/fake_method_handler.h"
#include "design/kit/brivo_motion.h"
#include "design/kit/brivo_plateforme.h"
#include "design/kit/navigator.h"
#include "design/kit/screen_task.h"
#include "testing/brivo_test.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace brivo;

TEST(MacChrome, DoubleClickNeedsTwoPrimaryPressesUnder300Ms)
{
    struct Case {
        const char *name;
        std::vector<std::uint64_t> presses;
        int doubles;
    };
    const Case cases[] = {
        {"299 ms apart", {1000, 1299}, 1},
        {"300 ms apart", {1000, 1300}, 0},
        {"triple click: one action", {1000, 1100, 1200}, 1},
        {"fourth press counts afresh", {1000, 1100, 1200, 1300}, 2},
        {"single", {1000}, 0},
    };
    for (const Case &c : cases) {
        QWidget bar;
        ZoneBarreMac zone(&bar);
        for (std::uint64_t t : c.presses)
            zone.appui(t);
        EXPECT_EQ(zone.doubleClics(), c.doubles) << c.name;
    }
}

TEST(MacChrome, OnlyPrimaryMousePressesCount)
{
    QWidget bar;
    auto *zone = new ZoneBarreMac(&bar);
    auto press = [&bar](Qt::MouseButton button, std::uint64_t at,
                        const QPointingDevice *device = nullptr) {
        QMouseEvent e(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), QPointF(5, 5), button,
                      button, Qt::NoModifier,
                      device ? device : QPointingDevice::primaryPointingDevice());
        e.setTimestamp(at);
        QApplication::sendEvent(&bar, &e);
    };
    press(Qt::LeftButton, 1000);
    press(Qt::RightButton, 1050);  // ignored: does not reset the pair
    press(Qt::LeftButton, 1100);
    EXPECT_EQ(zone->doubleClics(), 1);

    QPointingDevice touch(QStringLiteral("écran"), 42, QInputDevice::DeviceType::TouchScreen,
                          QPointingDevice::PointerType::Finger, QInputDevice::Capability::Position,
                          1, 0);
    press(Qt::LeftButton, 2000, &touch);
    press(Qt::LeftButton, 2100, &touch);
    EXPECT_EQ(zone->doubleClics(), 1);
}

TEST(MacChrome, ChannelCallAndItsAbsence)
{
    BrivoPlateforme::setMessenger(nullptr);
    test::runTask(MacChrome::doubleClicBarre());  // no shell: completes

    LocalMessengerPair pair;
    BrivoPlateforme::setMessenger(&pair.appEnd());
    test::runTask(MacChrome::doubleClicBarre());  // no handler: swallowed
    {
        FakeMethodHandler shell(&pair.runnerEnd(), QStringLiteral("brivo/mac"));
        shell.answer(QStringLiteral("doubleClicBarre"), ChannelValue());
        QWidget bar;
        ZoneBarreMac zone(&bar);
        zone.appui(10);
        zone.appui(20);
        ASSERT_TRUE(test::waitUntil([&shell]() { return !shell.calls().empty(); }));
        EXPECT_EQ(shell.calls().front().method, QStringLiteral("doubleClicBarre"));
        test::pumpEvents();
    }
    BrivoPlateforme::setMessenger(nullptr);
}

TEST(MacChrome, SidebarInsetAndRootRoute)
{
    QWidget lone;
    auto *inLone = new QWidget(&lone);
    EXPECT_EQ(MacSidebarEtat::retraitBarre(inLone), 84);

    auto *pageShown = new QWidget;
    MacSidebarEtat shown(pageShown, true);
    EXPECT_EQ(MacSidebarEtat::retraitBarre(pageShown), 0);
    auto *pageHidden = new QWidget;
    MacSidebarEtat hidden(pageHidden, false);
    EXPECT_EQ(MacSidebarEtat::retraitBarre(pageHidden), 122);
    // A two-column pane marks its own content as beside the sidebar.
    auto *pane = new QWidget;
    auto *inner = new MacSidebarEtat(pane, true);
    auto *outer = new MacSidebarEtat(inner, false);
    EXPECT_EQ(MacSidebarEtat::retraitBarre(pane), 0);
    delete outer;

    BrivoMotion::setReduced(true);
    Navigator nav;
    launch(nullptr, nav.push(Route{QStringLiteral("a"),
                                   [](const QVariant &) -> QWidget * { return new QLabel("a"); }}));
    launch(nullptr, nav.push(Route{QStringLiteral("b"),
                                   [](const QVariant &) -> QWidget * { return new QLabel("b"); }}));
    nav.finishTransition();
    QWidget *top = nav.currentWidget();
    EXPECT_FALSE(MacChrome::estRacineSidebar(
        top->findChild<QWidget *>() ? top->findChild<QWidget *>() : top));
    auto *deep = new QWidget(top);
    EXPECT_FALSE(MacChrome::estRacineSidebar(deep));
    MacChrome::setRouteRacine(top);
    EXPECT_TRUE(MacChrome::estRacineSidebar(deep));
    EXPECT_FALSE(MacChrome::estRacineSidebar(nav.widgetAt(0)));
    MacChrome::setRouteRacine(nullptr);
    BrivoMotion::setReduced(false);
}
