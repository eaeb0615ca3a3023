#include "design/components/brivo_toast.h"

#include "core/erreurs/launch.h"
#include "core/services/clock.h"
#include "design/components/brivo_button.h"
#include "design/components/brivo_glass.h"
#include "design/components/brivo_icon.h"
#include "design/components/brivo_text_label.h"
#include "design/kit/brivo_haptique.h"
#include "design/kit/brivo_motion.h"
#include "design/kit/overlay_host.h"
#include "design/theme/brivo_type.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace brivo {

namespace {

// A launched coroutine without an error handler of its own shows its failure in an error
// toast over its owner, or over the nearest widget its owner belongs to (a screen's controller).
[[maybe_unused]] const bool kToastForLaunchedFailures = []() {
    setLaunchErrorPresenter([](QObject *owner, const BrivoApiError &error) {
        for (QObject *o = owner; o; o = o->parent())
            if (auto *widget = qobject_cast<QWidget *>(o)) {
                BrivoToast::error(widget, error.display());
                return;
            }
    });
    return true;
}();

constexpr int kMaxWidth = 480;
constexpr int kEdge = 16;
constexpr int kBottom = 12;

BrivoColor inkOf(const BrivoTokens &t, BrivoTone tone)
{
    switch (tone) {
    case BrivoTone::Neutral: return t.surface;
    case BrivoTone::Primary: return t.onBrand;
    case BrivoTone::Success: return t.onSuccess;
    case BrivoTone::Warning: return t.onWarning;
    case BrivoTone::Danger: return t.onDanger;
    }
    return t.onBrand;
}

BrivoSymbole glyphOf(BrivoTone tone)
{
    switch (tone) {
    case BrivoTone::Success: return BrivoSymbole::Check;
    case BrivoTone::Warning:
    case BrivoTone::Danger: return BrivoSymbole::Exclamation;
    default: return BrivoSymbole::Info;
    }
}

// The tone's disc with its glyph.
class Pastille final : public QWidget {
public:
    explicit Pastille(BrivoTone tone) : tone_(tone) { setFixedSize(20, 20); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const BrivoTokens t = BrivoTokens::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(t.tone(tone_).accent.qcolor());
        p.drawEllipse(QRectF(rect()));
        BrivoIcon::paintSymbol(p, QRectF(4, 4, 12, 12), glyphOf(tone_), inkOf(t, tone_));
    }

private:
    BrivoTone tone_;
};

QString &annonce()
{
    static QString last;
    return last;
}

}  // namespace

QString BrivoToast::derniereAnnonce() { return annonce(); }

int BrivoToast::dureeEffective(std::optional<int> durationMs, bool hasAction)
{
    const int d = durationMs.value_or(hasAction ? kActionDurationMs : kDurationMs);
    return hasAction ? std::max(d, kActionDurationMs) : d;
}

BrivoToast *BrivoToast::show(QWidget *context, const QString &message, BrivoToastOptions options)
{
    const bool hasAction = options.action && !options.action->label.isEmpty();
    if (options.tone == BrivoTone::Success && !hasAction && !options.important) {
        BrivoHaptique::succes();
        annonce() = message;
        if (context) {
            // Spoken by the screen reader through the context's accessible alert.
            context->setAccessibleDescription(message);
            QAccessibleEvent announce(context, QAccessible::Alert);
            QAccessible::updateAccessibility(&announce);
        }
        return nullptr;
    }
    OverlayHost *host = OverlayHost::of(context);
    if (!host)
        return nullptr;
    switch (options.tone) {
    case BrivoTone::Warning: BrivoHaptique::alerte(); break;
    case BrivoTone::Success: BrivoHaptique::succes(); break;
    case BrivoTone::Danger: BrivoHaptique::echec(); break;
    default: break;
    }
    const int duration = dureeEffective(options.durationMs, hasAction);
    auto *toast = new BrivoToast(message, std::move(options), duration);
    OverlayOptions place;
    place.place = [](const QSize &size, const QWidget *entry) {
        // The card itself sits 12 from the bottom at 480 wide at most; its shadow lies outside.
        const auto *shown = static_cast<const BrivoToast *>(entry);
        const QMargins shadow = shown->ombre();
        const int cardWidth = std::min(kMaxWidth, size.width() - 2 * kEdge);
        const int width = cardWidth + shadow.left() + shadow.right();
        const int h = entry->heightForWidth(width);
        return QRect((size.width() - cardWidth) / 2 - shadow.left(),
                     size.height() - kBottom - h + shadow.bottom(), width, h);
    };
    // The host removes the toast already shown: one at a time.
    host->insert(toast, OverlayLayer::Toasts, place);
    toast->appear_.start();
    return toast;
}

BrivoToast *BrivoToast::success(QWidget *context, const QString &message, bool important)
{
    BrivoToastOptions o;
    o.tone = BrivoTone::Success;
    o.important = important;
    return show(context, message, o);
}

BrivoToast *BrivoToast::warning(QWidget *context, const QString &message)
{
    BrivoToastOptions o;
    o.tone = BrivoTone::Warning;
    return show(context, message, o);
}

