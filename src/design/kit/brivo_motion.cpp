#include "design/kit/brivo_motion.h"

#include <QGraphicsOpacityEffect>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace brivo {

namespace {

// Spring of mass 1: a 0.35 s response with damping ratio 0.85.
constexpr double kSpringStiffness = 322.27279677026473;
constexpr double kSpringDamping = 30.518328634872276;
constexpr double kSpringSpanSeconds = 0.6;
constexpr double kFadeEnd = 0.6;

qreal springProgress(qreal t)
{
    if (t <= 0.0)
        return 0.0;
    if (t >= 1.0)
        return 1.0;
    const double omega0 = std::sqrt(kSpringStiffness);
    const double zeta = kSpringDamping / (2.0 * omega0);
    const double omegaD = omega0 * std::sqrt(1.0 - zeta * zeta);
    const double time = kSpringSpanSeconds * t;
    const double decay = std::exp(-zeta * omega0 * time);
    const double x =
        1.0 - decay * (std::cos(omegaD * time) + zeta * omega0 / omegaD * std::sin(omegaD * time));
    return std::clamp(x, 0.0, 1.05);
}

bool reducedFromEnvironment() { return qgetenv("BRIVO_REDUCED_MOTION") == "1"; }

}  // namespace

BrivoMotion::BrivoMotion() : reduced_(reducedFromEnvironment()) {}

BrivoMotion &BrivoMotion::instance()
{
    static BrivoMotion motion;
    return motion;
}

bool BrivoMotion::reduced() { return instance().reduced_; }

void BrivoMotion::setReduced(bool reduced)
{
    BrivoMotion &self = instance();
    if (self.reduced_ == reduced)
        return;
    self.reduced_ = reduced;
    emit self.reducedChanged(reduced);
}

int BrivoMotion::of(int durationMs) { return reduced() ? 0 : durationMs; }

int BrivoMotion::fondu(int durationMs) { return reduced() ? kReducedFadeMs : durationMs; }

QEasingCurve BrivoMotion::standardCurve()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.25, 0.9), QPointF(0.3, 1.0), QPointF(1.0, 1.0));
    return curve;
}

QEasingCurve BrivoMotion::springCurve()
{
    QEasingCurve curve;
    curve.setCustomType(&springProgress);
    return curve;
}

QEasingCurve BrivoMotion::fadeCurve()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.0, 0.0), QPointF(0.58, 1.0), QPointF(1.0, 1.0));
    return curve;
}

TransitionFrame transitionFrame(qreal t, bool forward, const TransitionStart &from,
                                const QRect &rest, bool reduced)
{
    t = std::clamp<qreal>(t, 0.0, 1.0);
    static const QEasingCurve fade = BrivoMotion::fadeCurve();
    static const QEasingCurve spring = BrivoMotion::springCurve();
    static const QEasingCurve standard = BrivoMotion::standardCurve();

    TransitionFrame frame;
    frame.opacity = fade.valueForProgress(std::min<qreal>(1.0, t / kFadeEnd));
    frame.geometry = rest;
    if (reduced)
        return frame;

    const qreal move = forward ? spring.valueForProgress(t) : standard.valueForProgress(t);
    if (from.zoom) {
        const qreal scale = *from.zoom + (1.0 - *from.zoom) * move;
        const QSizeF size = QSizeF(rest.size()) * scale;
        const QPointF centre = QRectF(rest).center();
        frame.geometry = QRectF(centre.x() - size.width() / 2.0, centre.y() - size.height() / 2.0,
                                size.width(), size.height())
                             .toRect();
    } else {
        const qreal remaining = 1.0 - move;
        const QPoint offset(qRound(from.depuis.x() * rest.width() * remaining),
                            qRound(from.depuis.y() * rest.height() * remaining));
        frame.geometry = rest.translated(offset);
    }
    return frame;
}

// ---- BrivoTransition -----------------------------------------------------------------------

BrivoTransition::BrivoTransition(QWidget *target, int durationMs, TransitionStart from,
                                 QObject *parent)
    : QObject(parent),
      target_(target),
      from_(from),
      rest_(target ? target->geometry() : QRect()),
      durationMs_(std::max(0, durationMs))
{
    animation_.setStartValue(0.0);
    animation_.setEndValue(1.0);
    animation_.setDuration(std::max(1, durationMs_));
    connect(&animation_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { applyProgress(value.toReal()); });
    connect(&animation_, &QAbstractAnimation::finished, this, [this]() { complete(); });
}

void brivoFondu(QGraphicsOpacityEffect *effect, qreal opacity)
{
    if (!effect)
        return;
    effect->setOpacity(opacity);
    effect->setEnabled(opacity < 1.0);
}

BrivoTransition::~BrivoTransition()
{
    animation_.disconnect(this);
    animation_.stop();
}

void BrivoTransition::setRestGeometry(const QRect &rest)
{
    rest_ = rest;
    if (running_)
        applyProgress(animation_.currentValue().toReal());
}

void BrivoTransition::enter() { start(true); }
void BrivoTransition::exit() { start(false); }

bool BrivoTransition::isRunning() const { return running_; }

void BrivoTransition::start(bool forward)
{
    finish();
    forward_ = forward;
    reduced_ = BrivoMotion::reduced();
    running_ = true;
    if (target_ && !target_->graphicsEffect()) {
        effect_ = new QGraphicsOpacityEffect(target_);
        target_->setGraphicsEffect(effect_);
    }
    applyProgress(forward ? 0.0 : 1.0);
    if (durationMs_ == 0) {
        complete();
        return;
    }
    animation_.setDirection(forward ? QAbstractAnimation::Forward : QAbstractAnimation::Backward);
    animation_.start();
}

void BrivoTransition::finish()
{
    if (!running_)
        return;
    animation_.stop();
    complete();
}

void BrivoTransition::complete()
{
    if (!running_)
        return;
    running_ = false;
    applyProgress(forward_ ? 1.0 : 0.0);
    // At rest the widget needs no effect (it costs an offscreen pass per paint); a widget that
    // left keeps it so it stays invisible until its owner disposes of it.
    if (forward_ && target_ && effect_ && target_->graphicsEffect() == effect_)
        target_->setGraphicsEffect(nullptr);
    emit done();
}

void BrivoTransition::applyProgress(qreal t)
{
    if (!target_)
        return;
    const TransitionFrame frame = transitionFrame(t, forward_, from_, rest_, reduced_);
    target_->setGeometry(frame.geometry);
    if (effect_)
        brivoFondu(effect_, frame.opacity);
    emit frameApplied(frame.opacity);
}

}  // namespace brivo
