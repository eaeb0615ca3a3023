#include "design/kit/brivo_motion.h"

#include "testing/brivo_test.h"

#include <QGraphicsOpacityEffect>
#include <QSignalSpy>
#include <QWidget>

#include <gtest/gtest.h>

using namespace brivo;

namespace {

// Restores the process-wide flag whatever the test did.
class MotionTest : public ::testing::Test {
protected:
    void SetUp() override { saved_ = BrivoMotion::reduced(); }
    void TearDown() override { BrivoMotion::setReduced(saved_); }
    bool saved_ = false;
};

}  // namespace

TEST_F(MotionTest, DurationsFollowReducedMotion)
{
    struct Row {
        bool reduced;
        int duration;
        int of;
        int fondu;
    };
    const Row rows[] = {
        {false, 300, 300, 300},
        {true, 300, 0, 120},
        {true, 60, 0, 120},  // a fade never vanishes, even when it was shorter
        {false, 0, 0, 0},
    };
    for (const Row &row : rows) {
        BrivoMotion::setReduced(row.reduced);
        EXPECT_EQ(BrivoMotion::of(row.duration), row.of) << row.reduced << " " << row.duration;
        EXPECT_EQ(BrivoMotion::fondu(row.duration), row.fondu)
            << row.reduced << " " << row.duration;
    }
}

TEST_F(MotionTest, ChangeSignalFiresOnRealChangesOnly)
{
    BrivoMotion::setReduced(false);
    QSignalSpy spy(&BrivoMotion::instance(), &BrivoMotion::reducedChanged);
    BrivoMotion::setReduced(true);
    BrivoMotion::setReduced(true);
    BrivoMotion::setReduced(false);
    ASSERT_EQ(spy.count(), 2);
    EXPECT_TRUE(spy.at(0).at(0).toBool());
    EXPECT_FALSE(spy.at(1).at(0).toBool());
}

TEST_F(MotionTest, CurvesHaveTheirShape)
{
    const QEasingCurve standard = BrivoMotion::standardCurve();
    EXPECT_NEAR(standard.valueForProgress(0.0), 0.0, 1e-6);
    EXPECT_NEAR(standard.valueForProgress(1.0), 1.0, 1e-6);
    // Fast start, long settle: well past half way at a quarter of the time.
    EXPECT_GT(standard.valueForProgress(0.25), 0.6);

    const QEasingCurve spring = BrivoMotion::springCurve();
    EXPECT_DOUBLE_EQ(spring.valueForProgress(0.0), 0.0);
    EXPECT_DOUBLE_EQ(spring.valueForProgress(1.0), 1.0);
    double peak = 0.0;
    for (int i = 0; i <= 100; ++i)
        peak = std::max(peak, spring.valueForProgress(i / 100.0));
    EXPECT_GT(peak, 1.0);   // a slight overshoot...
    EXPECT_LE(peak, 1.05);  // ...clamped
}

TEST_F(MotionTest, TransitionFrames)
{
    const QRect rest(10, 20, 200, 100);
    struct Row {
        const char *name;
        qreal t;
        bool forward;
        TransitionStart from;
        bool reduced;
        QRect geometry;
        qreal opacity;
    };
    const Row rows[] = {
        {"start slides from 8 % below", 0.0, true, {}, false, rest.translated(0, 8), 0.0},
        {"rest", 1.0, true, {}, false, rest, 1.0},
        {"custom offset",
         0.0,
         false,
         {QPointF(0.5, -0.06), {}},
         false,
         rest.translated(100, -6),
         0.0},
        {"zoom from 0.9 about the centre",
         0.0,
         true,
         {QPointF(), 0.9},
         false,
         QRect(20, 25, 180, 90),
         0.0},
        {"reduced: fade only", 0.0, true, {}, true, rest, 0.0},
        {"reduced zoom: fade only",
         0.3,
         true,
         {QPointF(), 0.5},
         true,
         rest,
         BrivoMotion::fadeCurve().valueForProgress(0.5)},
        {"the fade is complete at 60 %", 0.6, false, {}, false, QRect(), 1.0},
    };
    for (const Row &row : rows) {
        const TransitionFrame frame =
            transitionFrame(row.t, row.forward, row.from, rest, row.reduced);
        if (!row.geometry.isNull()) {
            EXPECT_EQ(frame.geometry, row.geometry) << row.name;
        }
        EXPECT_NEAR(frame.opacity, row.opacity, 1e-3) << row.name;
    }
    // Midway a forward slide is between the offset and the rest position.
    const TransitionFrame mid = transitionFrame(0.2, true, {}, rest, false);
    EXPECT_GT(mid.geometry.y(), rest.y());
    EXPECT_LT(mid.geometry.y(), rest.y() + 8);
}

