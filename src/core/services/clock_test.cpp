#include "core/services/clock.h"

#include "testing/brivo_test.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace brivo;

namespace {

class FakeClockTest : public ::testing::Test {
protected:
    FakeClock clock;
    void SetUp() override { Clock::setInstance(&clock); }
    void TearDown() override { Clock::setInstance(nullptr); }
};

}  // namespace

TEST_F(FakeClockTest, FiresDueTimersInOrderOfDueTimeThenScheduling)
{
    std::vector<std::string> fired;
    std::vector<std::int64_t> at;
    auto note = [&](std::string name) {
        return [&, name]() {
            fired.push_back(name);
            at.push_back(clock.elapsedMs());
        };
    };
    clock.schedule(300, note("c"));
    clock.schedule(100, note("a1"));
    clock.schedule(100, note("a2"));
    clock.schedule(200, note("b"));
    clock.schedule(301, note("late"));

    clock.advance(300);
    EXPECT_EQ(fired, (std::vector<std::string>{"a1", "a2", "b", "c"}));
    EXPECT_EQ(at, (std::vector<std::int64_t>{100, 100, 200, 300}));
    EXPECT_EQ(clock.elapsedMs(), 300);
    EXPECT_EQ(clock.pendingCount(), 1u);
    clock.advance(1);
    EXPECT_EQ(fired.back(), "late");
}

TEST_F(FakeClockTest, TimersScheduledByCallbacksFireWithinTheSameAdvance)
{
    std::vector<std::int64_t> at;
    clock.schedule(10, [&]() {
        at.push_back(clock.elapsedMs());
        clock.schedule(15, [&]() { at.push_back(clock.elapsedMs()); });
    });
    clock.advance(30);
    EXPECT_EQ(at, (std::vector<std::int64_t>{10, 25}));
}

TEST_F(FakeClockTest, CancelledTimersNeverFire)
{
    int fired = 0;
    auto a = clock.schedule(50, [&]() { ++fired; });
    auto b = clock.schedule(60, [&]() { ++fired; });
    // A callback cancelling a later timer of the same advance.
    clock.schedule(40, [&]() { clock.cancel(b); });
    clock.cancel(a);
    clock.cancel(a);  // twice is harmless
    clock.advance(100);
    EXPECT_EQ(fired, 0);
    EXPECT_FALSE(clock.isPending(a));
}

TEST_F(FakeClockTest, PeriodicTimerRepeatsUntilStoppedFromItsOwnCallback)
{
    Timer timer;
    int ticks = 0;
    timer.startPeriodic(20, [&]() {
        if (++ticks == 3)
            timer.stop();
    });
    clock.advance(1000);
    EXPECT_EQ(ticks, 3);
    EXPECT_FALSE(timer.isActive());
}

TEST_F(FakeClockTest, TimerHandleCancelsOnDestructionAndRestart)
{
    int fired = 0;
    {
        Timer t;
        t.start(10, [&]() { ++fired; });
    }
    Timer t;
    t.start(10, [&]() { fired += 10; });
    t.start(30, [&]() { fired += 100; });  // replaces the first
    clock.advance(20);
    EXPECT_EQ(fired, 0);
    clock.advance(10);
    EXPECT_EQ(fired, 100);
    EXPECT_FALSE(t.isActive());
}

TEST_F(FakeClockTest, DebouncerRunsOnlyTheLatestCallAfterTheQuietPeriod)
{
    Debouncer debounce(400);
    std::vector<int> runs;
    debounce.call([&]() { runs.push_back(1); });
    clock.advance(300);
    debounce.call([&]() { runs.push_back(2); });
    clock.advance(399);
    EXPECT_TRUE(runs.empty());
    clock.advance(1);
    EXPECT_EQ(runs, std::vector<int>{2});
    debounce.call([&]() { runs.push_back(3); });
    debounce.flush();
    EXPECT_EQ(runs, (std::vector<int>{2, 3}));
    clock.advance(1000);
    EXPECT_EQ(runs.size(), 2u);
}

TEST_F(FakeClockTest, DelayResumesCoroutineOnlyWhenTimeIsAdvanced)
{
    std::vector<std::int64_t> steps;
    auto body = [](std::vector<std::int64_t> &steps, FakeClock &c) -> QCoro::Task<> {
        co_await delay(1000);
        steps.push_back(c.elapsedMs());
        co_await delay(2000);
        steps.push_back(c.elapsedMs());
    };
    auto task = body(steps, clock);
    EXPECT_TRUE(steps.empty());
    clock.advance(999);
    EXPECT_TRUE(steps.empty());
    clock.advance(1);
    EXPECT_EQ(steps, std::vector<std::int64_t>{1000});
    clock.advance(5000);
    EXPECT_EQ(steps, (std::vector<std::int64_t>{1000, 3000}));
    EXPECT_TRUE(task.isReady());
}

TEST_F(FakeClockTest, WallClockFollowsAdvanceAndSetNow)
{
    const QDateTime t0 = clock.now();
    clock.advance(61'000);
    EXPECT_EQ(t0.msecsTo(clock.now()), 61'000);
    const QDateTime later = t0.addDays(3);
    clock.setNow(later);
    EXPECT_EQ(clock.now(), later);
    EXPECT_EQ(clock.elapsedMs(), 61'000);  // monotonic time does not jump
}

TEST(SystemClockTest, RunsTimersOnTheEventLoopAndCancels)
{
    SystemClock clock;
    int fired = 0;
    auto cancelled = clock.schedule(0, [&]() { fired += 100; });
    clock.schedule(0, [&]() { ++fired; });
    clock.cancel(cancelled);
    ASSERT_TRUE(brivo::test::waitUntil([&]() { return fired != 0; }));
    brivo::test::pumpEvents();
    EXPECT_EQ(fired, 1);
}

TEST(SystemClockTest, DelaysBeyondTheRangeOfAnIntWaitTheirWholeLength)
{
    // 2^32 ms would wrap to 0 in 32 bits and fire at once; 3e9 ms would turn negative.
    SystemClock clock;
    bool early = false, soon = false;
    const auto far = clock.schedule(std::int64_t(1) << 32, [&]() { early = true; });
    const auto negative = clock.schedule(3'000'000'000LL, [&]() { early = true; });
    clock.schedule(20, [&]() { soon = true; });
    ASSERT_TRUE(brivo::test::waitUntil([&]() { return soon; }));
    brivo::test::pumpEvents();
    EXPECT_FALSE(early);
    EXPECT_TRUE(clock.isPending(far));
    EXPECT_TRUE(clock.isPending(negative));
    clock.cancel(far);
    clock.cancel(negative);
}

// A long-lived timer (a singleton's) started on a test's clock that is gone since: stopping or
// restarting it leaves the dead clock alone, and the destroyed clock is no longer installed.
TEST(ClockLifetimeTest, TimersForgetAClockDestroyedBeforeThem)
{
    Timer timer;
    {
        auto clock = std::make_unique<FakeClock>();
        Clock::setInstance(clock.get());
        timer.start(1000, []() {});
        EXPECT_TRUE(timer.isActive());
    }
    EXPECT_TRUE(Clock::instance().now().isValid());  // the system clock again
    EXPECT_FALSE(timer.isActive());
    timer.stop();
    bool fired = false;
    FakeClock next;
    Clock::setInstance(&next);
    timer.start(10, [&]() { fired = true; });
    next.advance(10);
    EXPECT_TRUE(fired);
    Clock::setInstance(nullptr);
}
