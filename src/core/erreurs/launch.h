#pragma once

// Starting a coroutine that nobody awaits without losing its failure. Screens use it through
// design/kit/screen_task.h, which adds the guard of their awaits (ScreenGuard).

#include "core/api/brivo_api_error.h"

#include <QObject>

#include <qcoro/qcorotask.h>

#include <functional>
#include <type_traits>
#include <utility>

namespace brivo {

// Thrown into a guarded coroutine whose owner was deleted while it waited. Deliberately not a
// std::exception, so that handlers of ordinary errors let it through; launch() absorbs it.
struct ScreenGone final {};

// What the owner does with a failure of one of its launched coroutines (its error state).
using TaskErrorHandler = std::function<void(const BrivoApiError &error)>;

namespace detail {
void launchTask(QObject *owner, QCoro::Task<> task, TaskErrorHandler onError);

template <typename T>
QCoro::Task<> withoutValue(QCoro::Task<T> task)
{
    co_await std::move(task);
}
}  // namespace detail

// Starts a coroutine that belongs to owner and runs it to its end (its value, if any, is
// dropped). A ScreenGone ending is quiet. Any other failure is reported to the error reporter,
// then, if owner is still alive, given to onError as a BrivoApiError, or without onError to
// the error presenter (the design system shows it in a toast over the owner or the nearest
// widget it belongs to). owner may
// be null for work of no screen: its failures are reported, and given to onError if any.
template <typename T>
void launch(QObject *owner, QCoro::Task<T> task, TaskErrorHandler onError = {})
{
    if constexpr (std::is_void_v<T>)
        detail::launchTask(owner, std::move(task), std::move(onError));
    else
        detail::launchTask(owner, detail::withoutValue(std::move(task)), std::move(onError));
}

// How a failure reaches an owner launched without onError; set once by the UI layer.
using LaunchErrorPresenter = std::function<void(QObject *owner, const BrivoApiError &error)>;
void setLaunchErrorPresenter(LaunchErrorPresenter presenter);

}  // namespace brivo
