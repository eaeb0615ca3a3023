#include "design/components/brivo_pressable.h"

#include "design/kit/brivo_haptique.h"
#include "design/kit/brivo_motion.h"
#include "design/theme/brivo_theme.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace brivo {

namespace {
constexpr int kScaleMs = 120;
}

BrivoPressable::BrivoPressable(QWidget *child, Options options, QWidget *parent)
    : QWidget(parent), child_(child), options_(std::move(options))
{
    if (child_)
        child_->setParent(this);
    scale_.setEasingCurve(BrivoMotion::standardCurve());
    scale_.setStartValue(1.0);
    scale_.setEndValue(1.0);
    connect(&scale_, &QVariantAnimation::valueChanged, this, [this]() { placeChild(); });
    connect(&BrivoTheme::instance(), &BrivoTheme::changed, this, [this]() { update(); });
    setAttribute(Qt::WA_Hover);
    apply();
}

void BrivoPressable::setOnTap(std::function<void()> onTap)
{
    options_.onTap = std::move(onTap);
    apply();
}

void BrivoPressable::apply()
{
    // Only a tappable surface joins the keyboard focus order.
    setFocusPolicy(options_.onTap ? Qt::StrongFocus : Qt::NoFocus);
    setAccessibleName(options_.label);
    setCursor(enabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (!enabled())
        set(false);
}

double BrivoPressable::echelle() const
{
    if (scale_.state() == QAbstractAnimation::Running)
        return scale_.currentValue().toDouble();
    return pressed_ ? echellePressee(options_.pressedScale) : 1.0;
}

void BrivoPressable::set(bool pressed)
{
    if (pressed == pressed_)
        return;
    const double from = echelle();
    pressed_ = pressed;
    scale_.stop();
    const double to = pressed ? echellePressee(options_.pressedScale) : 1.0;
    const int ms = BrivoMotion::of(kScaleMs);
    if (ms > 0 && std::abs(from - to) > 1e-9) {
        scale_.setStartValue(from);
        scale_.setEndValue(to);
        scale_.setDuration(ms);
        scale_.start();
    }
    placeChild();
    emit pressedChanged(pressed_);
}

void BrivoPressable::placeChild()
{
    if (!child_)
        return;
    const double s = echelle();
    const QRectF r = rect();
    const double w = r.width() * s, h = r.height() * s;
    const QRectF scaled(r.center().x() - w / 2, r.center().y() - h / 2, w, h);
    child_->setGeometry(scaled.toRect());
    update();
}

void BrivoPressable::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeChild();
}

QSize BrivoPressable::sizeHint() const { return child_ ? child_->sizeHint() : QSize(); }

QSize BrivoPressable::minimumSizeHint() const
{
    return child_ ? child_->minimumSizeHint() : QSize();
}

bool BrivoPressable::hasHeightForWidth() const { return child_ && child_->hasHeightForWidth(); }

int BrivoPressable::heightForWidth(int width) const
{
    return child_ ? child_->heightForWidth(width) : -1;
}

void BrivoPressable::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        // The secondary click answers like a long press, without the cue.
        if (options_.onLongPress) {
            const auto fn = options_.onLongPress;
            fn();
            event->accept();
            return;
        }
        event->ignore();
        return;
    }
    if (event->button() != Qt::LeftButton || !enabled()) {
        event->ignore();
        return;
    }
    longFired_ = false;
    set(true);
    if (options_.onLongPress) {
        QPointer<BrivoPressable> self(this);
        longPress_.start(kLongPressMs, [self]() {
            if (!self || !self->pressed_)
                return;
            self->longFired_ = true;
            self->set(false);
            BrivoHaptique::appuiLong();
            const auto fn = self->options_.onLongPress;
            fn();
        });
    }
    event->accept();
}

void BrivoPressable::mouseMoveEvent(QMouseEvent *event)
{
    // Dragging off the surface cancels the press.
    if (pressed_ && !rect().contains(event->position().toPoint())) {
        longPress_.stop();
        set(false);
    }
}

void BrivoPressable::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    longPress_.stop();
    const bool tap = pressed_ && !longFired_ && rect().contains(event->position().toPoint());
    set(false);
    if (tap && options_.onTap) {
        const auto fn = options_.onTap;
        fn();
    }
}

void BrivoPressable::keyPressEvent(QKeyEvent *event)
{
    const int k = event->key();
    if (options_.onTap && (k == Qt::Key_Space || k == Qt::Key_Return || k == Qt::Key_Enter)) {
        const auto fn = options_.onTap;
        fn();
        return;
    }
    QWidget::keyPressEvent(event);
}

void BrivoPressable::focusInEvent(QFocusEvent *event)
{
    // The ring follows keyboard navigation only.
    const Qt::FocusReason r = event->reason();
    ring_ = r == Qt::TabFocusReason || r == Qt::BacktabFocusReason || r == Qt::ShortcutFocusReason;
    update();
    QWidget::focusInEvent(event);
}

void BrivoPressable::focusOutEvent(QFocusEvent *event)
{
    ring_ = false;
    update();
    QWidget::focusOutEvent(event);
}

void BrivoPressable::paintEvent(QPaintEvent *)
{
    if (!ring_)
        return;
    const BrivoTokens t = BrivoTokens::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(QColor(t.brand.withAlpha(0.7 * t.brand.a)), 2.0);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), options_.radius, options_.radius);
}

BrivoSurvol::BrivoSurvol(QWidget *target, std::function<void(bool)> onChange)
    : QObject(target), onChange_(std::move(onChange))
{
    target->setAttribute(Qt::WA_Hover);
    target->setMouseTracking(true);
    target->installEventFilter(this);
}

bool BrivoSurvol::eventFilter(QObject *, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::Enter || type == QEvent::HoverEnter || type == QEvent::Leave
        || type == QEvent::HoverLeave) {
        const bool over = type == QEvent::Enter || type == QEvent::HoverEnter;
        if (over != survole_) {
            survole_ = over;
            if (onChange_)
                onChange_(survole_);
        }
    }
    return false;
}

}  // namespace brivo
