#pragma once

// The hand-drawn generator: seeded strokes, fills and SVG path drawing. Every number is drawn
// in a fixed order from the options' sequence, and the floating-point operations keep their
// order, so one seed gives the same strokes everywhere.

#include <string>
#include <vector>

#include "features/editors/natif/draw/rough/rough_types.h"

namespace brivo::draw {

class RoughGenerator final {
public:
    Drawable line(const RoughOptions &options, double x1, double y1, double x2, double y2) const;
    Drawable linearPath(const Polyligne &points, const RoughOptions &options) const;
    Drawable rectangle(const RoughOptions &options, double width, double height) const;
    Drawable ellipse(const RoughOptions &options, double cx, double cy, double width,
                     double height) const;
    Drawable circle(const RoughOptions &options, double cx, double cy, double diameter) const;
    // The fill may turn the points and turn them back (floating-point error stays).
    Drawable polygon(Polyligne &points, const RoughOptions &options) const;
    Drawable curve(const Polyligne &points, const RoughOptions &options) const;
    // Throws ErreurFormatChemin on malformed path data.
    Drawable path(const std::string &d, const RoughOptions &options) const;
};

namespace rough {

struct EllipseParams {
    double increment = 0;
    double rx = 0;
    double ry = 0;
};
struct EllipseResult {
    Polyligne estimatedPoints;
    OpSet opset;
};

double _random(RoughOptions &o);
double _offset(RoughOptions &o, double min, double max, double gain = 1);
double _offsetOpt(RoughOptions &o, double x, double gain = 1);
void _line(std::vector<Op> &out, RoughOptions &o, bool overlay, double x1, double y1, double x2,
           double y2);
void _doubleLine(std::vector<Op> &out, RoughOptions &o, double x1, double y1, double x2, double y2,
                 bool filling = false);
OpSet linearPath(const Polyligne &points, bool close, RoughOptions &o);
OpSet rectangle(RoughOptions &o, double width, double height);
OpSet curve(const Polyligne &points, RoughOptions &o);
void _curveWithOffset(std::vector<Op> &out, const Polyligne &points, double offset,
                      RoughOptions &o);
void _curve(std::vector<Op> &out, const Polyligne &points, RoughOptions &o);
RoughOptions _cloneOptionsAlterSeed(const RoughOptions &o);
EllipseParams generateEllipseParams(RoughOptions &o, double width, double height);
EllipseResult ellipseWithParams(RoughOptions &o, const EllipseParams &p, double cx, double cy);
std::vector<Op> _merged(const std::vector<Op> &ops);

// Fills.
OpSet _fillPolygons(std::vector<Polyligne> &polygons, RoughOptions &o);
OpSet solidFillPolygon(const std::vector<Polyligne> &polygons, RoughOptions &o);
std::vector<std::array<Pt, 2>> hachureLines(std::vector<Polyligne> &polygons, double gap,
                                            double angle, double skipOffset);

// Path drawing and sampling.
OpSet svgPath(const std::string &d, RoughOptions &o);
std::vector<Polyligne> pointsOnPath(const std::string &d, double distance);

// Longest scan of a fill, in scan lines: beyond it the fill is left out.
inline constexpr double kScanMax = 1'000'000;

}  // namespace rough
}  // namespace brivo::draw
