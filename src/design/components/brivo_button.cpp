#include "design/components/brivo_button.h"

#include "design/components/brivo_glass.h"
#include "design/components/brivo_spinner.h"
#include "design/components/brivo_text_label.h"
#include "design/kit/brivo_motion.h"
#include "design/theme/brivo_type.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

namespace brivo {

namespace {

constexpr int kHoverMs = 120;
constexpr double kPressedScale = 0.96;

}  // namespace

BrivoButtonColors BrivoButton::colors(const BrivoTokens &t, BrivoButtonVariant v)
{
    switch (v) {
    case BrivoButtonVariant::Primary: return {t.brand, t.onBrand, t.brand, true};
    case BrivoButtonVariant::Secondary: return {kTransparent, t.text, t.line2, false};
    case BrivoButtonVariant::Ghost: return {kTransparent, t.text2, kTransparent, false};
    case BrivoButtonVariant::Danger: return {t.danger, t.onDanger, t.danger, true};
    case BrivoButtonVariant::DangerGhost:
        return {kTransparent, t.danger, colorMix(t.danger, t.line, 35), false};
    case BrivoButtonVariant::Success: return {t.success, t.onSuccess, t.success, true};
    }
    return {t.brand, t.onBrand, t.brand, true};
}

BrivoButtonMetrics BrivoButton::metrics(BrivoButtonSize size)
{
    switch (size) {
    case BrivoButtonSize::Sm: return {22, 13, 0.8, 9};
    case BrivoButtonSize::Md: return {28, 15, 0.875, 12};
    case BrivoButtonSize::Lg: return {34, 17, 0.95, 16};
    }
    return {28, 15, 0.875, 12};
}

BrivoButton::BrivoButton(State state, std::function<void()> onPressed, QWidget *parent)
    : QWidget(parent), state_(std::move(state)), onPressed_(std::move(onPressed))
{
    setAttribute(Qt::WA_Hover);
    hover_.setStartValue(0.0);
    hover_.setEndValue(0.0);
    hover_.setEasingCurve(BrivoMotion::standardCurve());
    connect(&hover_, &QVariantAnimation::valueChanged, this, [this]() { update(); });
    spin_.setStartValue(0.0);
    spin_.setEndValue(1.0);
    spin_.setDuration(1000);
    spin_.setLoopCount(-1);
    connect(&spin_, &QVariantAnimation::valueChanged, this, [this]() { update(); });
    connect(&BrivoTheme::instance(), &BrivoTheme::changed, this, [this]() { update(); });
    apply();
}

void BrivoButton::setState(const State &state)
{
    if (state == state_)
        return;
    state_ = state;
    apply();
}

void BrivoButton::setOnPressed(std::function<void()> onPressed)
{
    onPressed_ = std::move(onPressed);
    apply();
}

void BrivoButton::apply()
{
    setFocusPolicy(isActive() ? Qt::StrongFocus : Qt::NoFocus);
    setCursor(isActive() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setToolTip(state_.tooltip);
    setAccessibleName(!state_.label.isEmpty() ? state_.label : state_.tooltip);
    setSizePolicy(state_.expand ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
    if (state_.loading && !BrivoMotion::reduced())
        spin_.start();
    else
        spin_.stop();
    updateGeometry();
    update();
}

QFont BrivoButton::labelFont() const
{
    const BrivoTokens t = BrivoTokens::of(this);
    return BrivoType(t)
        .body(std::nullopt, state_.labelFactor.value_or(metrics(state_.size).labelFactor),
              state_.labelWeight, 1.2)
        .font();
}

QSize BrivoButton::sizeHint() const
{
    const BrivoButtonMetrics m = metrics(state_.size);
    const int h = int(m.height);
    if (state_.label.isEmpty())
        return {h, h};
    const bool leading = state_.loading || !state_.brivoIcon.isEmpty() || state_.icon;
    const double text = QFontMetricsF(labelFont()).horizontalAdvance(state_.label);
    const double w = 2 * m.paddingH + text + (leading ? m.iconSize + 8 : 0);
    return {int(std::ceil(w)) + 1, h};
}

QSize BrivoButton::minimumSizeHint() const
{
    return state_.label.isEmpty() ? sizeHint() : QSize(int(metrics(state_.size).height) * 2, sizeHint().height());
}

void BrivoButton::paintEvent(QPaintEvent *)
{
    const BrivoTokens t = BrivoTokens::of(this);
    BrivoButtonColors c = colors(t, state_.variant);
    if (state_.ink)
        c.ink = *state_.ink;
    const BrivoButtonMetrics m = metrics(state_.size);
    const bool enabled = isActive();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(enabled || state_.loading ? 1.0 : 0.5);
    QRectF box = QRectF(rect());
    if (down_ && enabled) {
        const QPointF centre = box.center();
        p.translate(centre);
        p.scale(kPressedScale, kPressedScale);
        p.translate(-centre);
    }
    const double r = box.height() / 2;
    if (c.shadow && enabled)
        BrivoGlass::paintShadows(p, box, r, {t.base.shadow1});
    QPainterPath pill;
    pill.addRoundedRect(box, r, r);
    p.fillPath(pill, c.fill.qcolor());
    const double hw = t.hairline();
    p.setPen(QPen(c.border.qcolor(), hw));
    p.drawRoundedRect(box.adjusted(hw / 2, hw / 2, -hw / 2, -hw / 2), r - hw / 2, r - hw / 2);
    if (enabled) {
        const double hover = hover_.currentValue().toDouble();
        if (hover > 0)
            p.fillPath(pill, c.ink.withAlpha(0.08 * hover).qcolor());
    }
    if (hasFocus()) {
        const BrivoShadow ring = t.focusRing();
        p.setPen(QPen(ring.color.qcolor(), ring.spread));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(box.adjusted(1.5, 1.5, -1.5, -1.5), r, r);
    }

    // Content: leading item, 8 of gap, label; centred.
    const bool hasLabel = !state_.label.isEmpty();
    double itemSide = 0;
    if (state_.loading)
        itemSide = m.iconSize - 2;
    else if (!state_.brivoIcon.isEmpty() || state_.icon)
        itemSide = m.iconSize;
    const QFont font = labelFont();
    const QFontMetricsF fm(font);
    const double maxText = std::max(0.0, box.width() - 2 * m.paddingH - (itemSide > 0 ? itemSide + 8 : 0));
    const QString label = hasLabel ? fm.elidedText(state_.label, Qt::ElideRight, maxText) : QString();
    const double textW = hasLabel ? fm.horizontalAdvance(label) : 0;
    const double total = itemSide + (itemSide > 0 && hasLabel ? 8 : 0) + textW;
    double x = box.center().x() - total / 2;
    const double cy = box.center().y();
    if (itemSide > 0) {
        const QRectF item(x, cy - itemSide / 2, itemSide, itemSide);
        if (state_.loading)
            BrivoSpinner::paintIndeterminate(p, item, c.ink, spin_.currentValue().toDouble());
        else if (!state_.brivoIcon.isEmpty())
            BrivoIcon::paint(p, item, state_.brivoIcon, c.ink);
        else
            BrivoIcon::paintSymbol(p, item, *state_.icon, c.ink);
        x += itemSide + (hasLabel ? 8 : 0);
    }
    if (hasLabel) {
        p.setFont(font);
        p.setPen(c.ink.qcolor());
        p.drawText(QPointF(x, cy - fm.height() / 2 + fm.ascent()), label);
    }
}

void BrivoButton::enterEvent(QEnterEvent *event)
{
    hover_.stop();
    hover_.setStartValue(hover_.currentValue().isValid() ? hover_.currentValue() : 0.0);
    hover_.setEndValue(1.0);
    hover_.setDuration(std::max(1, BrivoMotion::of(kHoverMs)));
    hover_.start();
    QWidget::enterEvent(event);
}

void BrivoButton::leaveEvent(QEvent *event)
{
    hover_.stop();
    hover_.setStartValue(hover_.currentValue().isValid() ? hover_.currentValue() : 1.0);
    hover_.setEndValue(0.0);
    hover_.setDuration(std::max(1, BrivoMotion::of(kHoverMs)));
    hover_.start();
    down_ = false;
    QWidget::leaveEvent(event);
}

void BrivoButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && isActive()) {
        down_ = true;
        update();
    }
    event->accept();
}

void BrivoButton::mouseReleaseEvent(QMouseEvent *event)
{
    const bool was = down_;
    down_ = false;
    update();
    if (was && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        activate();
    event->accept();
}

void BrivoButton::keyPressEvent(QKeyEvent *event)
{
    const int k = event->key();
    if (k == Qt::Key_Space || k == Qt::Key_Return || k == Qt::Key_Enter) {
        activate();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void BrivoButton::activate()
{
    if (!isActive())
        return;
    emit pressed();
    // A copy: the callback may delete this button (a sheet closing).
    const std::function<void()> fn = onPressed_;
    fn();
}

// ---------------------------------------------------------------------------------------------

BrivoBadge::BrivoBadge(QString libelle, BrivoTone ton, std::optional<BrivoSymbole> icon,
                       std::optional<BrivoColor> color, QWidget *parent)
    : QWidget(parent), libelle_(std::move(libelle)), ton_(ton), icon_(icon), color_(color)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(libelle_);
}

std::pair<BrivoColor, BrivoColor> BrivoBadge::colours() const
{
    const BrivoTokens t = BrivoTokens::of(this);
    if (color_)
        return {t.moduleTile(*color_), colorMix(*color_, t.text, 82)};
    const BrivoToneColors c = t.tone(ton_);
    return {c.background, c.text};
}

QSize BrivoBadge::sizeHint() const
{
    const BrivoTextStyle s = BrivoType(BrivoTokens::of(this)).body(std::nullopt, 0.72, 600, 1.5);
    const double w = 18 + QFontMetricsF(s.font()).horizontalAdvance(libelle_) + (icon_ ? 16 : 0);
    return {int(std::ceil(w)) + 1, int(std::ceil(s.lineHeight() + 4))};
}

void BrivoBadge::paintEvent(QPaintEvent *)
{
    const auto [bg, fg] = colours();
    const BrivoTextStyle s = BrivoType(BrivoTokens::of(this)).body(fg, 0.72, 600, 1.5);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
    p.setPen(Qt::NoPen);
    p.setBrush(bg.qcolor());
    p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    double x = 9;
    if (icon_) {
        BrivoIcon::paintSymbol(p, QRectF(x, box.center().y() - 6, 12, 12), *icon_, fg);
        x += 16;
    }
    const QFontMetricsF fm(s.font());
    p.setFont(s.font());
    p.setPen(fg.qcolor());
    p.drawText(QPointF(x, box.center().y() - fm.height() / 2 + fm.ascent()),
               fm.elidedText(libelle_, Qt::ElideRight, box.width() - x - 9));
}

BrivoCountBadge::BrivoCountBadge(int count, std::optional<BrivoColor> color, QWidget *parent)
    : QWidget(parent), count_(count), color_(color)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(text(count));
}

QString BrivoCountBadge::text(int count)
{
    if (count < 1)
        return {};
    return count < 100 ? QString::number(count) : QStringLiteral("99+");
}

QSize BrivoCountBadge::sizeHint() const
{
    if (count_ < 1)
        return {0, 0};
    const BrivoTextStyle s = BrivoType(BrivoTokens::of(this)).body(std::nullopt, 0.68, 700, 1.0);
    const double w = 10 + QFontMetricsF(s.font()).horizontalAdvance(text(count_));
    return {std::max(18, int(std::ceil(w))), 18};
}

void BrivoCountBadge::paintEvent(QPaintEvent *)
{
    if (count_ < 1)
        return;
    const BrivoTokens t = BrivoTokens::of(this);
    const BrivoTextStyle s = BrivoType(t).body(t.onBrand, 0.68, 700, 1.0);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color_.value_or(t.brand).qcolor());
    const QRectF box(rect());
    p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    p.setFont(s.font());
    p.setPen(t.onBrand.qcolor());
    p.drawText(box, Qt::AlignCenter, text(count_));
}

// ---------------------------------------------------------------------------------------------

BrivoAlert::BrivoAlert(QString message, BrivoTone tone, QString title,
                       std::function<void()> onClose, QWidget *action,
                       std::optional<BrivoSymbole> icon, QWidget *parent)
    : QWidget(parent), tone_(tone), onClose_(std::move(onClose))
{
    const BrivoTokens t = BrivoTokens::of(parent);
    const BrivoToneColors c = t.tone(tone);
    const BrivoType type(t);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 12, 10, 12);
    row->setSpacing(10);
    row->setAlignment(Qt::AlignTop);
    auto *glyph = new BrivoSymbol(icon.value_or(glyphFor(tone)), 19, c.accent);
    row->addWidget(glyph, 0, Qt::AlignTop);
    auto *column = new QVBoxLayout;
    column->setSpacing(0);
    if (!title.isEmpty())
        column->addWidget(new BrivoTextLabel(title, type.body(c.text, 0.92, 700), 3));
    column->addWidget(new BrivoTextLabel(message, type.body(c.text, 0.9), 8));
    if (action) {
        column->addSpacing(8);
        column->addWidget(action, 0, Qt::AlignLeft);
    }
    row->addLayout(column, 1);
    if (onClose_) {
        close_ = new BrivoSymbol(BrivoSymbole::Croix, 18, c.text.withAlpha(c.text.a * 0.5));
        close_->setContentsMargins(2, 2, 2, 2);
        close_->setCursor(Qt::PointingHandCursor);
        close_->setToolTip(QStringLiteral("Fermer"));
        row->addWidget(close_, 0, Qt::AlignTop);
    }
    setAccessibleName(title.isEmpty() ? message : title + QStringLiteral(" : ") + message);
}

