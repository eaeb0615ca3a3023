#pragma once

#include "design/theme/brivo_theme.h"

#include <QBrush>
#include <QRectF>
#include <QTransform>

#include <optional>
#include <vector>

class QPainter;

namespace brivo {

// Turns a radial gradient's circle into an ellipse over bounds: about the point
// (left + 0.5 w, top + cy h), scaled by (rx w / s, ry h / s) where s is the shortest side;
// the identity when s is 0.
[[nodiscard]] QTransform ellipseTransform(const QRectF &bounds, double cy, double rx, double ry);

// A decor gradient as a brush: centred horizontally, radius one shortest side, made elliptic.
[[nodiscard]] QBrush decorBrush(const BrivoGradientSpec &spec, const QRectF &bounds);

// One layer of a backdrop: a plain colour, or one elliptic radial gradient.
struct BrivoDecorLayer {
    std::optional<BrivoColor> color;
    std::optional<BrivoGradientSpec> gradient;
    bool operator==(const BrivoDecorLayer &) const = default;
};

// The layers of a backdrop, bottom first: the plain colour when there is one, then the
// gradients from the last of the list to the first, so that the first is painted on top.
[[nodiscard]] std::vector<BrivoDecorLayer> toDecorations(const BrivoDecorSpec &spec);

// Paints the backdrop's layers over bounds.
void paintDecorations(QPainter &p, const BrivoDecorSpec &spec, const QRectF &bounds);

}  // namespace brivo
