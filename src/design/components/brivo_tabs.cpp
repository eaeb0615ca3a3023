#include "design/components/brivo_tabs.h"

#include "design/components/brivo_glass.h"
#include "design/components/brivo_kit_glyphs.h"
#include "design/components/brivo_onglets_accessibles.h"
#include "design/kit/brivo_haptique.h"
#include "design/kit/brivo_motion.h"
#include "design/kit/brivo_visite.h"
#include "design/kit/navigator.h"
#include "design/kit/screen_task.h"
#include "design/theme/brivo_type.h"

#include <QAbstractScrollArea>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace brivo {

namespace {

constexpr double kPillPad = 4;
constexpr double kGap = 2;
constexpr double kTabH = 36;
constexpr double kIcon = 16;

struct Styles {
    BrivoTextStyle label, count;
};

Styles styles(const BrivoTokens &t, bool compact, bool selected)
{
    const BrivoType type(t);
    const BrivoColor labelInk = selected ? t.brandText : t.text2;
    const BrivoColor countInk = selected ? t.brandText : t.text3;
    return {type.body(labelInk, compact ? 0.84 : 0.9, selected ? 700 : 600, 1.15),
            type.body(countInk, 0.75, 700, 1.15)};
}

}  // namespace

// ---- BrivoSegmentedTabs -------------------------------------------------------------------

BrivoSegmentedTabs::BrivoSegmentedTabs(Options options, QWidget *parent)
    : QWidget(parent), o_(std::move(options))
{
    // Before anything asks for this widget's accessible interface, which is then kept.
    installerOngletsAccessibles();
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    reveal_.setEasingCurve(QEasingCurve::OutCubic);
    connect(&reveal_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &v) { setOffset(v.toDouble()); });
    connect(&BrivoTheme::instance(), &BrivoTheme::changed, this, [this]() {
        layoutTabs();
        update();
    });
    layoutTabs();
    annoncer();
    ancrer();
}

void BrivoSegmentedTabs::ancrer()
{
    // Each tab with a tour key is an anchor of the guided tours, at its painted box.
    QPointer<BrivoSegmentedTabs> self(this);
    for (int i = 0; i < int(o_.tabs.size()); ++i) {
        if (o_.tabs[i].tourKey.isEmpty())
            continue;
        AncreVisite::poser(this, o_.tabs[i].tourKey, [self, i]() {
            return self && i < int(self->boxes_.size()) ? self->tabRect(i).toAlignedRect()
                                                        : QRect();
        });
    }
}

void BrivoSegmentedTabs::annoncer()
{
    notifierOngletsAccessibles(this);
    // The strip reads as its selected tab, with its count.
    const bool some = o_.selected >= 0 && o_.selected < int(o_.tabs.size());
    setAccessibleName(some ? libelleAccessible(o_.tabs[o_.selected]) : QString());
}

QString BrivoSegmentedTabs::libelleAccessible(const BrivoTab &tab)
{
    return tab.count >= 1 ? tab.label + QStringLiteral(", ") + QString::number(tab.count)
                          : tab.label;
}

double BrivoSegmentedTabs::fondu(double maskWidth)
{
    if (maskWidth <= 0)
        return 0;
    return std::clamp(28.0 / maskWidth, 0.0, 0.45);
}

std::vector<double> BrivoSegmentedTabs::naturalWidths() const
{
    const BrivoTokens t = BrivoTokens::of(this);
    std::vector<double> out;
    for (std::size_t i = 0; i < o_.tabs.size(); ++i) {
        const BrivoTab &tab = o_.tabs[i];
        // Measured bold so that selecting a tab does not change the widths.
        const Styles s = styles(t, o_.compact, true);
        double w =
            2 * (o_.compact ? 6 : 14) + QFontMetricsF(s.label.font()).horizontalAdvance(tab.label);
        if (!tab.icon.isEmpty())
            w += kIcon + 6;
        if (tab.count >= 1)
            w += 6 + QFontMetricsF(s.count.font()).horizontalAdvance(QString::number(tab.count));
        out.push_back(std::ceil(w));
    }
    return out;
}

void BrivoSegmentedTabs::layoutTabs()
{
    boxes_.clear();
    const std::vector<double> widths = naturalWidths();
    const double inner = width() - 2 * kPillPad;
    const double n = double(widths.size());
    double x = kPillPad;
    for (std::size_t i = 0; i < widths.size(); ++i) {
        const double w = o_.equalWidths ? (inner - kGap * (n - 1)) / n : widths[i];
        boxes_.emplace_back(x, kPillPad, std::max(0.0, w), kTabH);
        x += w + kGap;
    }
    setOffset(std::clamp(offset_, 0.0, maxOffset()));
    majFondus();
}

