#include "runner/main_window.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>

namespace brivo::runner {

namespace {
const QString kCleCadre = QStringLiteral("DadidIDI.FenetrePrincipale");
}

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Brivo"));
    setMinimumSize(960, 620);
}

void MainWindow::restaurerCadre()
{
    QSettings settings;
    if (restoreGeometry(settings.value(kCleCadre).toByteArray()))
        return;
    QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1440, 900);
    const QSize size(std::min(area.width(), 1320), std::min(area.height(), 860));
    setGeometry(QRect(area.center() - QPoint(size.width() / 2, size.height() / 2), size));
}

void MainWindow::sauverCadre()
{
    if (isVisible())
        QSettings().setValue(kCleCadre, saveGeometry());
}

void MainWindow::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
    sauverCadre();
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    sauverCadre();
}

}  // namespace brivo::runner
