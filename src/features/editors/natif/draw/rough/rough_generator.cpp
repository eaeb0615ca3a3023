#include "features/editors/natif/draw/rough/rough_generator.h"

#include <algorithm>
#include <cmath>

#include "features/editors/natif/draw/rough/bezier_echantillons.h"

namespace brivo::draw {

namespace rough {

namespace {
constexpr double kDeuxPi = 6.283185307179586;
constexpr double kDemiPi = 1.5707963267948966;
}  // namespace

double _random(RoughOptions &o)
{
    if (!o.random)
        o.random = std::make_shared<RoughRandom>(o.seed);
    return o.random->next();
}

double _offset(RoughOptions &o, double min, double max, double gain)
{
    const double g = o.roughness * gain;
    const double r = _random(o);
    return g * ((r * (max - min)) + min);
}

double _offsetOpt(RoughOptions &o, double x, double gain) { return _offset(o, -x, x, gain); }

void _line(std::vector<Op> &out, RoughOptions &o, bool overlay, double x1, double y1, double x2,
           double y2)
{
    const double lengthSq = ((x1 - x2) * (x1 - x2)) + ((y1 - y2) * (y1 - y2));
    const double length = std::sqrt(lengthSq);
    double gain = 1;
    if (length < 200)
        gain = 1;
    else if (length > 500)
        gain = 0.4;
    else
        gain = (length * -0.0016668) + 1.233334;
    double offset = o.maxOffset;
    if (lengthSq < 400)
        offset = length / 10;
    const double halfOffset = offset / 2;
    const double divergePoint = (_random(o) * 0.2) + 0.2;
    const double midDispX = _offsetOpt(o, ((y2 - y1) * 2) / 200, gain);
    const double midDispY = _offsetOpt(o, ((x1 - x2) * 2) / 200, gain);
    const double jitter = overlay ? halfOffset : offset;
    auto R = [&]() { return _offsetOpt(o, jitter, gain); };
    if (o.keepVertices) {
        out.push_back(opMove(x1, y1));
    } else {
        const double mx = x1 + R();
        const double my = y1 + R();
        out.push_back(opMove(mx, my));
    }
    const double a = ((midDispX + x1) + ((x2 - x1) * divergePoint)) + R();
    const double b = ((midDispY + y1) + ((y2 - y1) * divergePoint)) + R();
    const double c = ((midDispX + x1) + (((x2 - x1) * 2) * divergePoint)) + R();
    const double d = ((midDispY + y1) + (((y2 - y1) * 2) * divergePoint)) + R();
    if (o.keepVertices) {
        out.push_back(opCurve(a, b, c, d, x2, y2));
    } else {
        const double e = x2 + R();
        const double f = y2 + R();
        out.push_back(opCurve(a, b, c, d, e, f));
    }
}

void _doubleLine(std::vector<Op> &out, RoughOptions &o, double x1, double y1, double x2, double y2,
                 bool filling)
{
    const bool single = filling ? o.singleStrokeFill : o.singleStroke;
    _line(out, o, false, x1, y1, x2, y2);
    if (!single)
        _line(out, o, true, x1, y1, x2, y2);
}

OpSet linearPath(const Polyligne &points, bool close, RoughOptions &o)
{
    OpSet set;
    const std::size_t n = points.size();
    if (n > 2) {
        set.ops.reserve(4 * n);
        for (std::size_t i = 0; i + 1 < n; ++i)
            _doubleLine(set.ops, o, points[i].x, points[i].y, points[i + 1].x, points[i + 1].y);
        if (close)
            _doubleLine(set.ops, o, points[n - 1].x, points[n - 1].y, points[0].x, points[0].y);
    } else if (n == 2) {
        _doubleLine(set.ops, o, points[0].x, points[0].y, points[1].x, points[1].y);
    }
    return set;
}

OpSet rectangle(RoughOptions &o, double width, double height)
{
    const Polyligne pts{{0, 0}, {width + 0, 0}, {width + 0, height + 0}, {0, height + 0}};
    return linearPath(pts, true, o);
}

void _curve(std::vector<Op> &out, const Polyligne &p, RoughOptions &o)
{
    const std::size_t n = p.size();
    if (n >= 4) {
        out.push_back(opMove(p[1].x, p[1].y));
        for (std::size_t i = 1; i + 2 < n; ++i) {
            out.push_back(opCurve(p[i].x + (p[i + 1].x - p[i - 1].x) / 6,
                                  p[i].y + (p[i + 1].y - p[i - 1].y) / 6,
                                  p[i + 1].x + (p[i].x - p[i + 2].x) / 6,
                                  p[i + 1].y + (p[i].y - p[i + 2].y) / 6, p[i + 1].x, p[i + 1].y));
        }
    } else if (n == 3) {
        out.push_back(opMove(p[1].x, p[1].y));
        out.push_back(opCurve(p[1].x, p[1].y, p[2].x, p[2].y, p[2].x, p[2].y));
    } else if (n == 2) {
        _doubleLine(out, o, p[0].x, p[0].y, p[1].x, p[1].y);
    }
}

void _curveWithOffset(std::vector<Op> &out, const Polyligne &points, double offset, RoughOptions &o)
{
    if (points.empty())
        return;
    Polyligne ps;
    ps.reserve(points.size() + 2);
    auto jitter = [&](const Pt &p) {
        const double x = p.x + _offsetOpt(o, offset);
        const double y = p.y + _offsetOpt(o, offset);
        ps.push_back({x, y});
    };
    jitter(points[0]);
    jitter(points[0]);
    for (std::size_t i = 1; i < points.size(); ++i) {
        jitter(points[i]);
        if (i == points.size() - 1)
            jitter(points[i]);
    }
    _curve(out, ps, o);
}

RoughOptions _cloneOptionsAlterSeed(const RoughOptions &o)
{
    RoughOptions c = o.copie();
    c.random.reset();
    if (o.seed != 0)
        c.seed = o.seed + 1;
    return c;
}

OpSet curve(const Polyligne &points, RoughOptions &o)
{
    OpSet set;
    _curveWithOffset(set.ops, points, (o.roughness * 0.2) + 1, o);
    if (!o.singleStroke) {
        RoughOptions o2 = _cloneOptionsAlterSeed(o);
        _curveWithOffset(set.ops, points, ((o.roughness * 0.22) + 1) * 1.5, o2);
    }
    return set;
}

EllipseParams generateEllipseParams(RoughOptions &o, double width, double height)
{
    const double a = width / 2;
    const double b = height / 2;
    const double psq = std::sqrt(std::sqrt(((a * a) + (b * b)) / 2) * kDeuxPi);
    const double stepCount =
        std::ceil(std::max(o.curveSteps, (o.curveSteps / std::sqrt(200.0)) * psq));
    EllipseParams p;
    p.increment = kDeuxPi / stepCount;
    double rx = std::fabs(a);
    double ry = std::fabs(b);
    const double k = 1 - o.curveFit;
    rx = rx + _offsetOpt(o, rx * k);
    ry = ry + _offsetOpt(o, ry * k);
    p.rx = rx;
    p.ry = ry;
    return p;
}

namespace {

// Steps of an ellipse past this count are not drawn (a non-finite or huge radius would make
// the loop endless or exhaust memory).
constexpr double kPasEllipseMax = 1'000'000;

void computeEllipsePoints(RoughOptions &o, double increment, double cx, double cy, double rx,
                          double ry, double offset, double overlap, Polyligne *all, Polyligne *core)
{
    if (!(increment > 0) || !std::isfinite(increment) || kDeuxPi / increment > kPasEllipseMax)
        return;
    if (o.roughness != 0) {
        const double radOffset = _offsetOpt(o, 0.5) - kDemiPi;
        {
            const double x =
                (_offsetOpt(o, offset) + cx) + ((rx * 0.9) * std::cos(radOffset - increment));
            const double y =
                (_offsetOpt(o, offset) + cy) + ((ry * 0.9) * std::sin(radOffset - increment));
            all->push_back({x, y});
        }
        const double endAngle = radOffset + kDeuxPi;
        for (double angle = radOffset; angle < endAngle - 0.01; angle = angle + increment) {
            const double x = (_offsetOpt(o, offset) + cx) + (rx * std::cos(angle));
            const double y = (_offsetOpt(o, offset) + cy) + (ry * std::sin(angle));
            all->push_back({x, y});
            if (core)
                core->push_back({x, y});
        }
        auto fin = [&](double f, double theta) {
            const double x = (_offsetOpt(o, offset) + cx) + ((rx * f) * std::cos(theta));
            const double y = (_offsetOpt(o, offset) + cy) + ((ry * f) * std::sin(theta));
            all->push_back({x, y});
        };
        fin(1, endAngle + (overlap * 0.5));
        fin(0.98, radOffset + overlap);
        fin(0.9, radOffset + (overlap * 0.5));
    } else {
        const double step = increment / 4;
        all->push_back({cx + (rx * std::cos(-step)), cy + (ry * std::sin(-step))});
        for (double angle = 0; angle <= kDeuxPi; angle = angle + step) {
            const Pt p{cx + (rx * std::cos(angle)), cy + (ry * std::sin(angle))};
            all->push_back(p);
            if (core)
                core->push_back(p);
        }
        all->push_back({cx + (rx * std::cos(0.0)), cy + (ry * std::sin(0.0))});
        all->push_back({cx + (rx * std::cos(step)), cy + (ry * std::sin(step))});
    }
}

}  // namespace

EllipseResult ellipseWithParams(RoughOptions &o, const EllipseParams &p, double cx, double cy)
{
    const double inner = _offset(o, 0.4, 1);
    const double factor = _offset(o, 0.1, inner);
    const double overlap = p.increment * factor;
    EllipseResult r;
    Polyligne all;
    computeEllipsePoints(o, p.increment, cx, cy, p.rx, p.ry, 1, overlap, &all, &r.estimatedPoints);
    _curve(r.opset.ops, all, o);
    if (!o.singleStroke && o.roughness != 0) {
        Polyligne all2;
        computeEllipsePoints(o, p.increment, cx, cy, p.rx, p.ry, 1.5, 0, &all2, nullptr);
        _curve(r.opset.ops, all2, o);
    }
    return r;
}

std::vector<Op> _merged(const std::vector<Op> &ops)
{
    std::vector<Op> out;
    out.reserve(ops.size());
    for (std::size_t i = 0; i < ops.size(); ++i)
        if (i == 0 || ops[i].kind != OpKind::move)
            out.push_back(ops[i]);
    return out;
}

}  // namespace rough

using namespace rough;

namespace {

Drawable faire(const char *shape, std::vector<OpSet> sets, RoughOptions o)
{
    return Drawable{shape, std::move(sets), std::move(o)};
}

}  // namespace

Drawable RoughGenerator::line(const RoughOptions &options, double x1, double y1, double x2,
                              double y2) const
{
    RoughOptions o = options.copie();
    OpSet set;
    _doubleLine(set.ops, o, x1, y1, x2, y2);
    std::vector<OpSet> sets;
    sets.push_back(std::move(set));
    return faire("line", std::move(sets), std::move(o));
}

Drawable RoughGenerator::linearPath(const Polyligne &points, const RoughOptions &options) const
{
    RoughOptions o = options.copie();
    std::vector<OpSet> sets;
    sets.push_back(rough::linearPath(points, false, o));
    return faire("linearPath", std::move(sets), std::move(o));
}

Drawable RoughGenerator::rectangle(const RoughOptions &options, double width, double height) const
{
    RoughOptions o = options.copie();
    std::vector<OpSet> sets;
    OpSet outline = rough::rectangle(o, width, height);
    if (o.aFill()) {
        std::vector<Polyligne> polys{
            {{0, 0}, {width + 0, 0}, {width + 0, height + 0}, {0, height + 0}}};
        if (o.fillStyle == "solid")
            sets.push_back(solidFillPolygon(polys, o));
        else
            sets.push_back(_fillPolygons(polys, o));
    }
    if (o.stroke != "none")
        sets.push_back(std::move(outline));
    return faire("rectangle", std::move(sets), std::move(o));
}

Drawable RoughGenerator::ellipse(const RoughOptions &options, double cx, double cy, double width,
                                 double height) const
{
    RoughOptions o = options.copie();
    std::vector<OpSet> sets;
    const EllipseParams params = generateEllipseParams(o, width, height);
    EllipseResult res = ellipseWithParams(o, params, cx, cy);
    if (o.aFill()) {
        if (o.fillStyle == "solid") {
            OpSet shape = ellipseWithParams(o, params, cx, cy).opset;
            shape.kind = OpSetKind::fillPath;
            sets.push_back(std::move(shape));
        } else {
            std::vector<Polyligne> polys{std::move(res.estimatedPoints)};
            sets.push_back(_fillPolygons(polys, o));
        }
    }
    if (o.stroke != "none")
        sets.push_back(std::move(res.opset));
    return faire("ellipse", std::move(sets), std::move(o));
}

Drawable RoughGenerator::circle(const RoughOptions &options, double cx, double cy,
                                double diameter) const
{
    Drawable d = ellipse(options, cx, cy, diameter, diameter);
    d.shape = "circle";
    return d;
}

Drawable RoughGenerator::polygon(Polyligne &points, const RoughOptions &options) const
{
    RoughOptions o = options.copie();
    std::vector<OpSet> sets;
    OpSet outline = rough::linearPath(points, true, o);
    if (o.aFill()) {
        std::vector<Polyligne> polys{points};
        if (o.fillStyle == "solid")
            sets.push_back(solidFillPolygon(polys, o));
        else
            sets.push_back(_fillPolygons(polys, o));
        points = std::move(polys[0]);
    }
    if (o.stroke != "none")
        sets.push_back(std::move(outline));
    return faire("polygon", std::move(sets), std::move(o));
}

Drawable RoughGenerator::curve(const Polyligne &points, const RoughOptions &options) const
{
    RoughOptions o = options.copie();
    std::vector<OpSet> sets;
    OpSet outline = rough::curve(points, o);
    if (o.aFill() && *o.fill != "none" && points.size() > 2) {
        if (o.fillStyle == "solid") {
            RoughOptions o2 = o.copie();
            o2.singleStroke = true;
            o2.roughness = o.roughness != 0 ? o.roughness + o.solidFillRoughnessGain : 0;
            OpSet fillShape = rough::curve(points, o2);
            OpSet fill;
            fill.kind = OpSetKind::fillPath;
            fill.ops = _merged(fillShape.ops);
            sets.push_back(std::move(fill));
        } else {
            std::vector<Polyligne> polys{
                pointsOnBezierCurves(curveToBezier(points), 10, (o.roughness + 1) / 2)};
            sets.push_back(_fillPolygons(polys, o));
        }
    }
    if (o.stroke != "none")
        sets.push_back(std::move(outline));
    return faire("curve", std::move(sets), std::move(o));
}

}  // namespace brivo::draw