TEST_F(MotionTest, TransitionDrivesAWidgetAndCleansUpAtRest)
{
    BrivoMotion::setReduced(false);
    QWidget parent;
    parent.resize(300, 200);
    auto *child = new QWidget(&parent);
    child->setGeometry(0, 0, 300, 200);

    BrivoTransition transition(child, 300);
    QSignalSpy done(&transition, &BrivoTransition::done);
    transition.enter();
    EXPECT_TRUE(transition.isRunning());
    EXPECT_EQ(child->y(), 16);  // 8 % of 200 below its place
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(child->graphicsEffect());
    ASSERT_NE(effect, nullptr);
    EXPECT_DOUBLE_EQ(effect->opacity(), 0.0);

    transition.finish();
    EXPECT_EQ(done.count(), 1);
    EXPECT_FALSE(transition.isRunning());
    EXPECT_EQ(child->geometry(), QRect(0, 0, 300, 200));
    EXPECT_EQ(child->graphicsEffect(), nullptr);  // no offscreen pass once at rest

    transition.exit();
    transition.finish();
    EXPECT_EQ(done.count(), 2);
    effect = qobject_cast<QGraphicsOpacityEffect *>(child->graphicsEffect());
    ASSERT_NE(effect, nullptr);  // a leaving widget stays invisible until disposed of
    EXPECT_DOUBLE_EQ(effect->opacity(), 0.0);

    // A widget with an effect of its own keeps it; it only moves.
    auto *shadow = new QGraphicsOpacityEffect(child);
    child->setGraphicsEffect(shadow);
    transition.enter();
    transition.finish();
    EXPECT_EQ(child->graphicsEffect(), shadow);
}

// A fading widget holding a widget with a fade of its own paints both, at every opacity.
TEST_F(MotionTest, NestedFadesPaintWithoutPainterClash)
{
    static QStringList messages;
    for (const qreal opacity : {1.0, 0.5, 0.0}) {
        QWidget fenetre;
        fenetre.resize(200, 120);
        auto *page = new QWidget(&fenetre);
        page->setGeometry(fenetre.rect());
        auto *titre = new QWidget(page);
        titre->setGeometry(10, 10, 80, 30);
        auto *fonduTitre = new QGraphicsOpacityEffect(titre);
        titre->setGraphicsEffect(fonduTitre);
        brivoFondu(fonduTitre, 0.5);
        BrivoTransition transition(page, 300);
        transition.exit();
        transition.finish();
        transition.applyProgress(opacity);
        auto *fonduPage = qobject_cast<QGraphicsOpacityEffect *>(page->graphicsEffect());
        ASSERT_NE(fonduPage, nullptr);
        EXPECT_EQ(fonduPage->isEnabled(), fonduPage->opacity() < 1.0) << opacity;
        fenetre.show();
        messages.clear();
        const QtMessageHandler avant = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext &, const QString &m) { messages << m; });
        fenetre.repaint();
        test::pumpEvents();
        qInstallMessageHandler(avant);
        EXPECT_TRUE(messages.filter(QStringLiteral("QPainter")).isEmpty())
            << opacity << ": " << messages.join(QStringLiteral(" / ")).toStdString();
    }
}
