#include "design/theme/brivo_app_style.h"

#include "design/theme/brivo_theme.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOption>

#include <algorithm>

namespace brivo {

BrivoAppStyle::BrivoAppStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

void BrivoAppStyle::installer()
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    // With a style sheet set, QApplication::style() answers the sheet's wrapper: keep a flag.
    static bool installe = false;
    if (installe)
        return;
    installe = true;
    QApplication::setStyle(new BrivoAppStyle);
}

int BrivoAppStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                             QStyleHintReturn *returnData) const
{
    if (hint == SH_ToolTip_WakeUpDelay)
        return kTooltipDelayMs;
    if (hint == SH_ScrollBar_Transient)
        return 0;
    // Dialog buttons carry their words only, never the platform's stock pictures.
    if (hint == SH_DialogButtonBox_ButtonsHaveIcons)
        return 0;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

int BrivoAppStyle::pixelMetric(PixelMetric metric, const QStyleOption *option,
                               const QWidget *widget) const
{
    if (metric == PM_IndicatorWidth || metric == PM_IndicatorHeight
        || metric == PM_ExclusiveIndicatorWidth || metric == PM_ExclusiveIndicatorHeight)
        return 16;
    if (metric == PM_ScrollBarExtent)
        return kScrollBarExtent;
    if (metric == PM_ScrollBarSliderMin)
        return kThumbMinLength;
    return QProxyStyle::pixelMetric(metric, option, widget);
}

void BrivoAppStyle::polish(QWidget *widget)
{
    QProxyStyle::polish(widget);
    // The bar repaints when the pointer enters or leaves it, so its thumb can widen.
    if (qobject_cast<QScrollBar *>(widget))
        widget->setAttribute(Qt::WA_Hover);
}

QRect BrivoAppStyle::subControlRect(ComplexControl control, const QStyleOptionComplex *option,
                                    SubControl sub, const QWidget *widget) const
{
    const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option);
    if (control != CC_ScrollBar || !bar)
        return QProxyStyle::subControlRect(control, option, sub, widget);
    // No arrow buttons: the groove is the whole bar and the thumb runs along all of it.
    const QRect r = bar->rect;
    const bool vertical = bar->orientation == Qt::Vertical;
    const int length = vertical ? r.height() : r.width();
    const qint64 range = qint64(bar->maximum) - bar->minimum;
    int thumb = length;
    if (range > 0) {
        const double share = double(bar->pageStep) / double(range + bar->pageStep);
        thumb = std::clamp(int(length * share), std::min(kThumbMinLength, length), length);
    }
    const int start = sliderPositionFromValue(bar->minimum, bar->maximum, bar->sliderPosition,
                                              length - thumb, bar->upsideDown);
    auto along = [&](int from, int size) {
        return vertical ? QRect(r.left(), r.top() + from, r.width(), size)
                        : QRect(r.left() + from, r.top(), size, r.height());
    };
    switch (sub) {
    case SC_ScrollBarAddLine:
    case SC_ScrollBarSubLine: return {};
    case SC_ScrollBarGroove: return r;
    case SC_ScrollBarSlider: return along(start, thumb);
    case SC_ScrollBarSubPage: return along(0, start);
    case SC_ScrollBarAddPage: return along(start + thumb, length - start - thumb);
    default: return QProxyStyle::subControlRect(control, option, sub, widget);
    }
}

void BrivoAppStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                                       QPainter *painter, const QWidget *widget) const
{
    const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option);
    if (control != CC_ScrollBar || !bar) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    if (bar->maximum <= bar->minimum || !(bar->state & State_Enabled))
        return;  // nothing to scroll: the bar stays clear
    const BrivoTokens t = BrivoTokens::of(widget);
    const bool vertical = bar->orientation == Qt::Vertical;
    const bool hover = bar->state & State_MouseOver;
    const bool pressed =
        (bar->state & State_Sunken) && bar->activeSubControls == SC_ScrollBarSlider;
    // High contrast draws a stronger thumb and a visible track.
    const bool fort = t.contrasteEleve;
    const double thickness = hover || pressed ? kThumbHover : kThumbRest;
    const double alpha = pressed ? (fort ? 0.9 : 0.55)
                         : hover ? (fort ? 0.8 : 0.42)
                                 : (fort ? 0.62 : 0.26);

    const QRectF groove = QRectF(bar->rect);
    auto across = [&](const QRectF &span) {
        // A strip of the given thickness, centred across the bar, 2 points clear of its ends.
        if (vertical) {
            const double x = groove.center().x() - thickness / 2;
            return QRectF(x, span.top() + 2, thickness, std::max(0.0, span.height() - 4));
        }
        const double y = groove.center().y() - thickness / 2;
        return QRectF(span.left() + 2, y, std::max(0.0, span.width() - 4), thickness);
    };
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    if (hover || fort) {
        painter->setBrush(t.text.withAlpha(fort ? 0.14 : 0.06).qcolor());
        const QRectF track = across(groove);
        painter->drawRoundedRect(track, thickness / 2, thickness / 2);
    }
    const QRectF thumb =
        across(QRectF(subControlRect(CC_ScrollBar, bar, SC_ScrollBarSlider, widget)));
    painter->setBrush(t.text.withAlpha(alpha).qcolor());
    painter->drawRoundedRect(thumb, thickness / 2, thickness / 2);
    painter->restore();
}

void BrivoAppStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option,
                                  QPainter *painter, const QWidget *widget) const
{
    if (element != PE_IndicatorCheckBox && element != PE_IndicatorRadioButton) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    const BrivoTokens t = BrivoTokens::of(widget);
    const bool on = option->state & (State_On | State_NoChange);
    const bool enabled = option->state & State_Enabled;
    const QRectF r = QRectF(option->rect).adjusted(0.8, 0.8, -0.8, -0.8);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (!enabled)
        painter->setOpacity(0.5);
    const QColor fill = on ? QColor(t.brand) : QColor(Qt::transparent);
    painter->setPen(QPen(on ? QColor(t.brand) : QColor(t.line2), 1.6));
    painter->setBrush(fill);
    if (element == PE_IndicatorRadioButton) {
        painter->drawEllipse(r);
        if (on) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(QColor(t.onBrand));
            const double d = r.width() * 0.38;
            painter->drawEllipse(QRectF(r.center().x() - d / 2, r.center().y() - d / 2, d, d));
        }
    } else {
        painter->drawRoundedRect(r, 5, 5);
        if (option->state & State_NoChange) {
            painter->setPen(QPen(QColor(t.onBrand), 1.8, Qt::SolidLine, Qt::RoundCap));
            painter->drawLine(QPointF(r.left() + r.width() * 0.28, r.center().y()),
                              QPointF(r.right() - r.width() * 0.28, r.center().y()));
        } else if (on) {
            // The check mark, drawn in the ink readable on the brand colour.
            QPainterPath mark;
            mark.moveTo(r.left() + r.width() * 0.24, r.top() + r.height() * 0.53);
            mark.lineTo(r.left() + r.width() * 0.43, r.top() + r.height() * 0.71);
            mark.lineTo(r.left() + r.width() * 0.77, r.top() + r.height() * 0.33);
            painter->setPen(
                QPen(QColor(t.onBrand), 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter->setBrush(Qt::NoBrush);
            painter->drawPath(mark);
        }
    }
    painter->restore();
}

}  // namespace brivo
