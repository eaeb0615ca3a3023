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
#include <QScreen>
#include <QTextLayout>
#include <QVBoxLayout>

#include <cmath>

namespace brivo {

namespace {

constexpr int kHoverMs = 120;
constexpr int kBoxMs = 120;
constexpr double kPressedScale = 0.96;
constexpr double kLabelPadV = 3;

double mix(double a, double b, double t) { return a + (b - a) * t; }

// Straight interpolation; a fully transparent end takes the other end's hue.
BrivoColor lerp(BrivoColor a, BrivoColor b, double t)
{
    if (a.a == 0.0)
        a = b.withAlpha(0.0);
    if (b.a == 0.0)
        b = a.withAlpha(0.0);
    return {mix(a.a, b.a, t), mix(a.r, b.r, t), mix(a.g, b.g, t), mix(a.b, b.b, t)};
}

}  // namespace

QStringList BrivoButton::wrapLabel(const QString &label, const QFont &font, double width,
                                   int maxLines)
{
    QStringList lines;
    if (label.isEmpty() || maxLines < 1)
        return lines;
    const QFontMetricsF fm(font);
    const double w = std::max(1.0, width);
    // The layout measures a little wider than the metrics: a label that fits stays whole.
    if (fm.horizontalAdvance(label) <= w + 0.5)
        return {label};
    QTextLayout layout(label, font);
    QTextOption option(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(w);
        const int start = line.textStart();
        if (lines.size() == maxLines - 1) {
            // The last allowed line carries the rest of the text, elided.
            const QString rest = label.mid(start).simplified();
            lines << fm.elidedText(rest, Qt::ElideRight, w);
            break;
        }
        lines << label.mid(start, line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

int BrivoButton::maxLabelLines() const
{
    // Desktops raise the text size through the logical DPI.
    const QScreen *s = screen();
    const double scale = s ? s->logicalDotsPerInch() / 96.0 : 1.0;
    return brivoGrandeTaille(scale) ? 6 : 2;
}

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
    box_.setStartValue(0.0);
    box_.setEndValue(1.0);
    box_.setEasingCurve(BrivoMotion::standardCurve());
    connect(&box_, &QVariantAnimation::valueChanged, this, [this]() { update(); });
    spin_.setStartValue(0.0);
    spin_.setEndValue(1.0);
    spin_.setDuration(1000);
    spin_.setLoopCount(-1);
    connect(&spin_, &QVariantAnimation::valueChanged, this, [this]() { update(); });
    connect(&BrivoTheme::instance(), &BrivoTheme::changed, this, [this]() {
        if (state_.ink && inkRole_ >= 0)
            state_.ink = BrivoTokens::of(this).ofRole(inkRole_);
        update();
    });
    boxFrom_ = targetLook();
    apply();
}

void BrivoButton::setState(const State &state)
{
    if (state == state_)
        return;
    const Look before = shownLook();
    state_ = state;
    boxFrom_ = before;
    animateBox();
    apply();
}

void BrivoButton::setOnPressed(std::function<void()> onPressed)
{
    const Look before = shownLook();
    onPressed_ = std::move(onPressed);
    boxFrom_ = before;
    animateBox();
    apply();
}

BrivoButton::Look BrivoButton::targetLook() const
{
    const BrivoButtonColors c = colors(BrivoTokens::of(this), state_.variant);
    const bool enabled = isActive();
    return {c.fill, c.border, c.shadow && enabled ? 1.0 : 0.0,
            enabled || state_.loading ? 1.0 : 0.5};
}

BrivoButton::Look BrivoButton::shownLook() const
{
    const Look to = targetLook();
    if (box_.state() != QAbstractAnimation::Running)
        return to;
    const double t = box_.currentValue().toDouble();
    return {lerp(boxFrom_.fill, to.fill, t), lerp(boxFrom_.border, to.border, t),
            mix(boxFrom_.shadow, to.shadow, t), mix(boxFrom_.opacity, to.opacity, t)};
}

void BrivoButton::animateBox()
{
    box_.stop();
    const int ms = BrivoMotion::of(kBoxMs);
    if (ms <= 0 || boxFrom_ == targetLook())
        return;
    box_.setDuration(ms);
    box_.start();
}

void BrivoButton::apply()
{
    setFocusPolicy(isActive() ? Qt::StrongFocus : Qt::NoFocus);
    setCursor(isActive() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setToolTip(state_.tooltip);
    setAccessibleName(!state_.label.isEmpty() ? state_.label : state_.tooltip);
    inkRole_ = state_.ink ? BrivoTokens::of(this).role(*state_.ink) : -1;
    QSizePolicy policy(state_.expand            ? QSizePolicy::Expanding
                       : state_.label.isEmpty() ? QSizePolicy::Fixed
                                                : QSizePolicy::Maximum,
                       QSizePolicy::Fixed);
    policy.setHeightForWidth(!state_.label.isEmpty());
    setSizePolicy(policy);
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

double BrivoButton::labelLineHeight() const
{
    const BrivoTokens t = BrivoTokens::of(this);
    return BrivoType(t)
        .body(std::nullopt, state_.labelFactor.value_or(metrics(state_.size).labelFactor),
              state_.labelWeight, 1.2)
        .lineHeight();
}

double BrivoButton::leadingSide() const
{
    const BrivoButtonMetrics m = metrics(state_.size);
    if (state_.loading)
        return m.iconSize - 2;
    if (!state_.brivoIcon.isEmpty() || state_.icon)
        return m.iconSize;
    return 0;
}

int BrivoButton::heightForWidth(int width) const
{
    const BrivoButtonMetrics m = metrics(state_.size);
    if (state_.label.isEmpty())
        return int(m.height);
    const double item = leadingSide();
    const double textW = width - 2 * m.paddingH - (item > 0 ? item + 8 : 0);
    const qsizetype lines = wrapLabel(state_.label, labelFont(), textW, maxLabelLines()).size();
    return int(std::ceil(std::max(m.height, lines * labelLineHeight() + 2 * kLabelPadV)));
}

QSize BrivoButton::sizeHint() const
{
    const BrivoButtonMetrics m = metrics(state_.size);
    const int h = int(m.height);
    if (state_.label.isEmpty())
        return {h, h};
    const double item = leadingSide();
    const double text = QFontMetricsF(labelFont()).horizontalAdvance(state_.label);
    const double w = 2 * m.paddingH + text + (item > 0 ? item + 8 : 0);
    // Once laid out narrower than its text, the pill grows to the lines of its wrapped label.
    const int natural = int(std::ceil(w)) + 1;
    const bool wraps = testAttribute(Qt::WA_Resized) && width() < natural;
    return {natural, wraps ? heightForWidth(width()) : h};
}

QSize BrivoButton::minimumSizeHint() const
{
    if (state_.label.isEmpty())
        return sizeHint();
    // The height grows through heightForWidth once the label wraps.
    const int h = int(metrics(state_.size).height);
    return {h * 2, h};
}

void BrivoButton::paintEvent(QPaintEvent *)
{
    const BrivoTokens t = BrivoTokens::of(this);
    BrivoButtonColors c = colors(t, state_.variant);
    if (state_.ink)
        c.ink = *state_.ink;
    const BrivoButtonMetrics m = metrics(state_.size);
    const bool enabled = isActive();
    const Look look = shownLook();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(look.opacity);
    QRectF box = QRectF(rect());
    if (down_ && enabled) {
        const QPointF centre = box.center();
        p.translate(centre);
        p.scale(kPressedScale, kPressedScale);
        p.translate(-centre);
    }
    const double r = std::min(box.height(), box.width()) / 2;
    if (look.shadow > 0) {
        BrivoShadow shadow = t.base.shadow1;
        shadow.color = shadow.color.withAlpha(shadow.color.a * look.shadow);
        BrivoGlass::paintShadows(p, box, r, {shadow});
    }
    QPainterPath pill;
    pill.addRoundedRect(box, r, r);
    p.fillPath(pill, look.fill.qcolor());
    const double hw = t.hairline();
    p.setPen(QPen(look.border.qcolor(), hw));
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
    const double itemSide = leadingSide();
    const QFont font = labelFont();
    const QFontMetricsF fm(font);
    const double maxText =
        std::max(0.0, box.width() - 2 * m.paddingH - (itemSide > 0 ? itemSide + 8 : 0));
    const QStringList lines =
        hasLabel ? wrapLabel(state_.label, font, maxText, maxLabelLines()) : QStringList();
    double textW = 0;
    for (const QString &line : lines)
        textW = std::max(textW, fm.horizontalAdvance(line));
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
    if (!lines.isEmpty()) {
        p.setFont(font);
        p.setPen(c.ink.qcolor());
        const double lineH = labelLineHeight();
        double y = cy - lines.size() * lineH / 2;
        for (const QString &line : lines) {
            const double lx = x + (textW - fm.horizontalAdvance(line)) / 2;
            p.drawText(QPointF(lx, y + (lineH - fm.height()) / 2 + fm.ascent()), line);
            y += lineH;
        }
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

void BrivoButton::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (!state_.label.isEmpty() && heightForWidth(width()) != height())
        updateGeometry();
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
    auto *glyph = new BrivoSymbol(icon.value_or(glyphFor(tone)), 19, c.accent);
    row->addWidget(glyph, 0, Qt::AlignTop);
    auto *column = new QVBoxLayout;
    column->setSpacing(0);
    BrivoTextLabel *titre = nullptr;
    if (!title.isEmpty()) {
        titre = new BrivoTextLabel(title, type.body(c.text, 0.92, 700), 3);
        column->addWidget(titre);
    }
    auto *texte = new BrivoTextLabel(message, type.body(c.text, 0.9), 8);
    column->addWidget(texte);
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
    // The tone's text colour is a mix, not a role of its own: it is taken again on a change.
    connect(&BrivoTheme::instance(), &BrivoTheme::changed, this, [this, titre, texte]() {
        const BrivoColor ink = BrivoTokens::of(this).tone(tone_).text;
        for (BrivoTextLabel *l : {titre, texte})
            if (l)
                l->setStyle(l->textStyle().withColor(ink));
        if (close_)
            static_cast<BrivoSymbol *>(close_)->setColor(ink.withAlpha(ink.a * 0.5));
        update();
    });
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
