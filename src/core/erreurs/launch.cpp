#include "core/erreurs/launch.h"

#include "core/erreurs/rapporteur_erreurs.h"

#include <QLoggingCategory>
#include <QPointer>

#include <exception>

namespace brivo {

namespace {
Q_LOGGING_CATEGORY(lcLaunch, "brivo.launch")

LaunchErrorPresenter &presenter()
{
    static LaunchErrorPresenter p;
    return p;
}

// Parameters by value: nothing of the caller's frame is read after the first suspension.
QCoro::Task<> runLaunched(QPointer<QObject> owner, bool owned, QCoro::Task<> task,
                          TaskErrorHandler onError)
{
    std::exception_ptr failure;
    try {
        co_await std::move(task);
    } catch (const ScreenGone &) {
        // The owner went away while the coroutine waited: nothing left to do.
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return;
    const BrivoApiError error = BrivoApiError::from(failure);
    qCWarning(lcLaunch) << "launched coroutine failed:" << error.toString();
    RapporteurErreurs::instance().signalerException(failure);
    if (owned && !owner)
        co_return;  // nobody left to show it to
    if (onError)
        onError(error);
    else if (owner && presenter())
        presenter()(owner.data(), error);
}

}  // namespace

void setLaunchErrorPresenter(LaunchErrorPresenter p) { presenter() = std::move(p); }

namespace detail {

void launchTask(QObject *owner, QCoro::Task<> task, TaskErrorHandler onError)
{
    // The one place a task is let go: runLaunched owns every failure and frees itself at its end.
    runLaunched(QPointer<QObject>(owner), owner != nullptr, std::move(task), std::move(onError));
}

}  // namespace detail

}  // namespace brivo
