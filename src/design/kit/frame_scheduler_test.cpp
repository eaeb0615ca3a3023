#include "design/kit/frame_scheduler.h"

#include "testing/brivo_test.h"

#include <QPaintEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace brivo;

namespace {

FrameScheduler &scheduler() { return FrameScheduler::instance(); }

bool drain()
{
    return test::waitUntil([]() { return !scheduler().hasPending(); });
}

class PaintCounter final : public QWidget {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *) override { ++paints; }
};

}  // namespace

TEST(FrameScheduler, RunsCallbacksOnceInOrderAfterTheCurrentPass)
{
    std::vector<std::string> log;
    scheduler().afterFrame([&log]() { log.push_back("a"); });
    scheduler().afterFrame([&log]() { log.push_back("b"); });
    scheduler().coalesce(QStringLiteral("k"), [&log]() { log.push_back("k"); });
    EXPECT_TRUE(log.empty());  // nothing runs synchronously
    ASSERT_TRUE(drain());
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "k"}));
    test::pumpEvents();
    EXPECT_EQ(log.size(), 3u);
}

TEST(FrameScheduler, CoalescesPerKeyKeepingThePlaceOfTheFirstAndTheLatestFunction)
{
    std::vector<std::string> log;
    scheduler().coalesce(QStringLiteral("validite"), [&log]() { log.push_back("v1"); });
    scheduler().afterFrame([&log]() { log.push_back("other"); });
    scheduler().coalesce(QStringLiteral("validite"), [&log]() { log.push_back("v2"); });
    scheduler().coalesce(QStringLiteral("raccourcis"), [&log]() { log.push_back("r"); });
    scheduler().coalesce(QStringLiteral("validite"), [&log]() { log.push_back("v3"); });
    ASSERT_TRUE(drain());
    EXPECT_EQ(log, (std::vector<std::string>{"v3", "other", "r"}));

    // The next frame takes the key again.
    scheduler().coalesce(QStringLiteral("validite"), [&log]() { log.push_back("v4"); });
    ASSERT_TRUE(drain());
    EXPECT_EQ(log.back(), "v4");
}

TEST(FrameScheduler, WorkAddedDuringAFlushRunsInTheNextFrame)
{
    std::uint64_t outer = 0;
    std::uint64_t inner = 0;
    std::uint64_t coalescedInner = 0;
    scheduler().coalesce(QStringLiteral("again"), [&]() {
        outer = scheduler().frame();
        scheduler().afterFrame([&]() { inner = scheduler().frame(); });
        // The same key, re-registered while its own frame flushes.
        scheduler().coalesce(QStringLiteral("again"),
                             [&]() { coalescedInner = scheduler().frame(); });
    });
    ASSERT_TRUE(drain());
    EXPECT_NE(outer, 0u);
    EXPECT_EQ(inner, outer + 1);
    EXPECT_EQ(coalescedInner, outer + 1);
}

TEST(FrameScheduler, SkipsCallbacksOfDestroyedContextsAndSurvivesFailures)
{
    std::vector<std::string> log;
    auto context = std::make_unique<QObject>();
    scheduler().afterFrame(context.get(), [&log]() { log.push_back("dead"); });
    scheduler().coalesce(QStringLiteral("ctx"), context.get(),
                         [&log]() { log.push_back("dead2"); });
    scheduler().afterFrame([]() { throw std::runtime_error("boom"); });
    QObject alive;
    scheduler().afterFrame(&alive, [&log]() { log.push_back("alive"); });
    context.reset();
    ASSERT_TRUE(drain());
    EXPECT_EQ(log, (std::vector<std::string>{"alive"}));
}

TEST(FrameScheduler, RunsAfterThePaintsAlreadyAskedFor)
{
    PaintCounter widget;
    widget.resize(50, 50);
    widget.show();
    test::pumpEvents();
    ASSERT_TRUE(test::waitUntil([&widget]() { return widget.paints > 0; }));

    const int before = widget.paints;
    widget.update();
    int seen = -1;
    scheduler().afterFrame([&]() { seen = widget.paints; });
    ASSERT_TRUE(test::waitUntil([&seen]() { return seen >= 0; }));
    EXPECT_GT(seen, before);
}
