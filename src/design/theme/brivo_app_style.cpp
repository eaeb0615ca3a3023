#include "design/theme/brivo_app_style.h"

#include "design/theme/brivo_theme.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QStyleFactory>
#include <QStyleOption>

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
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

int BrivoAppStyle::pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const
{
    if (metric == PM_IndicatorWidth || metric == PM_IndicatorHeight || metric == PM_ExclusiveIndicatorWidth
        || metric == PM_ExclusiveIndicatorHeight)
        return 16;
    return QProxyStyle::pixelMetric(metric, option, widget);
}

void BrivoAppStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                                  const QWidget *widget) const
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
            painter->setPen(QPen(QColor(t.onBrand), 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter->setBrush(Qt::NoBrush);
            painter->drawPath(mark);
        }
    }
    painter->restore();
}

}  // namespace brivo