BrivoSymbole BrivoAlert::glyphFor(BrivoTone tone)
{
    switch (tone) {
    case BrivoTone::Success: return BrivoSymbole::CheckCercle;
    case BrivoTone::Warning: return BrivoSymbole::ExclamationTriangle;
    case BrivoTone::Danger: return BrivoSymbole::ExclamationCercle;
    default: return BrivoSymbole::InfoCercle;
    }
}

BrivoColor BrivoAlert::borderColour() const
{
    const BrivoTokens t = BrivoTokens::of(this);
    if (tone_ == BrivoTone::Primary)
        return t.brandLine;
    return colorMix(t.tone(tone_).accent, kTransparent, 35);
}

void BrivoAlert::paintEvent(QPaintEvent *)
{
    const BrivoTokens t = BrivoTokens::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(t.tone(tone_).background.qcolor());
    p.setPen(QPen(borderColour().qcolor(), 1));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
}

void BrivoAlert::mousePressEvent(QMouseEvent *event) { event->accept(); }

void BrivoAlert::mouseReleaseEvent(QMouseEvent *event)
{
    if (close_ && onClose_ && close_->geometry().contains(event->position().toPoint())) {
        const std::function<void()> fn = onClose_;
        fn();
    }
    QWidget::mouseReleaseEvent(event);
}

}  // namespace brivo
