#include "design/mac/brivo_mac_chrome.h"

#include "core/channels/method_channel.h"
#include "design/kit/brivo_plateforme.h"
#include "design/kit/navigator.h"
#include "design/kit/screen_task.h"

#include <QMouseEvent>
#include <QPointingDevice>
#include <QVBoxLayout>
#include <QWindow>

namespace brivo {

namespace {
QPointer<QWidget> &racine()
{
    static QPointer<QWidget> r;
    return r;
}
}  // namespace

QCoro::Task<void> MacChrome::doubleClicBarre()
{
    BinaryMessenger *messenger = BrivoPlateforme::messenger();
    if (!messenger)
        co_return;
    try {
        const MethodChannel channel(QStringLiteral("brivo/mac"), messenger);
        QCoro::Task<ChannelValue> call = channel.invokeMethod(QStringLiteral("doubleClicBarre"));
        co_await std::move(call);
    } catch (const std::exception &) {
        // The shell may have no handler, or the window may be gone: nothing to do.
    }
}

QWidget *MacChrome::routeDe(const QWidget *widget)
{
    const QWidget *child = widget;
    for (const QWidget *p = widget ? widget->parentWidget() : nullptr; p;
         child = p, p = p->parentWidget())
        if (qobject_cast<const Navigator *>(p))
            return const_cast<QWidget *>(child);
    return nullptr;
}

bool MacChrome::estRacineSidebar(const QWidget *widget)
{
    if (!racine())
        return false;
    return routeDe(widget) == racine().data();
}

void MacChrome::setRouteRacine(QWidget *route) { racine() = route; }

QWidget *MacChrome::routeRacine() { return racine(); }

MacSidebarEtat::MacSidebarEtat(QWidget *child, bool barreVisible, QWidget *parent)
    : QWidget(parent), visible_(barreVisible)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    if (child)
        column->addWidget(child);
}

void MacSidebarEtat::setBarreVisible(bool visible)
{
    if (visible == visible_)
        return;
    visible_ = visible;
    emit changed(visible_);
}

MacSidebarEtat *MacSidebarEtat::of(const QWidget *widget)
{
    for (const QWidget *p = widget ? widget->parentWidget() : nullptr; p; p = p->parentWidget())
        if (auto *m = qobject_cast<const MacSidebarEtat *>(p))
            return const_cast<MacSidebarEtat *>(m);
    return nullptr;
}

double MacSidebarEtat::retraitBarre(const QWidget *widget)
{
    const MacSidebarEtat *m = of(widget);
    if (!m)
        return 84;
    return m->barreVisible() ? 0 : 122;
}

ZoneBarreMac::ZoneBarreMac(QWidget *bar) : QObject(bar), bar_(bar)
{
    bar->installEventFilter(this);
}

bool ZoneBarreMac::appui(std::uint64_t timestampMs)
{
    if (dernier_ && timestampMs >= *dernier_
        && timestampMs - *dernier_ < std::uint64_t(kDoubleClicMs)) {
        dernier_.reset();
        ++doubleClics_;
        launch(this, MacChrome::doubleClicBarre());
        return true;
    }
    dernier_ = timestampMs;
    return false;
}

bool ZoneBarreMac::eventFilter(QObject *, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        const auto *m = static_cast<QMouseEvent *>(event);
        // Only the mouse, and only the primary button alone.
        if (m->pointingDevice() && m->pointingDevice()->type() != QInputDevice::DeviceType::Mouse)
            return false;
        if (m->buttons() != Qt::LeftButton)
            return false;
        pressed_ = true;
        pressAt_ = m->globalPosition().toPoint();
        appui(m->timestamp());
        return false;
    }
    case QEvent::MouseMove: {
        const auto *m = static_cast<QMouseEvent *>(event);
        if (pressed_ && (m->buttons() & Qt::LeftButton)
            && (m->globalPosition().toPoint() - pressAt_).manhattanLength() >= 4 && bar_) {
            pressed_ = false;
            if (QWindow *w = bar_->window()->windowHandle())
                w->startSystemMove();
        }
        return false;
    }
    case QEvent::MouseButtonRelease: pressed_ = false; return false;
    default: return false;
    }
}

}  // namespace brivo
