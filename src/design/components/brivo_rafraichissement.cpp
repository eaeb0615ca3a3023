#include "design/components/brivo_rafraichissement.h"

#include "design/components/brivo_spinner.h"
#include "design/kit/brivo_horloge.h"
#include "design/kit/screen_task.h"
#include "design/theme/brivo_theme.h"

#include <QAbstractScrollArea>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace brivo {

namespace {

constexpr int kTourMs = 1000;

// The round indicator: a progress arc while pulled, spinning spokes while refreshing.
class Indicateur final : public QWidget {
public:
    std::function<double()> progress;
    std::function<bool()> running;
    std::function<double()> phase;

protected:
    void paintEvent(QPaintEvent *) override
    {
        const BrivoTokens t = BrivoTokens::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF disk = QRectF(rect()).adjusted(3, 3, -3, -3);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(t.scrim.withAlpha(0.12)));
        p.drawEllipse(disk.translated(0, 1));
        p.setBrush(QColor(t.surface));
        p.setPen(QPen(QColor(t.line2), 1));
        p.drawEllipse(disk);
        const QRectF inner = disk.adjusted(8, 8, -8, -8);
        if (running()) {
            BrivoSpinner::paintIndeterminate(p, inner, t.brandText, phase());
            return;
        }
        const double f = std::clamp(progress(), 0.0, 1.0);
        QPen arc(QColor(t.brandText.withAlpha(0.35 + 0.65 * f)), 2.5, Qt::SolidLine, Qt::RoundCap);
        p.setPen(arc);
        p.setBrush(Qt::NoBrush);
        p.drawArc(inner, 90 * 16, -int(360 * 16 * f * 0.85));
    }
};

}  // namespace

QCoro::Task<void> BrivoRappelActualiser::appeler(std::shared_ptr<Fn> fn)
{
    QCoro::Task<void> task = (*fn)();
    co_await std::move(task);
}

BrivoRafraichissement::BrivoRafraichissement(QWidget *body, BrivoRappelActualiser onRefresh,
                                             double edgeOffset, double displacement,
                                             QWidget *parent)
    : QWidget(parent),
      body_(body),
      onRefresh_(std::move(onRefresh)),
      edgeOffset_(edgeOffset),
      displacement_(std::max(1.0, displacement))
{
    body_->setParent(this);
    area_ = qobject_cast<QAbstractScrollArea *>(body_);
    if (!area_)
        area_ = body_->findChild<QAbstractScrollArea *>();
    // Wheel events reach the viewport of a scroll area, or the body itself.
    QWidget *watched = area_ ? area_->viewport() : body_;
    watched->installEventFilter(this);

    auto *ind = new Indicateur;
    ind->setParent(this);
    ind->progress = [this]() { return tirage(); };
    ind->running = [this]() { return running_; };
    spin_ = new BrivoHorloge(
        kTourMs, [ind]() { ind->update(); }, this);
    ind->phase = [this]() { return spin_->value(); };
    ind->setAttribute(Qt::WA_TransparentForMouseEvents);
    ind->resize(kDisque, kDisque);
    ind->hide();
    indicator_ = ind;
}

BrivoRafraichissement::~BrivoRafraichissement() = default;

void BrivoRafraichissement::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    body_->setGeometry(rect());
    placer();
}

void BrivoRafraichissement::placer()
{
    // Hidden above the edge at rest; its top reaches the displacement when fully pulled.
    const double p = running_ ? 1.0 : std::clamp(tirage(), 0.0, 1.0);
    const double top = edgeOffset_ - kDisque + (displacement_ + kDisque) * p;
    indicator_->move(int(std::lround((width() - kDisque) / 2.0)), int(std::lround(top)));
    indicator_->setVisible(running_ || pull_ > 0);
    indicator_->raise();
    indicator_->update();
}

void BrivoRafraichissement::setPull(double pull)
{
    pull_ = std::clamp(pull, 0.0, displacement_ * 1.5);
    placer();
}

void BrivoRafraichissement::relacher()
{
    release_.stop();
    const bool atteint = pull_ >= displacement_;
    setPull(0);
    if (atteint)
        declencher();
}

bool BrivoRafraichissement::eventFilter(QObject *, QEvent *event)
{
    if (event->type() != QEvent::Wheel || !onRefresh_ || running_)
        return false;
    auto *wheel = static_cast<QWheelEvent *>(event);
    const QScrollBar *bar = area_ ? area_->verticalScrollBar() : nullptr;
    const bool atTop = !bar || bar->value() <= bar->minimum();
    // Trackpads give pixels; a wheel notch (120) counts as 60 points.
    const double dy =
        !wheel->pixelDelta().isNull() ? wheel->pixelDelta().y() : wheel->angleDelta().y() / 2.0;
    if (wheel->phase() == Qt::ScrollEnd) {
        if (pull_ > 0) {
            relacher();
            return true;
        }
        return false;
    }
    if (!atTop || (pull_ <= 0 && dy <= 0)
        || std::abs(wheel->angleDelta().x()) > std::abs(wheel->angleDelta().y()))
        return false;
    setPull(pull_ + dy);
    QPointer<BrivoRafraichissement> self(this);
    if (wheel->phase() == Qt::NoScrollPhase && pull_ >= displacement_) {
        // A mouse wheel has no gesture end: reaching the displacement is enough.
        relacher();
    } else if (pull_ > 0) {
        release_.start(kRelacheMs, [self]() {
            if (self)
                self->relacher();
        });
    }
    return true;
}

void BrivoRafraichissement::declencher()
{
    if (running_ || !onRefresh_)
        return;
    launch(this, executer());
}

QCoro::Task<void> BrivoRafraichissement::executer()
{
    ScreenGuard guard(this);
    running_ = true;
    pull_ = 0;
    spin_->start();
    placer();
    const BrivoRappelActualiser refresh = onRefresh_;
    try {
        co_await guard(refresh());
    } catch (const std::exception &) {
        // The screen reports its own failures; the indicator still goes away.
    }
    running_ = false;
    spin_->stop();
    placer();
}

}  // namespace brivo
