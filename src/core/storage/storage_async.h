#pragma once

// Small coroutine tools of the storage layer.

#include <qcoro/qcorotask.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <coroutine>
#include <deque>
#include <exception>
#include <vector>

namespace brivo::storage_detail {

// Resumes the coroutine from the event loop (a posted call), as an answer arriving later.
struct YieldToEventLoop {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const
    {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [h]() { h.resume(); }, Qt::QueuedConnection);
    }
    void await_resume() const noexcept {}
};

// A mutex for coroutines on one thread: waiters are resumed in arrival order, each from the
// event loop.
class AsyncMutex final {
public:
    struct LockAwaiter {
        AsyncMutex &mutex;
        bool await_ready() noexcept
        {
            if (mutex.locked_)
                return false;
            mutex.locked_ = true;
            return true;
        }
        void await_suspend(std::coroutine_handle<> h) { mutex.waiters_.push_back(h); }
        void await_resume() const noexcept {}
    };

    // Unlocks on scope exit.
    class Guard final {
    public:
        explicit Guard(AsyncMutex &m) : m_(m) {}
        ~Guard() { m_.unlock(); }
        Guard(const Guard &) = delete;
        Guard &operator=(const Guard &) = delete;

    private:
        AsyncMutex &m_;
    };

    LockAwaiter lock() { return LockAwaiter{*this}; }

    void unlock()
    {
        if (waiters_.empty()) {
            locked_ = false;
            return;
        }
        // The lock passes straight to the next waiter.
        auto next = waiters_.front();
        waiters_.pop_front();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [next]() { next.resume(); }, Qt::QueuedConnection);
    }

private:
    bool locked_ = false;
    std::deque<std::coroutine_handle<>> waiters_;
};

// Awaits every task (all were started), then rethrows the first failure.
inline QCoro::Task<void> whenAll(std::vector<QCoro::Task<void>> tasks)
{
    std::exception_ptr first;
    for (auto &task : tasks) {
        try {
            co_await std::move(task);
        } catch (...) {
            if (!first)
                first = std::current_exception();
        }
    }
    if (first)
        std::rethrow_exception(first);
}

}  // namespace brivo::storage_detail
