#pragma once

// Helpers shared by every test executable.

#include <QColor>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

#include <exception>
#include <optional>
#include <stdexcept>
#include <utility>

namespace brivo::test {

// Safety net only: a coroutine that has not finished after this long fails the test instead
// of hanging it. Tests never wait on it for their own timing.
inline constexpr int kTaskTimeoutMs = 30000;

struct TaskTimeout : std::runtime_error {
    TaskTimeout() : std::runtime_error("the coroutine did not finish in time") {}
};

// Runs the event loop until the task completes; returns its value or rethrows its exception.
template <typename T>
T runTask(QCoro::Task<T> task, int timeoutMs = kTaskTimeoutMs)
{
    QEventLoop loop;
    std::optional<T> value;
    std::exception_ptr error;
    bool done = false;
    auto wrapper = [](QCoro::Task<T> t, std::optional<T> &v, std::exception_ptr &e, bool &d,
                      QEventLoop &l) -> QCoro::Task<> {
        try {
            v.emplace(co_await std::move(t));
        } catch (...) {
            e = std::current_exception();
        }
        d = true;
        l.quit();
    };
    auto running = wrapper(std::move(task), value, error, done, loop);
    if (!done) {
        QTimer::singleShot(timeoutMs, &loop, [&loop]() { loop.exit(1); });
        loop.exec();
    }
    if (!done)
        throw TaskTimeout();
    if (error)
        std::rethrow_exception(error);
    return std::move(*value);
}

void runTask(QCoro::Task<void> task, int timeoutMs = kTaskTimeoutMs);

// Processes pending events (posted events, deferred deletes, after-frame callbacks) until
// nothing is left, a few rounds at most.
void pumpEvents(int rounds = 5);

// Runs the event loop until pred() holds; fails the test on the safety time-out.
template <typename Pred>
bool waitUntil(Pred pred, int timeoutMs = kTaskTimeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

// Input helpers (synthesised Qt events; the widget need not be visible).
void click(QWidget *widget, QPoint pos = QPoint(-1, -1), Qt::MouseButton button = Qt::LeftButton);
void pressKey(QWidget *widget, int key, Qt::KeyboardModifiers mods = Qt::NoModifier);
void typeText(QWidget *widget, const QString &text);

// Whether the widget's rendered pixels include the colour, or the colour laid over the
// background (the top-left pixel) at 60 % or more, as anti-aliased text is; the three channels
// within tolerance in sum.
[[nodiscard]] bool paintsColour(QWidget *widget, const QColor &colour, int tolerance = 8);

// Renders the widget and writes <build>/screenshots/<name>.png; returns the file path.
QString saveScreenshot(QWidget *widget, const QString &name);

// The build folder: BRIVO_BUILD_DIR when set, else the folder this tree was configured in.
QString buildDir();

// Runs a Node.js peer script with `input` in a file named as its one argument and the npm
// packages of `nodePath` (NODE_PATH); returns what it printed. A peer that fails or outlasts
// the time limit is a test failure, answered with an empty result.
QByteArray runNodePeer(const QString &script, const QByteArray &input, const QString &nodePath,
                       int timeoutMs = 60000);

}  // namespace brivo::test
