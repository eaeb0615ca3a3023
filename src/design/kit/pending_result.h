#pragma once

#include <QCoreApplication>
#include <QVariant>

#include <coroutine>
#include <memory>
#include <utility>
#include <vector>

namespace brivo {

// A value that arrives later and can be awaited (the result of a pushed route or a sheet).
// Completing it resumes the waiting coroutine from the event loop, never from inside the caller of
// complete(), so the code that closed a route finishes before the awaiting screen continues.
class PendingResult final {
public:
    [[nodiscard]] static std::shared_ptr<PendingResult> create()
    {
        return std::make_shared<PendingResult>();
    }

    // The first completion wins; later ones are ignored.
    void complete(QVariant value = {})
    {
        if (done_)
            return;
        done_ = true;
        value_ = std::move(value);
        for (const std::coroutine_handle<> waiter : std::exchange(waiters_, {})) {
            if (QCoreApplication *app = QCoreApplication::instance())
                QMetaObject::invokeMethod(
                    app, [waiter]() { waiter.resume(); }, Qt::QueuedConnection);
            else
                waiter.resume();
        }
    }
    [[nodiscard]] bool isDone() const { return done_; }

    // co_await PendingResult::wait(result). The awaiter shares the state, so the value reaches
    // the waiting coroutine even when the compiler copies the awaiter.
    struct Awaiter {
        std::shared_ptr<PendingResult> state;
        bool await_ready() const noexcept { return state->done_; }
        void await_suspend(std::coroutine_handle<> h) { state->waiters_.push_back(h); }
        QVariant await_resume() const { return state->value_; }
    };
    [[nodiscard]] static Awaiter wait(std::shared_ptr<PendingResult> state)
    {
        return Awaiter{std::move(state)};
    }

private:
    bool done_ = false;
    QVariant value_;
    std::vector<std::coroutine_handle<>> waiters_;
};

}  // namespace brivo
