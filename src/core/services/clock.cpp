#include "core/services/clock.h"

#include <QElapsedTimer>
#include <QSet>
#include <QTimer>

#include <algorithm>
#include <limits>

#include <unordered_map>

namespace brivo {

namespace {
Clock *g_installed = nullptr;

QSet<const Clock *> &vivantes()
{
    static QSet<const Clock *> set;
    return set;
}
}  // namespace

Clock::Clock() { vivantes().insert(this); }

Clock::~Clock()
{
    vivantes().remove(this);
    if (g_installed == this)
        g_installed = nullptr;
}

bool Clock::vivante(const Clock *clock) { return clock && vivantes().contains(clock); }

Clock &Clock::instance()
{
    if (g_installed)
        return *g_installed;
    static SystemClock system;
    return system;
}

void Clock::setInstance(Clock *clock) { g_installed = clock; }

// ---- SystemClock --------------------------------------------------------------------------

struct SystemClock::Impl {
    QElapsedTimer elapsed;
    std::unordered_map<TimerId, std::unique_ptr<QTimer>> timers;
    TimerId nextId = 1;

    // QTimer counts in int milliseconds: a longer wait is made of several shots.
    static void arm(QTimer *timer, std::int64_t remainingMs)
    {
        const std::int64_t shot =
            std::clamp<std::int64_t>(remainingMs, 0, std::numeric_limits<int>::max());
        timer->start(int(shot));
    }
};

SystemClock::SystemClock() : d(std::make_unique<Impl>()) { d->elapsed.start(); }
SystemClock::~SystemClock() = default;

QDateTime SystemClock::now() const { return QDateTime::currentDateTime(); }
std::int64_t SystemClock::elapsedMs() const { return d->elapsed.elapsed(); }

Clock::TimerId SystemClock::schedule(std::int64_t delayMs, std::function<void()> fn,
                                     std::int64_t periodMs)
{
    const TimerId id = d->nextId++;
    auto timer = std::make_unique<QTimer>();
    timer->setTimerType(Qt::PreciseTimer);
    timer->setSingleShot(true);
    QTimer *raw = timer.get();
    // Due time on the monotonic scale, in 64 bits whatever the delay.
    auto due = std::make_shared<std::int64_t>(elapsedMs() + std::max<std::int64_t>(0, delayMs));
    QObject::connect(
        raw, &QTimer::timeout, raw, [this, id, raw, due, periodMs, fn = std::move(fn)]() {
            const std::int64_t now = elapsedMs();
            if (now < *due) {  // one shot of a long wait
                Impl::arm(raw, *due - now);
                return;
            }
            if (periodMs > 0) {
                *due += periodMs * std::max<std::int64_t>(1, (now - *due) / periodMs + 1);
                Impl::arm(raw, *due - now);
                fn();
                return;
            }
            // Keep the callable alive while it runs even if it cancels its own timer.
            auto self = std::move(d->timers[id]);
            d->timers.erase(id);
            fn();
            self.release()->deleteLater();
        });
    Impl::arm(raw, *due - elapsedMs());
    d->timers.emplace(id, std::move(timer));
    return id;
}

void SystemClock::cancel(TimerId id)
{
    auto it = d->timers.find(id);
    if (it == d->timers.end())
        return;
    it->second->stop();
    it->second.release()->deleteLater();
    d->timers.erase(it);
}

bool SystemClock::isPending(TimerId id) const { return d->timers.count(id) != 0; }

// ---- FakeClock ----------------------------------------------------------------------------

FakeClock::FakeClock(QDateTime start) : start_(std::move(start)) {}

QDateTime FakeClock::now() const { return start_.addMSecs(offsetMs_ + wallShiftMs_); }
std::int64_t FakeClock::elapsedMs() const { return offsetMs_; }

Clock::TimerId FakeClock::schedule(std::int64_t delayMs, std::function<void()> fn,
                                   std::int64_t periodMs)
{
    const TimerId id = nextId_++;
    const auto key = std::make_pair(offsetMs_ + std::max<std::int64_t>(0, delayMs), seq_++);
    order_.emplace(key, id);
    timers_.emplace(id, std::make_pair(key, Entry{std::move(fn), periodMs}));
    return id;
}

void FakeClock::cancel(TimerId id)
{
    auto it = timers_.find(id);
    if (it == timers_.end())
        return;
    order_.erase(it->second.first);
    timers_.erase(it);
}

bool FakeClock::isPending(TimerId id) const { return timers_.count(id) != 0; }

void FakeClock::fireDue(std::int64_t until)
{
    while (!order_.empty() && order_.begin()->first.first <= until) {
        const auto [key, id] = *order_.begin();
        order_.erase(order_.begin());
        auto node = timers_.find(id);
        Entry entry = std::move(node->second.second);
        timers_.erase(node);
        offsetMs_ = std::max(offsetMs_, key.first);
        if (entry.periodMs > 0) {
            // Re-arm under the same id before running, so the callback may cancel it.
            const auto next = std::make_pair(key.first + entry.periodMs, seq_++);
            order_.emplace(next, id);
            auto fn = entry.fn;
            timers_.emplace(id, std::make_pair(next, std::move(entry)));
            fn();
        } else {
            entry.fn();
        }
    }
}

void FakeClock::advance(std::int64_t ms)
{
    const std::int64_t until = offsetMs_ + std::max<std::int64_t>(0, ms);
    fireDue(until);
    offsetMs_ = until;
}

bool FakeClock::advanceToNext()
{
    if (order_.empty())
        return false;
    fireDue(order_.begin()->first.first);
    return true;
}

void FakeClock::setNow(const QDateTime &t) { wallShiftMs_ = start_.msecsTo(t) - offsetMs_; }

std::int64_t FakeClock::nextDelay() const
{
    return order_.empty() ? -1 : order_.begin()->first.first - offsetMs_;
}

// ---- Timer, Debouncer, delay ---------------------------------------------------------------

void Timer::start(std::int64_t delayMs, std::function<void()> fn)
{
    stop();
    clock_ = &Clock::instance();
    // The id is cleared before the callback runs, so the callback may restart this timer.
    id_ = clock_->schedule(delayMs, [this, fn = std::move(fn)]() {
        id_ = 0;
        fn();
    });
}

void Timer::startPeriodic(std::int64_t periodMs, std::function<void()> fn)
{
    stop();
    clock_ = &Clock::instance();
    id_ = clock_->schedule(periodMs, std::move(fn), periodMs);
}

void Timer::stop()
{
    if (id_ && Clock::vivante(clock_))
        clock_->cancel(id_);
    id_ = 0;
}

bool Timer::isActive() const { return id_ && Clock::vivante(clock_) && clock_->isPending(id_); }

void Debouncer::call(std::function<void()> fn)
{
    pending_ = std::move(fn);
    timer_.start(delayMs_, [this]() {
        auto fn = std::move(pending_);
        pending_ = nullptr;
        if (fn)
            fn();
    });
}

void Debouncer::flush()
{
    if (!timer_.isActive())
        return;
    timer_.stop();
    auto fn = std::move(pending_);
    pending_ = nullptr;
    if (fn)
        fn();
}

void DelayAwaiter::await_suspend(std::coroutine_handle<> h)
{
    Clock::instance().schedule(ms_, [h]() { h.resume(); });
}

}  // namespace brivo
