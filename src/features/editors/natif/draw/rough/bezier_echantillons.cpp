#include "features/editors/natif/draw/rough/bezier_echantillons.h"

#include <algorithm>
#include <cmath>

namespace brivo::draw {

namespace {

double distSq(const Pt &a, const Pt &b)
{
    return ((a.x - b.x) * (a.x - b.x)) + ((a.y - b.y) * (a.y - b.y));
}

Pt lerp(const Pt &a, const Pt &b, double t)
{
    return {a.x + ((b.x - a.x) * t), a.y + ((b.y - a.y) * t)};
}

double distToSegSq(const Pt &p, const Pt &v, const Pt &w)
{
    const double l2 = distSq(v, w);
    if (l2 == 0)
        return distSq(p, v);
    double t = (((p.x - v.x) * (w.x - v.x)) + ((p.y - v.y) * (w.y - v.y))) / l2;
    t = std::max(0.0, std::min(1.0, t));
    return distSq(p, lerp(v, w, t));
}

double flatness(const Pt *p)
{
    const double ux = ((3 * p[1].x) - (2 * p[0].x)) - p[3].x;
    const double uy = ((3 * p[1].y) - (2 * p[0].y)) - p[3].y;
    const double vx = ((3 * p[2].x) - (2 * p[3].x)) - p[0].x;
    const double vy = ((3 * p[2].y) - (2 * p[3].y)) - p[0].y;
    return std::max(ux * ux, vx * vx) + std::max(uy * uy, vy * vy);
}

// Splitting is bounded: a non-finite chain never gets flat, and each level doubles the work, so
// it stops after this many halvings (a curve a billion units long is flat long before).
constexpr int kProfondeurMax = 16;

void split(const Pt *p, double tolerance, Polyligne &out, int profondeur)
{
    const double f = flatness(p);
    if (f < tolerance || !std::isfinite(f) || profondeur >= kProfondeurMax) {
        if (out.empty() || std::sqrt(distSq(out.back(), p[0])) > 1)
            out.push_back(p[0]);
        out.push_back(p[3]);
        return;
    }
    const double t = 0.5;
    const Pt q1 = lerp(p[0], p[1], t), q2 = lerp(p[1], p[2], t), q3 = lerp(p[2], p[3], t);
    const Pt r1 = lerp(q1, q2, t), r2 = lerp(q2, q3, t);
    const Pt m = lerp(r1, r2, t);
    const Pt a[4] = {p[0], q1, r1, m};
    const Pt b[4] = {m, r2, q3, p[3]};
    split(a, tolerance, out, profondeur + 1);
    split(b, tolerance, out, profondeur + 1);
}

}  // namespace

Polyligne pointsOnBezierCurves(const Polyligne &points, double tolerance, double distance)
{
    Polyligne out;
    const double segments = (double(points.size()) - 1) / 3;
    for (std::size_t i = 0; double(i) < segments; ++i) {
        if (3 * i + 3 >= points.size())
            break;
        split(points.data() + 3 * i, tolerance, out, 0);
    }
    if (distance > 0 && !out.empty()) {
        Polyligne simple;
        return simplifyPoints(out, 0, out.size(), distance, simple);
    }
    return out;
}

Polyligne curveToBezier(const Polyligne &points)
{
    if (points.size() < 3)
        throw std::invalid_argument("A curve must have at least three points.");
    Polyligne out;
    if (points.size() == 3) {
        out = {points[0], points[1], points[2], points[2]};
        return out;
    }
    Polyligne e;
    e.reserve(points.size() + 2);
    e.push_back(points[0]);
    e.insert(e.end(), points.begin(), points.end());
    e.push_back(points.back());
    out.reserve(3 * e.size());
    out.push_back(e[0]);
    for (std::size_t i = 1; i + 2 < e.size(); ++i) {
        out.push_back(
            {e[i].x + (e[i + 1].x - e[i - 1].x) / 6, e[i].y + (e[i + 1].y - e[i - 1].y) / 6});
        out.push_back(
            {e[i + 1].x + (e[i].x - e[i + 2].x) / 6, e[i + 1].y + (e[i].y - e[i + 2].y) / 6});
        out.push_back(e[i + 1]);
    }
    return out;
}

Polyligne &simplifyPoints(const Polyligne &points, std::size_t start, std::size_t end,
                          double epsilon, Polyligne &out)
{
    const Pt s = points[start];
    const Pt e = points[end - 1];
    double maxDistSq = 0;
    std::size_t maxIndex = 1;
    for (std::size_t i = start + 1; i + 1 < end; ++i) {
        const double d = distToSegSq(points[i], s, e);
        if (d > maxDistSq) {
            maxDistSq = d;
            maxIndex = i;
        }
    }
    // A split point must lie strictly inside the range, or the recursion would not shrink it
    // (a negative tolerance would otherwise split a range of two points forever).
    if (std::sqrt(maxDistSq) > epsilon && maxIndex > start && maxIndex + 1 < end) {
        simplifyPoints(points, start, maxIndex + 1, epsilon, out);
        simplifyPoints(points, maxIndex, end, epsilon, out);
    } else {
        if (out.empty())
            out.push_back(s);
        out.push_back(e);
    }
    return out;
}

Polyligne simplify(const Polyligne &points, double distance)
{
    Polyligne out;
    if (points.empty())
        return out;
    return simplifyPoints(points, 0, points.size(), distance, out);
}

}  // namespace brivo::draw