double BrivoSegmentedTabs::maxOffset() const
{
    if (o_.equalWidths || boxes_.empty())
        return 0;
    const double content = boxes_.back().right() + kPillPad;
    return std::max(0.0, content - width());
}

QRectF BrivoSegmentedTabs::tabRect(int index) const
{
    if (index < 0 || index >= int(boxes_.size()))
        return {};
    return boxes_[index].translated(-offset_, 0);
}

QSize BrivoSegmentedTabs::sizeHint() const
{
    const std::vector<double> widths = naturalWidths();
    double w = 2 * kPillPad;
    if (o_.equalWidths && !widths.empty()) {
        const double widest = *std::max_element(widths.begin(), widths.end());
        w += widths.size() * (widest + kGap);
    } else {
        for (double tw : widths)
            w += tw + kGap;
    }
    return {static_cast<int>(std::ceil(w)), static_cast<int>(kTabH + 2 * kPillPad)};
}

QSize BrivoSegmentedTabs::minimumSizeHint() const
{
    return {o_.equalWidths ? sizeHint().width() / 2 : 80, static_cast<int>(kTabH + 2 * kPillPad)};
}

void BrivoSegmentedTabs::setOffset(double offset)
{
    if (std::abs(offset - offset_) < 1e-9)
        return;
    offset_ = offset;
    majFondus();
    update();
}

void BrivoSegmentedTabs::majFondus()
{
    const bool start = offset_ > 1;
    const bool end = offset_ < maxOffset() - 1;
    if (start != fadeStart_ || end != fadeEnd_) {
        fadeStart_ = start;
        fadeEnd_ = end;
        update();
    }
}

void BrivoSegmentedTabs::revelerActif(bool animate)
{
    if (o_.equalWidths || o_.selected < 0 || o_.selected >= int(boxes_.size()))
        return;
    const QRectF box = boxes_[o_.selected];
    const double target =
        std::clamp(box.left() + box.width() / 2 - width() / 2.0, 0.0, maxOffset());
    reveal_.stop();
    if (std::abs(target - offset_) <= 1)
        return;
    const int ms = BrivoMotion::of(kRevealMs);
    if (animate && ms > 0) {
        reveal_.setStartValue(offset_);
        reveal_.setEndValue(target);
        reveal_.setDuration(ms);
        reveal_.start();
    } else {
        setOffset(target);
    }
}

void BrivoSegmentedTabs::setSelected(int index)
{
    if (index == o_.selected)
        return;
    o_.selected = index;
    annoncer();
    update();
    revelerActif(true);
}

void BrivoSegmentedTabs::setTabs(std::vector<BrivoTab> tabs, int selected)
{
    for (const BrivoTab &t : o_.tabs)
        AncreVisite::retirer(this, t.tourKey);
    o_.tabs = std::move(tabs);
    ancrer();
    o_.selected = selected;
    annoncer();
    layoutTabs();
    update();
    revelerActif(true);
}

void BrivoSegmentedTabs::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutTabs();
    revelerActif(false);
}

void BrivoSegmentedTabs::choisir(int index)
{
    if (index < 0 || index >= int(o_.tabs.size()) || index == o_.selected)
        return;
    BrivoHaptique::selection();
    if (o_.onChanged) {
        const auto fn = o_.onChanged;
        fn(index);
    }
}

void BrivoSegmentedTabs::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPointF pos = event->position();
    for (int i = 0; i < int(boxes_.size()); ++i)
        if (tabRect(i).contains(pos)) {
            choisir(i);
            return;
        }
}

void BrivoSegmentedTabs::wheelEvent(QWheelEvent *event)
{
    if (o_.equalWidths || maxOffset() <= 0) {
        event->ignore();
        return;
    }
    const QPoint d = event->pixelDelta().isNull() ? event->angleDelta() / 2 : event->pixelDelta();
    const double delta = d.x() != 0 ? d.x() : d.y();
    reveal_.stop();
    setOffset(std::clamp(offset_ - delta, 0.0, maxOffset()));
    event->accept();
}

