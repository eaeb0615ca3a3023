#pragma once

// One way for a screen to run its coroutines: started with launch(), guarded with ScreenGuard.
//
// launch() (core/erreurs/launch.h) runs a coroutine to its end without anyone awaiting it and
// owns its failure: the failure reaches the error reporter and the screen's error path (its
// onError, else an error toast over the screen), never the void.
//
// A member coroutine of a widget or controller may be suspended when its object is deleted
// (the user closed the screen). ScreenGuard wraps each co_await: when the object is gone by
// the time the awaited thing completes, the coroutine ends right there (it throws ScreenGone,
// which launch() absorbs) instead of running on into a dead object.
//
//     QCoro::Task<> ClientScreen::load() {
//         ScreenGuard guard(this);
//         const Client client = co_await guard(controller_->fetch(id_));  // ends if closed
//         title_->setText(client.name);                                   // alive here
//     }
//     // started from the screen:  brivo::launch(this, load());
//
// Rules: wrap every co_await of the coroutine; keep no scope guard that touches members
// (the unwinding runs after the object died); catch ScreenGone nowhere but in launch();
// never drop a task (`(void)task()` or a bare call): scripts/check_tasks refuses it.

#include "core/erreurs/launch.h"

#include <QObject>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include <concepts>
#include <optional>
#include <type_traits>
#include <utility>

namespace brivo {

namespace detail {

template <typename A>
concept HasAwaitMembers = requires(A a)
{
    a.await_ready();
    a.await_resume();
};

template <typename A>
concept HasCoAwaitMember = requires(A a)
{
    std::move(a).operator co_await();
};

template <typename A>
auto awaitResultType()
{
    if constexpr (HasAwaitMembers<A>)
        return std::type_identity<decltype(std::declval<A &>().await_resume())>{};
    else if constexpr (HasCoAwaitMember<A>)
        return std::type_identity<
            decltype(std::declval<A &>().operator co_await().await_resume())>{};
    else
        static_assert(HasAwaitMembers<A> || HasCoAwaitMember<A>, "not an awaitable");
}

template <typename A>
using AwaitResult = std::remove_cvref_t<typename decltype(awaitResultType<A>())::type>;

}  // namespace detail

// Wraps the awaits of a coroutine that belongs to owner (see the header comment).
template <typename Owner>
    requires std::derived_from<Owner, QObject>
class ScreenGuard final {
public:
    explicit ScreenGuard(Owner *owner) : owner_(owner) {}

    [[nodiscard]] bool alive() const { return !owner_.isNull(); }
    explicit operator bool() const { return alive(); }
    [[nodiscard]] Owner *get() const { return owner_.data(); }

    // co_await guard(awaitable): the awaitable's value or failure, or ScreenGone when the owner
    // was deleted meanwhile (also when it was deleted before the call).
    template <typename Awaitable>
    auto operator()(Awaitable awaitable) const -> QCoro::Task<detail::AwaitResult<Awaitable>>
    {
        return guarded(owner_, std::move(awaitable));
    }

private:
    // Parameters by value: the guard object itself may not outlive the wait.
    template <typename Awaitable>
    static auto guarded(QPointer<Owner> owner, Awaitable awaitable)
        -> QCoro::Task<detail::AwaitResult<Awaitable>>
    {
        // A failure that arrives after the owner died ends the coroutine as well: no handler of
        // the coroutine may run into the dead owner.
        using Result = detail::AwaitResult<Awaitable>;
        if constexpr (std::is_void_v<Result>) {
            try {
                co_await std::move(awaitable);
            } catch (...) {
                if (!owner)
                    throw ScreenGone{};
                throw;
            }
            if (!owner)
                throw ScreenGone{};
        } else {
            std::optional<Result> value;
            try {
                value.emplace(co_await std::move(awaitable));
            } catch (...) {
                if (!owner)
                    throw ScreenGone{};
                throw;
            }
            if (!owner)
                throw ScreenGone{};
            co_return std::move(*value);
        }
    }

    QPointer<Owner> owner_;
};

}  // namespace brivo
