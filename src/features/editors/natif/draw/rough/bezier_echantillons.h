#pragma once

// Sampling of cubic Bézier chains, smooth chains through points, and polyline simplification.

#include <stdexcept>

#include "features/editors/natif/draw/rough/rough_types.h"

namespace brivo::draw {

Polyligne pointsOnBezierCurves(const Polyligne &points, double tolerance, double distance = 0);
// Throws std::invalid_argument for fewer than three points.
Polyligne curveToBezier(const Polyligne &points);
Polyligne simplify(const Polyligne &points, double distance);
Polyligne &simplifyPoints(const Polyligne &points, std::size_t start, std::size_t end,
                          double epsilon, Polyligne &out);

}  // namespace brivo::draw