void BrivoSegmentedTabs::keyPressEvent(QKeyEvent *event)
{
    const int n = int(o_.tabs.size());
    switch (event->key()) {
    case Qt::Key_Left: choisir(std::max(0, o_.selected - 1)); break;
    case Qt::Key_Right: choisir(std::min(n - 1, o_.selected + 1)); break;
    case Qt::Key_Home: choisir(0); break;
    case Qt::Key_End: choisir(n - 1); break;
    default: QWidget::keyPressEvent(event); return;
    }
    event->accept();
}

void BrivoSegmentedTabs::paintEvent(QPaintEvent *)
{
    const BrivoTokens t = BrivoTokens::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF pill = QRectF(rect());
    BrivoGlass::paint(p, pill, pill.height() / 2, t, false, false);

    // The tabs go through a layer so that clipped edges can fade out.
    const double dpr = devicePixelRatioF();
    QImage layer(size() * dpr, QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(dpr);
    layer.fill(Qt::transparent);
    {
        QPainter q(&layer);
        q.setRenderHint(QPainter::Antialiasing);
        q.setRenderHint(QPainter::TextAntialiasing);
        for (int i = 0; i < int(boxes_.size()); ++i) {
            const BrivoTab &tab = o_.tabs[i];
            const bool sel = i == o_.selected;
            const QRectF box = tabRect(i);
            if (box.right() < 0 || box.left() > width())
                continue;
            if (sel) {
                q.setPen(QPen(QColor(t.brandLine), 1.0));
                q.setBrush(QColor(t.brandSoft));
                q.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), box.height() / 2,
                                  box.height() / 2);
            }
            const Styles s = styles(t, o_.compact, sel);
            const QFontMetricsF fl(s.label.font()), fc(s.count.font());
            const QString count = tab.count >= 1 ? QString::number(tab.count) : QString();
            const double pad = o_.compact ? 6 : 14;
            const double extras = (tab.icon.isEmpty() ? 0 : kIcon + 6)
                                  + (count.isEmpty() ? 0 : 6 + fc.horizontalAdvance(count));
            const double room = std::max(0.0, box.width() - 2 * pad - extras);
            const QString label = fl.elidedText(tab.label, Qt::ElideRight, room);
            const double content = extras + std::min(room, fl.horizontalAdvance(label));
            double x = box.center().x() - content / 2;
            if (!tab.icon.isEmpty()) {
                glyphe::dessiner(q, QRectF(x, box.center().y() - kIcon / 2, kIcon, kIcon), tab.icon,
                                 sel ? t.brandText : t.text3);
                x += kIcon + 6;
            }
            q.setFont(s.label.font());
            q.setPen(QColor(s.label.color));
            q.drawText(QRectF(x, box.top(), room + 1, box.height()),
                       Qt::AlignVCenter | Qt::AlignLeft, label);
            x += std::min(room, fl.horizontalAdvance(label));
            if (!count.isEmpty()) {
                q.setFont(s.count.font());
                q.setPen(QColor(s.count.color));
                q.drawText(QRectF(x + 6, box.top(), fc.horizontalAdvance(count) + 2, box.height()),
                           Qt::AlignVCenter | Qt::AlignLeft, count);
            }
        }
        if (!o_.equalWidths && (fadeStart_ || fadeEnd_)) {
            const double f = fondu(width());
            QLinearGradient mask(0, 0, width(), 0);
            mask.setColorAt(0, fadeStart_ ? Qt::transparent : Qt::black);
            mask.setColorAt(fadeStart_ ? f : 0, Qt::black);
            mask.setColorAt(fadeEnd_ ? 1 - f : 1, Qt::black);
            mask.setColorAt(1, fadeEnd_ ? Qt::transparent : Qt::black);
            q.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            q.fillRect(rect(), mask);
        }
    }
    p.drawImage(QPointF(0, 0), layer);
}

// ---- BrivoSegments ------------------------------------------------------------------------

BrivoSegments::BrivoSegments(std::vector<BrivoSegment> segments, QVariant value,
                             std::function<void(const QVariant &)> onChanged, QWidget *parent)
    : QWidget(parent),
      segments_(std::move(segments)),
      value_(std::move(value)),
      onChanged_(std::move(onChanged))
{
    installerOngletsAccessibles();
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    thumb_.setEasingCurve(BrivoMotion::standardCurve());
    connect(&thumb_, &QVariantAnimation::valueChanged, this, [this]() { update(); });
    connect(&BrivoTheme::instance(), &BrivoTheme::changed, this, [this]() { update(); });
}

