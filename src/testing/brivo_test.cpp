#include "testing/brivo_test.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <algorithm>
#include <cmath>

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

QByteArray runNodePeer(const QString &script, const QByteArray &input, const QString &nodePath,
                       int timeoutMs)
{
    QTemporaryDir dir;
    QFile in(dir.filePath(QStringLiteral("in.json")));
    if (!in.open(QIODevice::WriteOnly) || in.write(input) != input.size()) {
        ADD_FAILURE() << "peer input not written";
        return {};
    }
    in.close();
    QProcess node;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("NODE_PATH"), nodePath);
    node.setProcessEnvironment(env);
    node.start(QStringLiteral("node"), {script, in.fileName()});
    if (!node.waitForFinished(timeoutMs) || node.exitStatus() != QProcess::NormalExit
        || node.exitCode() != 0) {
        ADD_FAILURE() << "node peer failed: " << node.readAllStandardError().toStdString();
        return {};
    }
    return node.readAllStandardOutput();
}

bool paintsColour(QWidget *widget, const QColor &colour, int tolerance)
{
    const QImage image = widget->grab().toImage();
    if (image.isNull())
        return false;
    // A pixel in colour laid over the background (the corner) at a coverage of 60 % or more.
    const QColor fond = image.pixelColor(0, 0);
    const double d[3] = {double(colour.red() - fond.red()), double(colour.green() - fond.green()),
                         double(colour.blue() - fond.blue())};
    const double n = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() == 0)
                continue;
            const double p[3] = {double(c.red() - fond.red()), double(c.green() - fond.green()),
                                 double(c.blue() - fond.blue())};
            const double dot = p[0] * d[0] + p[1] * d[1] + p[2] * d[2];
            const double a = n > 0 ? std::clamp(dot / n, 0.0, 1.0) : 1.0;
            if (a < 0.6)
                continue;
            double ecart = 0;
            for (int k = 0; k < 3; ++k)
                ecart += std::abs(p[k] - a * d[k]);
            if (ecart <= tolerance)
                return true;
        }
    return false;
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
