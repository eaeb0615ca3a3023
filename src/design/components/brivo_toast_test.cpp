#include "design/components/brivo_toast.h"

#include "core/services/clock.h"
#include "design/kit/brivo_haptique.h"
#include "design/kit/brivo_motion.h"
#include "design/kit/navigator.h"
#include "design/kit/overlay_host.h"
#include "design/kit/window_root.h"

#include "design/kit/window_root_test_support.h"
#include "testing/brivo_test.h"

#include <QLabel>

#include <gtest/gtest.h>

#include <memory>

using namespace brivo;

namespace {

class ToastTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Clock::setInstance(&clock);
        BrivoMotion::setReduced(true);
        BrivoHaptique::setObserver([this](const QString &cue) { cues.push_back(cue); });
        root = test::fenetreAccueil();
    }
    void TearDown() override
    {
        root.reset();
        test::pumpEvents();
        BrivoHaptique::setObserver(nullptr);
        BrivoMotion::setReduced(false);
        Clock::setInstance(nullptr);
    }
    [[nodiscard]] int shown() const
    {
        test::pumpEvents();
        return root->overlay()->count(OverlayLayer::Toasts);
    }
    FakeClock clock;
    std::vector<QString> cues;
    std::unique_ptr<WindowRoot> root;
};

}  // namespace

// How long each toast stays on the fake clock, then 220 ms to slide out.
TEST_F(ToastTest, TimingOnTheClock)
{
    struct Row {
        const char *name;
        BrivoToastOptions options;
        int stays;
    };
    const BrivoToastAction annuler{QStringLiteral("Annuler"), [] {}};
    const Row rows[] = {
        {"plain", {BrivoTone::Primary, {}, {}, false}, 3200},
        {"with an action", {BrivoTone::Primary, annuler, {}, false}, 6000},
        {"action, 2 s asked", {BrivoTone::Primary, annuler, 2000, false}, 6000},
        {"action, 10 s asked", {BrivoTone::Primary, annuler, 10000, false}, 10000},
        {"important success", {BrivoTone::Success, {}, {}, true}, 3200},
        {"error", {BrivoTone::Danger, {}, {}, false}, 3200},
    };
    for (const Row &r : rows) {
        BrivoToast *toast = BrivoToast::show(root.get(), QStringLiteral("Message"), r.options);
        ASSERT_NE(toast, nullptr) << r.name;
        EXPECT_EQ(shown(), 1) << r.name;
        clock.advance(r.stays - 1);
        EXPECT_FALSE(toast->isHiding()) << r.name;
        clock.advance(1);
        EXPECT_TRUE(toast->isHiding()) << r.name;
        EXPECT_EQ(shown(), 1) << r.name;
        clock.advance(BrivoToast::kHideMs);
        EXPECT_EQ(shown(), 0) << r.name;
    }
}

TEST_F(ToastTest, QuietSuccessReplacementAndCues)
{
    EXPECT_EQ(BrivoToast::success(root.get(), QStringLiteral("Client enregistré")), nullptr);
    EXPECT_EQ(shown(), 0);
    EXPECT_EQ(BrivoToast::derniereAnnonce(), QStringLiteral("Client enregistré"));
    EXPECT_EQ(cues, std::vector<QString>{QStringLiteral("succes")});

    cues.clear();
    BrivoToast::show(root.get(), QStringLiteral("Premier"));
    EXPECT_TRUE(cues.empty());  // primary: no cue
    BrivoToast *second = BrivoToast::warning(root.get(), QStringLiteral("Second"));
    EXPECT_EQ(cues, std::vector<QString>{QStringLiteral("alerte")});
    ASSERT_EQ(shown(), 1);
    EXPECT_EQ(root->overlay()->entries().back(), second);

    // The action runs its callback and hides the toast.
    int undone = 0;
    BrivoToastOptions o;
    o.action = BrivoToastAction{QStringLiteral("Annuler"), [&undone]() { ++undone; }};
    BrivoToast *undo = BrivoToast::show(root.get(), QStringLiteral("Facture supprimée"), o);
    clock.advance(100);
    undo->finishTransition();
    test::pumpEvents();
    test::saveScreenshot(root.get(), QStringLiteral("toast"));
    undo->triggerAction();
    EXPECT_EQ(undone, 1);
    EXPECT_TRUE(undo->isHiding());
    clock.advance(BrivoToast::kHideMs);
    EXPECT_EQ(shown(), 0);

    // No overlay: dropped.
    QWidget alone;
    EXPECT_EQ(BrivoToast::error(&alone, QStringLiteral("Perdu")), nullptr);
}

TEST_F(ToastTest, SwipeDismissesOnce)
{
    BrivoToast *toast = BrivoToast::show(root.get(), QStringLiteral("Glisse-moi"));
    test::pumpEvents();
    const QPoint start(toast->width() / 2, toast->height() / 2);
    QMouseEvent press(QEvent::MouseButtonPress, start, toast->mapToGlobal(start), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(toast, &press);
    const QPoint far(start.x() + toast->width() / 2, start.y());
    QMouseEvent move(QEvent::MouseMove, far, toast->mapToGlobal(far), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(toast, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, far, toast->mapToGlobal(far), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(toast, &release);
    EXPECT_EQ(shown(), 0);
    clock.advance(10000);  // the timer was cancelled: nothing more happens
    EXPECT_EQ(shown(), 0);
}

// The card, not its shadow, is 480 wide at most, centred, 12 above the bottom; 16 from the
// sides in a narrow window.
TEST_F(ToastTest, CardPlacement)
{
    for (const int windowWidth : {720, 400}) {
        root->resize(windowWidth, 480);
        BrivoToast *toast = BrivoToast::show(root.get(), QStringLiteral("Enregistré"));
        ASSERT_NE(toast, nullptr);
        test::pumpEvents();
        const QMargins shadow = toast->ombre();
        const QRect card = toast->geometry().marginsRemoved(shadow);
        const int expectedWidth = std::min(480, windowWidth - 32);
        EXPECT_EQ(card.width(), expectedWidth) << windowWidth;
        EXPECT_EQ(card.left(), (windowWidth - expectedWidth) / 2) << windowWidth;
        EXPECT_EQ(480 - (card.bottom() + 1), 12) << windowWidth;
    }
}