void BrivoSegments::setValue(const QVariant &value)
{
    if (value == value_)
        return;
    int from = -1, to = -1;
    for (int i = 0; i < int(segments_.size()); ++i) {
        if (segments_[i].value == value_)
            from = i;
        if (segments_[i].value == value)
            to = i;
    }
    value_ = value;
    notifierOngletsAccessibles(this);
    thumb_.stop();
    const int ms = BrivoMotion::of(200);
    if (from >= 0 && to >= 0 && ms > 0) {
        thumb_.setStartValue(double(from));
        thumb_.setEndValue(double(to));
        thumb_.setDuration(ms);
        thumb_.start();
    }
    update();
}

void BrivoSegments::choisir(const QVariant &value)
{
    if (!value.isValid() || value == value_)
        return;
    BrivoHaptique::selection();
    if (onChanged_) {
        const auto fn = onChanged_;
        fn(value);
    }
}

QRectF BrivoSegments::segmentRect(int index) const
{
    const double n = std::max<std::size_t>(1, segments_.size());
    const double w = (width() - 6) / n;
    return {3 + index * w, 3, w, height() - 6.0};
}

QSize BrivoSegments::sizeHint() const
{
    const BrivoTextStyle s = BrivoTexte(BrivoTokens::of(this)).style(BrivoTexte::Nom::Callout, 600);
    const QFontMetricsF fm(s.font());
    double w = 6;
    for (const BrivoSegment &seg : segments_)
        w += fm.horizontalAdvance(seg.label) + 24;
    return {static_cast<int>(std::ceil(w)),
            static_cast<int>(std::ceil(s.lineHeight() + 4 + 6 + 4))};
}

void BrivoSegments::mouseReleaseEvent(QMouseEvent *event)
{
    for (int i = 0; i < int(segments_.size()); ++i)
        if (segmentRect(i).contains(event->position())) {
            choisir(segments_[i].value);
            return;
        }
}

void BrivoSegments::paintEvent(QPaintEvent *)
{
    const BrivoTokens t = BrivoTokens::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(t.text.withAlpha(t.dark() ? 0.12 : 0.07)));
    p.drawRoundedRect(r, 9, 9);
    double at = -1;
    for (int i = 0; i < int(segments_.size()); ++i)
        if (segments_[i].value == value_)
            at = i;
    if (thumb_.state() == QAbstractAnimation::Running)
        at = thumb_.currentValue().toDouble();
    if (at >= 0) {
        const QRectF a = segmentRect(int(std::floor(at)));
        const QRectF thumb = a.translated((at - std::floor(at)) * a.width(), 0);
        p.setBrush(
            QColor(t.base.shadow1.color.a > 0 ? t.base.shadow1.color : kBlack.withAlpha(0.06)));
        p.drawRoundedRect(thumb.translated(0, 0.6), 7, 7);
        p.setBrush(QColor(t.dark() ? t.fill : t.surface));
        p.drawRoundedRect(thumb, 7, 7);
    }
    const BrivoTexte texte(t);
    for (int i = 0; i < int(segments_.size()); ++i) {
        const bool sel = segments_[i].value == value_;
        const BrivoTextStyle s =
            texte.style(BrivoTexte::Nom::Callout, sel ? 600 : 500).withColor(t.text);
        p.setFont(s.font());
        p.setPen(QColor(s.color));
        const QRectF box = segmentRect(i).adjusted(6, 2, -6, -2);
        p.drawText(
            box, Qt::AlignCenter,
            QFontMetricsF(s.font()).elidedText(segments_[i].label, Qt::ElideRight, box.width()));
    }
}

BrivoSegmentsOnglets::BrivoSegmentsOnglets(QStringList labels, QStackedWidget *controller,
                                           QWidget *parent)
    : QWidget(parent)
{
    std::vector<BrivoSegment> list;
    for (int i = 0; i < labels.size(); ++i)
        list.push_back({i, labels[i]});
    QPointer<QStackedWidget> stack(controller);
    segments_ = new BrivoSegments(std::move(list), controller ? controller->currentIndex() : 0,
                                  [stack](const QVariant &v) {
                                      if (stack)
                                          stack->setCurrentIndex(v.toInt());
                                  });
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 4, 16, 8);
    column->addWidget(segments_);
    setFixedHeight(kHauteur);
    if (controller)
        connect(controller, &QStackedWidget::currentChanged, segments_,
                [this](int i) { segments_->setValue(i); });
}

// ---- hub ----------------------------------------------------------------------------------

