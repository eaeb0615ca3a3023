#include "design/theme/brivo_decor.h"

#include <QPainter>
#include <QRadialGradient>

#include <algorithm>

namespace brivo {

QTransform ellipseTransform(const QRectF &bounds, double cy, double rx, double ry)
{
    const double s = std::min(bounds.width(), bounds.height());
    if (s <= 0)
        return {};
    const QPointF c(bounds.left() + 0.5 * bounds.width(), bounds.top() + cy * bounds.height());
    QTransform t;
    t.translate(c.x(), c.y());
    t.scale(rx * bounds.width() / s, ry * bounds.height() / s);
    t.translate(-c.x(), -c.y());
    return t;
}

QBrush decorBrush(const BrivoGradientSpec &spec, const QRectF &bounds)
{
    const double s = std::min(bounds.width(), bounds.height());
    const QPointF c(bounds.left() + 0.5 * bounds.width(), bounds.top() + spec.cy * bounds.height());
    QRadialGradient g(c, std::max(s, 1e-6));
    for (const BrivoGradientStop &stop : spec.stops)
        g.setColorAt(std::clamp(stop.at, 0.0, 1.0), stop.color.qcolor());
    QBrush brush(g);
    brush.setTransform(ellipseTransform(bounds, spec.cy, spec.rx, spec.ry));
    return brush;
}

std::vector<BrivoDecorLayer> toDecorations(const BrivoDecorSpec &spec)
{
    std::vector<BrivoDecorLayer> layers;
    layers.reserve(spec.gradients.size() + 1);
    if (spec.color)
        layers.push_back({spec.color, std::nullopt});
    for (auto it = spec.gradients.rbegin(); it != spec.gradients.rend(); ++it)
        layers.push_back({std::nullopt, *it});
    return layers;
}

void paintDecorations(QPainter &p, const BrivoDecorSpec &spec, const QRectF &bounds)
{
    for (const BrivoDecorLayer &layer : toDecorations(spec)) {
        if (layer.color)
            p.fillRect(bounds, layer.color->qcolor());
        else if (layer.gradient)
            p.fillRect(bounds, decorBrush(*layer.gradient, bounds));
    }
}

}  // namespace brivo
