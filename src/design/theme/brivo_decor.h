#pragma once

#include "design/theme/brivo_theme.h"

#include <QBrush>
#include <QRectF>
#include <QTransform>

namespace brivo {

// Turns a radial gradient's circle into an ellipse over bounds: about the point
// (left + 0.5 w, top + cy h), scaled by (rx w / s, ry h / s) where s is the shortest side;
// the identity when s is 0.
[[nodiscard]] QTransform ellipseTransform(const QRectF &bounds, double cy, double rx, double ry);

// A decor gradient as a brush: centred horizontally, radius one shortest side, made elliptic.
[[nodiscard]] QBrush decorBrush(const BrivoGradientSpec &spec, const QRectF &bounds);

}  // namespace brivo