BarresHub barresHub(const std::vector<BrivoHubTab> &tabs, const QString &current)
{
    BarresHub out;
    const BrivoHubTab *cur = nullptr;
    for (const BrivoHubTab &t : tabs)
        if (t.key == current) {
            cur = &t;
            break;
        }
    if (cur && cur->hideBar) {
        out.hidden = true;
        return out;
    }
    const QString group = cur && !cur->parentKey.isEmpty() ? cur->parentKey : current;
    std::vector<BrivoHubTab> top;
    for (const BrivoHubTab &t : tabs)
        if (t.parentKey.isEmpty() && !t.hideBar && (t.visible || t.key == group))
            top.push_back(t);
    const BrivoHubTab *head = nullptr;
    for (const BrivoHubTab &t : top)
        if (t.key == group) {
            head = &t;
            break;
        }
    std::vector<BrivoHubTab> subs;
    for (const BrivoHubTab &t : tabs)
        if (t.visible && !t.parentKey.isEmpty() && t.parentKey == group)
            subs.push_back(t);
    if (head && !subs.empty()) {
        out.second.push_back(*head);
        out.second.insert(out.second.end(), subs.begin(), subs.end());
        out.secondIndex = 0;
        for (int i = 0; i < int(out.second.size()); ++i)
            if (out.second[i].key == current)
                out.secondIndex = i;
    }
    if (top.size() >= 2) {
        for (int i = 0; i < int(top.size()); ++i)
            if (top[i].key == group)
                out.topIndex = i;
        out.top = std::move(top);
    }
    return out;
}

BrivoHubTabs::BrivoHubTabs(std::vector<BrivoHubTab> tabs, QString current,
                           std::function<void(const BrivoHubTab &)> ouvrir, QWidget *parent)
    : QWidget(parent), tabs_(std::move(tabs)), ouvrir_(std::move(ouvrir))
{
    const BarresHub bars = barresHub(tabs_, current);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    if (!bars.top.empty()) {
        std::vector<BrivoTab> list;
        for (const BrivoHubTab &t : bars.top)
            list.push_back({t.label, 0, {}, QStringLiteral("hub-onglet-") + t.key});
        const std::vector<BrivoHubTab> top = bars.top;
        top_ = new BrivoSegmentedTabs(
            {list, bars.topIndex, [this, top](int i) { this->ouvrir(top[i]); }, true, false});
        top_->setObjectName(QStringLiteral("hub-onglets"));
        AncreVisite::poser(top_, QStringLiteral("hub-onglets"));
        column->addWidget(top_);
    }
    if (!bars.second.empty()) {
        std::vector<BrivoTab> list;
        for (const BrivoHubTab &t : bars.second)
            list.push_back({t.shortLabel.isEmpty() ? t.label : t.shortLabel});
        const std::vector<BrivoHubTab> second = bars.second;
        second_ = new BrivoSegmentedTabs({list, bars.secondIndex,
                                          [this, second](int i) { this->ouvrir(second[i]); }, true,
                                          true});
        second_->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
        column->addWidget(second_, 0, Qt::AlignLeft);
    }
    if (!top_ && !second_)
        hide();
}

void BrivoHubTabs::ouvrir(const BrivoHubTab &tab)
{
    if (ouvrir_) {
        ouvrir_(tab);
        return;
    }
    Navigator *nav = Navigator::of(this);
    if (!nav || !tab.builder)
        return;
    const auto builder = tab.builder;
    launch(this, nav->replace(Route{tab.key, [builder](const QVariant &) { return builder(); }}));
    nav->finishTransition();  // hub tabs switch without animation
}

void BrivoHubTabs::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (inset_ || (!top_ && !second_))
        return;
    inset_ = true;
    // Already indented when the nearest section puts the bar 12 points or more from its edge.
    const QWidget *stop = this;
    int depth = 0;
    for (const QWidget *p = parentWidget(); p && depth < 13; p = p->parentWidget(), ++depth) {
        stop = p;
        if (qobject_cast<const QAbstractScrollArea *>(p->parentWidget()) || p->isWindow())
            break;
    }
    const int left = stop == this ? 0 : mapTo(stop, QPoint(0, 0)).x();
    if (left < 12)
        layout()->setContentsMargins(16, 0, 16, 14);
}

// ---- tab bar ------------------------------------------------------------------------------

double BrivoTabBar::hauteur(double bottomInset) { return 72 + std::max(10.0, bottomInset - 10); }

std::optional<QRectF> brivoRectOrbe() { return std::nullopt; }

bool brivoBarreVisible() { return false; }

}  // namespace brivo
