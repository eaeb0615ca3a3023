#include "design/kit/brivo_immersif.h"

#include "design/kit/brivo_motion.h"
#include "design/kit/navigator.h"
#include "design/kit/screen_task.h"
#include "testing/brivo_test.h"

#include <QLabel>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace brivo;

TEST(Immersif, RoutesMarkedAfterTheFrameAndPassedOn)
{
    BrivoMotion::setReduced(true);
    Navigator nav;
    nav.resize(400, 300);
    nav.show();
    QSignalSpy spy(&RegistreImmersif::instance(), &RegistreImmersif::changed);
    launch(nullptr, nav.push(Route{QStringLiteral("liste"), [](const QVariant &) -> QWidget * {
                                       return new QLabel("liste");
                                   }}));
    launch(nullptr, nav.push(Route{QStringLiteral("atelier"), [](const QVariant &) -> QWidget * {
                                       return new BrivoImmersif(new QLabel("atelier 3D"), true);
                                   }}));
    nav.finishTransition();
    QWidget *atelier = nav.currentWidget();
    EXPECT_FALSE(BrivoImmersif::estImmersive(atelier));  // not before the frame ends
    test::pumpEvents();
    EXPECT_TRUE(BrivoImmersif::estImmersive(atelier));
    EXPECT_TRUE(BrivoImmersif::estTransmise(atelier));
    EXPECT_FALSE(BrivoImmersif::estImmersive(nav.widgetAt(0)));
    EXPECT_FALSE(BrivoImmersif::estImmersive(nullptr));
    EXPECT_GE(spy.count(), 1);

    spy.clear();
    nav.pop();
    nav.finishTransition();
    test::pumpEvents();
    EXPECT_FALSE(BrivoImmersif::estImmersive(atelier));
    EXPECT_FALSE(BrivoImmersif::estTransmise(atelier));
    EXPECT_GE(spy.count(), 1);

    // Moved to another route: the old one leaves both sets, the new one enters.
    QWidget routeA, routeB;
    auto *wrapper = new BrivoImmersif(new QLabel("salle"), false);
    Navigator other;
    launch(nullptr, other.push(Route{QStringLiteral("a"),
                                     [](const QVariant &) -> QWidget * { return new QWidget; }}));
    other.finishTransition();
    wrapper->setParent(other.currentWidget());
    test::pumpEvents();
    EXPECT_TRUE(BrivoImmersif::estImmersive(other.currentWidget()));
    EXPECT_FALSE(BrivoImmersif::estTransmise(other.currentWidget()));
    launch(nullptr, other.push(Route{QStringLiteral("b"),
                                     [](const QVariant &) -> QWidget * { return new QWidget; }}));
    other.finishTransition();
    QWidget *first = other.widgetAt(0);
    wrapper->setParent(other.currentWidget());
    test::pumpEvents();
    EXPECT_FALSE(BrivoImmersif::estImmersive(first));
    EXPECT_TRUE(BrivoImmersif::estImmersive(other.currentWidget()));
    EXPECT_EQ(BrivoPaysageAutorise::demandes(), 0);
    BrivoMotion::setReduced(false);
}
