#pragma once

#include <QDateTime>
#include <coroutine>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

namespace brivo {

// The one source of time of the application. Every delay, debounce, back-off and time-out
// goes through it so that tests can replace it with FakeClock and advance time instantly.
class Clock {
public:
    using TimerId = std::uint64_t;

    Clock();
    virtual ~Clock();
    Clock(const Clock &) = delete;
    Clock &operator=(const Clock &) = delete;
    // False once the clock is destroyed (a test's clock), so that timers started on it and
    // outliving it forget it instead of reaching into it.
    [[nodiscard]] static bool vivante(const Clock *clock);

    // Wall-clock time (what the user sees, what tokens expire against).
    [[nodiscard]] virtual QDateTime now() const = 0;
    // Milliseconds on a monotonic scale, for measuring elapsed time.
    [[nodiscard]] virtual std::int64_t elapsedMs() const = 0;

    // Runs fn once after delayMs, or every periodMs when periodMs > 0 (first after delayMs).
    // Callbacks run on the thread that owns the clock (the UI thread).
    virtual TimerId schedule(std::int64_t delayMs, std::function<void()> fn,
                             std::int64_t periodMs = 0) = 0;
    // Cancels a pending timer; unknown or fired ids are ignored.
    virtual void cancel(TimerId id) = 0;
    [[nodiscard]] virtual bool isPending(TimerId id) const = 0;

    // The process-wide clock: the system clock unless a test installed another one.
    static Clock &instance();
    // Installs a clock (not owned); nullptr restores the system clock.
    static void setInstance(Clock *clock);
};

// The real clock, backed by QTimer.
class SystemClock final : public Clock {
public:
    SystemClock();
    ~SystemClock() override;

    QDateTime now() const override;
    std::int64_t elapsedMs() const override;
    TimerId schedule(std::int64_t delayMs, std::function<void()> fn,
                     std::int64_t periodMs = 0) override;
    void cancel(TimerId id) override;
    bool isPending(TimerId id) const override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// A clock for tests: time stands still until advance() moves it, firing every due timer in
// order of due time (then of scheduling) with now() set to the timer's due time.
class FakeClock final : public Clock {
public:
    explicit FakeClock(QDateTime start = QDateTime(QDate(2026, 1, 15), QTime(9, 0), Qt::UTC));

    QDateTime now() const override;
    std::int64_t elapsedMs() const override;
    TimerId schedule(std::int64_t delayMs, std::function<void()> fn,
                     std::int64_t periodMs = 0) override;
    void cancel(TimerId id) override;
    bool isPending(TimerId id) const override;

    // Moves time forward by ms, firing due timers; timers scheduled by callbacks inside the
    // window fire too when they fall due before its end.
    void advance(std::int64_t ms);
    // Advances to the next pending timer and fires it (and any others due at that instant).
    // Returns false when no timer is pending.
    bool advanceToNext();
    // Jumps the wall clock without firing timers (a changed system time).
    void setNow(const QDateTime &t);
    [[nodiscard]] std::size_t pendingCount() const { return timers_.size(); }
    // Delay until the next pending timer, or -1 when none.
    [[nodiscard]] std::int64_t nextDelay() const;

private:
    struct Entry {
        std::function<void()> fn;
        std::int64_t periodMs;
    };
    // key: (due time, sequence)
    std::map<std::pair<std::int64_t, std::uint64_t>, TimerId> order_;
    std::map<TimerId, std::pair<std::pair<std::int64_t, std::uint64_t>, Entry>> timers_;
    QDateTime start_;
    std::int64_t offsetMs_ = 0;  // elapsed fake time
    std::int64_t wallShiftMs_ = 0;
    std::uint64_t seq_ = 0;
    TimerId nextId_ = 1;
    void fireDue(std::int64_t until);
};

// RAII handle over one timer of the clock: stopping or destroying it cancels the timer.
class Timer final {
public:
    Timer() = default;
    ~Timer() { stop(); }
    // Not movable: the scheduled callback refers to this handle.
    Timer(const Timer &) = delete;
    Timer &operator=(const Timer &) = delete;

    void start(std::int64_t delayMs, std::function<void()> fn);
    void startPeriodic(std::int64_t periodMs, std::function<void()> fn);
    void stop();
    [[nodiscard]] bool isActive() const;

private:
    Clock::TimerId id_ = 0;
    Clock *clock_ = nullptr;
};

// Calls the latest function given to call() once the calls have paused for delayMs.
class Debouncer final {
public:
    explicit Debouncer(std::int64_t delayMs) : delayMs_(delayMs) {}
    void call(std::function<void()> fn);
    void cancel() { timer_.stop(); }
    // Runs the pending call at once, if any.
    void flush();
    [[nodiscard]] bool isPending() const { return timer_.isActive(); }

private:
    std::int64_t delayMs_;
    Timer timer_;
    std::function<void()> pending_;
};

// co_await brivo::delay(ms): resumes the coroutine after ms on the application clock.
// A coroutine that belongs to a widget must check its QPointer after the wait.
class DelayAwaiter {
public:
    DelayAwaiter(std::int64_t ms) : ms_(ms) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h);
    void await_resume() const noexcept {}

private:
    std::int64_t ms_;
};

inline DelayAwaiter delay(std::int64_t ms) { return DelayAwaiter(ms); }

}  // namespace brivo
