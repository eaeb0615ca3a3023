#include "testing/brivo_test.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QtTest/QTest>

namespace brivo::test {

void runTask(QCoro::Task<void> task, int timeoutMs)
{
    auto asValue = [](QCoro::Task<void> t) -> QCoro::Task<bool> {
        co_await std::move(t);
        co_return true;
    };
    (void)runTask<bool>(asValue(std::move(task)), timeoutMs);
}

void pumpEvents(int rounds)
{
    for (int i = 0; i < rounds; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

void click(QWidget *widget, QPoint pos, Qt::MouseButton button)
{
    if (pos == QPoint(-1, -1))
        pos = widget->rect().center();
    QTest::mouseClick(widget, button, Qt::NoModifier, pos);
}

void pressKey(QWidget *widget, int key, Qt::KeyboardModifiers mods)
{
    QTest::keyClick(widget, Qt::Key(key), mods);
}

void typeText(QWidget *widget, const QString &text) { QTest::keyClicks(widget, text); }

QString buildDir()
{
    const QByteArray dir = qgetenv("BRIVO_BUILD_DIR");
    return dir.isEmpty() ? QStringLiteral(BRIVO_DEFAULT_BUILD_DIR) : QString::fromLocal8Bit(dir);
}

QString saveScreenshot(QWidget *widget, const QString &name)
{
    QDir dir(buildDir());
    dir.mkpath(QStringLiteral("screenshots"));
    const QString path = dir.filePath(QStringLiteral("screenshots/%1.png").arg(name));
    if (!widget->testAttribute(Qt::WA_WState_Polished))
        widget->ensurePolished();
    widget->grab().save(path);
    return path;
}

}  // namespace brivo::test
