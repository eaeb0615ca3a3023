#pragma once

// A result that several coroutines wait for while one of them produces it (single flight).
// Waiters are resumed from the event loop, never inside complete().

#include <QCoreApplication>
#include <QMetaObject>

#include <coroutine>
#include <memory>
#include <optional>
#include <vector>

namespace brivo {

template <typename T>
class SharedPending final : public std::enable_shared_from_this<SharedPending<T>> {
public:
    static std::shared_ptr<SharedPending> create()
    {
        return std::shared_ptr<SharedPending>(new SharedPending());
    }

    void complete(T value)
    {
        if (value_)
            return;
        value_.emplace(std::move(value));
        auto waiters = std::move(waiters_);
        waiters_.clear();
        for (std::coroutine_handle<> h : waiters)
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [h]() { h.resume(); }, Qt::QueuedConnection);
    }
    [[nodiscard]] bool done() const { return value_.has_value(); }

    struct Awaiter {
        std::shared_ptr<SharedPending> pending;
        bool await_ready() const noexcept { return pending->done(); }
        void await_suspend(std::coroutine_handle<> h) { pending->waiters_.push_back(h); }
        T await_resume() const { return *pending->value_; }
    };
    // co_await pending->wait()
    Awaiter wait() { return Awaiter{this->shared_from_this()}; }

private:
    SharedPending() = default;
    std::optional<T> value_;
    std::vector<std::coroutine_handle<>> waiters_;
};

}  // namespace brivo