BrivoToast *BrivoToast::error(QWidget *context, const QString &message)
{
    BrivoToastOptions o;
    o.tone = BrivoTone::Danger;
    return show(context, message, o);
}

BrivoToast::BrivoToast(QString message, BrivoToastOptions options, int durationMs)
    : message_(std::move(message)), options_(std::move(options)), durationMs_(durationMs)
{
    setAttribute(Qt::WA_TranslucentBackground);
    const BrivoTokens t = BrivoTheme::instance().tokens();
    auto *glass = new BrivoGlass(this);
    glass->setRadius(24);
    glass->setOmbre(true);
    card_ = glass;
    const QMargins shadow = glass->shadowMargins();
    ombre_ = shadow;
    auto *row = new QHBoxLayout(glass);
    row->setContentsMargins(shadow.left() + 14, shadow.top() + 11, shadow.right() + 14,
                            shadow.bottom() + 11);
    row->setSpacing(0);
    row->addWidget(new Pastille(options_.tone), 0, Qt::AlignVCenter);
    row->addSpacing(10);
    auto *text = new BrivoTextLabel(message_, BrivoType(t).body(std::nullopt, 0.9), 4);
    text->setAccessibleName(message_);
    row->addWidget(text, 1);
    if (options_.action && !options_.action->label.isEmpty()) {
        BrivoButton::State s{options_.action->label, BrivoButtonVariant::Ghost};
        s.ink = t.brandText;
        s.labelWeight = 700;
        s.labelFactor = 0.9;
        QPointer<BrivoToast> self(this);
        auto *action = new BrivoButton(s, [self]() {
            if (self)
                self->triggerAction();
        });
        action->setMinimumSize(44, 44);
        row->addWidget(action);
    }
    setAccessibleName(message_);

    // Slide up by 30 % of the height and fade in; only the fade under reduced motion.
    appear_.setStartValue(0.0);
    appear_.setEndValue(1.0);
    appear_.setDuration(std::max(1, BrivoMotion::fondu(kHideMs)));
    appear_.setEasingCurve(BrivoMotion::standardCurve());
    fade_ = new QGraphicsOpacityEffect(card_);
    fade_->setOpacity(0.0);
    card_->setGraphicsEffect(fade_);
    connect(&appear_, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        brivoFondu(fade_, v.toDouble());
        card_->setGeometry(cardRect());
    });
    QPointer<BrivoToast> self(this);
    timer_ = Clock::instance().schedule(durationMs_, [self]() {
        if (self)
            self->hide();
    });
}

QRect BrivoToast::cardRect() const
{
    const double v = appear_.currentValue().isValid() ? appear_.currentValue().toDouble() : 0.0;
    const double slide = BrivoMotion::reduced() ? 0.0 : (1.0 - v) * 0.3 * height();
    return rect().translated(int(std::lround(dragOffset_)), int(std::lround(slide)));
}

QSize BrivoToast::sizeHint() const { return {kMaxWidth, heightForWidth(kMaxWidth)}; }

int BrivoToast::heightForWidth(int width) const
{
    const int h = card_->heightForWidth(width);
    return h >= 0 ? h : card_->sizeHint().height();
}

void BrivoToast::resizeEvent(QResizeEvent *event)
{
    card_->setGeometry(cardRect());
    QWidget::resizeEvent(event);
}

void BrivoToast::hide()
{
    if (hiding_)
        return;
    hiding_ = true;
    Clock::instance().cancel(timer_);
    appear_.stop();
    appear_.setStartValue(appear_.currentValue());
    appear_.setEndValue(0.0);
    appear_.start();
    QPointer<BrivoToast> self(this);
    Clock::instance().schedule(kHideMs, [self]() {
        if (self)
            self->dismissNow();
    });
}

void BrivoToast::dismissNow()
{
    if (OverlayHost *host = OverlayHost::of(this); host && host->remove(this))
        return;
    deleteLater();
}

void BrivoToast::finishTransition()
{
    if (appear_.state() == QAbstractAnimation::Running)
        appear_.setCurrentTime(appear_.duration());
}

void BrivoToast::triggerAction()
{
    if (options_.action && options_.action->callback) {
        const std::function<void()> fn = options_.action->callback;
        fn();
    }
    hide();
}

void BrivoToast::mousePressEvent(QMouseEvent *event)
{
    dragging_ = true;
    dragStart_ = event->position().x();
    event->accept();
}

void BrivoToast::mouseMoveEvent(QMouseEvent *event)
{
    if (!dragging_)
        return;
    dragOffset_ = event->position().x() - dragStart_;
    card_->setGeometry(cardRect());
}

void BrivoToast::mouseReleaseEvent(QMouseEvent *event)
{
    dragging_ = false;
    // Swiped far enough sideways: gone at once.
    if (std::abs(dragOffset_) > width() / 3.0 && !hiding_) {
        hiding_ = true;
        Clock::instance().cancel(timer_);
        dismissNow();
    } else {
        dragOffset_ = 0;
        card_->setGeometry(cardRect());
    }
    event->accept();
}

}  // namespace brivo
