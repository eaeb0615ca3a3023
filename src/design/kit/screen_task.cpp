#include "design/kit/screen_task.h"

#include <QLoggingCategory>

#include <exception>

namespace brivo {

namespace {
Q_LOGGING_CATEGORY(lcScreenTask, "brivo.design.screen")
}

QCoro::Task<> launch(QCoro::Task<> task)
{
    try {
        co_await std::move(task);
    } catch (const ScreenGone &) {
        // The screen closed while the coroutine waited: nothing left to do.
    } catch (const std::exception &e) {
        qCWarning(lcScreenTask) << "screen coroutine failed:" << e.what();
    } catch (...) {
        qCWarning(lcScreenTask) << "screen coroutine failed with an unknown error";
    }
}

}  // namespace brivo
