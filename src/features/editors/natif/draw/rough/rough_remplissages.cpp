// Fills of closed shapes: solid areas and patterns of hand-drawn strokes clipped to the shape by
// a scan-line pass.

#include <algorithm>
#include <cmath>

#include "features/editors/natif/draw/rough/js_num.h"
#include "features/editors/natif/draw/rough/rough_generator.h"

namespace brivo::draw::rough {

namespace {

using Ligne = std::array<Pt, 2>;

constexpr double kDegres = 0.017453292519943295;

struct Edge {
    double yMin, yMax, x, inverseSlope;
};

// Top-down merge sort with one working copy; the right element goes first only when strictly
// smaller, so equal elements keep their order.
template <typename T, typename Cmp>
void triStable(std::vector<T> &v, Cmp cmp)
{
    if (v.size() < 2)
        return;
    if (v.size() <= 16) {
        // Short lists (the active edges of a scan line): a stable insertion sort orders them
        // exactly as the merge sort does, without its working copy.
        for (std::size_t i = 1; i < v.size(); ++i) {
            T x = v[i];
            std::size_t j = i;
            while (j > 0 && cmp(x, v[j - 1]) < 0) {
                v[j] = v[j - 1];
                --j;
            }
            v[j] = x;
        }
        return;
    }
    std::vector<T> travail(v.size());
    auto fusion = [&](auto &&self, std::size_t lo, std::size_t hi) -> void {
        if (hi - lo <= 1)
            return;
        const std::size_t mid = (lo + hi) / 2;
        self(self, lo, mid);
        self(self, mid, hi);
        std::size_t i = lo, j = mid, k = lo;
        while (i < mid && j < hi) {
            if (cmp(v[j], v[i]) < 0)
                travail[k++] = v[j++];
            else
                travail[k++] = v[i++];
        }
        while (i < mid)
            travail[k++] = v[i++];
        while (j < hi)
            travail[k++] = v[j++];
        std::copy(travail.begin() + std::ptrdiff_t(lo), travail.begin() + std::ptrdiff_t(hi),
                  v.begin() + std::ptrdiff_t(lo));
    };
    fusion(fusion, 0, v.size());
}

int signe(double d) { return d < 0 ? -1 : (d > 0 ? 1 : 0); }

void rotatePoints(Polyligne &points, double degrees)
{
    if (points.empty())
        return;
    const double a = degrees * kDegres;
    const double c = std::cos(a), s = std::sin(a);
    for (Pt &p : points) {
        const double x = ((p.x - 0) * c) - ((p.y - 0) * s) + 0;
        const double y = ((p.x - 0) * s) + ((p.y - 0) * c) + 0;
        p = {x, y};
    }
}

void rotateLines(std::vector<Ligne> &lines, double degrees)
{
    if (lines.empty())
        return;
    const double a = degrees * kDegres;
    const double c = std::cos(a), s = std::sin(a);
    for (Ligne &l : lines)
        for (Pt &p : l) {
            const double x = ((p.x - 0) * c) - ((p.y - 0) * s) + 0;
            const double y = ((p.x - 0) * s) + ((p.y - 0) * c) + 0;
            p = {x, y};
        }
}

std::vector<Ligne> straightHachureLines(const std::vector<Polyligne> &polygons, double gap,
                                        double skipOffset)
{
    std::vector<Ligne> lines;
    std::vector<Edge> edges;
    for (const Polyligne &polygon : polygons) {
        Polyligne vertices = polygon;
        if (vertices.empty())
            continue;
        if (vertices.front().x != vertices.back().x || vertices.front().y != vertices.back().y)
            vertices.push_back(vertices.front());
        if (vertices.size() <= 2)
            continue;
        for (std::size_t i = 0; i + 1 < vertices.size(); ++i) {
            const Pt &p1 = vertices[i];
            const Pt &p2 = vertices[i + 1];
            if (p1.y != p2.y) {
                const double yMin = std::min(p1.y, p2.y);
                edges.push_back({yMin, std::max(p1.y, p2.y), yMin == p1.y ? p1.x : p2.x,
                                 (p2.x - p1.x) / (p2.y - p1.y)});
            }
        }
    }
    gap = std::max(gap, 0.1);
    if (edges.empty())
        return lines;
    // A scan over non-finite coordinates would never end; a scan of millions of lines is no
    // picture anyone can see. Both leave the fill out.
    double yBas = edges[0].yMin, yHaut = edges[0].yMax;
    for (const Edge &e : edges) {
        if (!std::isfinite(e.yMin) || !std::isfinite(e.yMax) || !std::isfinite(e.x))
            return lines;
        yBas = std::min(yBas, e.yMin);
        yHaut = std::max(yHaut, e.yMax);
    }
    if (!(skipOffset > 0) || !std::isfinite(skipOffset) || (yHaut - yBas) / skipOffset > kScanMax)
        return lines;
    triStable(edges, [](const Edge &e1, const Edge &e2) {
        if (e1.yMin < e2.yMin)
            return -1;
        if (e1.yMin > e2.yMin)
            return 1;
        if (e1.x < e2.x)
            return -1;
        if (e1.x > e2.x)
            return 1;
        if (e1.yMax == e2.yMax)
            return 0;
        return signe(e1.yMax - e2.yMax);
    });
    struct Actif {
        Edge *edge;
        double s;
    };
    std::vector<Actif> active;
    std::size_t prochain = 0;
    double y = edges[0].yMin;
    double iteration = 0;
    while (!active.empty() || prochain < edges.size()) {
        while (prochain < edges.size() && !(edges[prochain].yMin > y)) {
            active.push_back({&edges[prochain], y});
            ++prochain;
        }
        active.erase(std::remove_if(active.begin(), active.end(),
                                    [y](const Actif &a) { return a.edge->yMax <= y; }),
                     active.end());
        triStable(active, [](const Actif &a, const Actif &b) {
            if (a.edge->x == b.edge->x)
                return 0;
            return signe(a.edge->x - b.edge->x);
        });
        if ((skipOffset != 1 || std::fmod(iteration, gap) == 0) && active.size() > 1) {
            for (std::size_t i = 0; i + 1 < active.size(); i += 2)
                lines.push_back(
                    {Pt{jsRound(active[i].edge->x), y}, Pt{jsRound(active[i + 1].edge->x), y}});
        }
        y = y + skipOffset;
        for (Actif &a : active)
            a.edge->x = a.edge->x + (skipOffset * a.edge->inverseSlope);
        iteration = iteration + 1;
    }
    return lines;
}

std::vector<Ligne> polygonHachureLines(std::vector<Polyligne> &polygons, RoughOptions &o)
{
    const double angle = o.hachureAngle;
    const double gap = std::max(o.ecartEffectif(), 0.1);
    double skipOffset = 1;
    if (o.roughness >= 1) {
        double v = o.random ? o.random->next() : 0;
        if (v == 0)
            v = RoughRandom::repli();
        if (v > 0.7)
            skipOffset = gap;
    }
    return hachureLines(polygons, gap, angle + 90, skipOffset == 0 ? 1 : skipOffset);
}

double lineLength(const Ligne &l)
{
    return std::sqrt(((l[0].x - l[1].x) * (l[0].x - l[1].x))
                     + ((l[0].y - l[1].y) * (l[0].y - l[1].y)));
}

void renderLines(std::vector<Op> &out, const std::vector<Ligne> &lines, RoughOptions &o)
{
    out.reserve(out.size() + 4 * lines.size());
    for (const Ligne &l : lines) {
        _line(out, o, false, l[0].x, l[0].y, l[1].x, l[1].y);
        _line(out, o, true, l[0].x, l[0].y, l[1].x, l[1].y);
    }
}

OpSet hachure(std::vector<Polyligne> &polygons, RoughOptions &o)
{
    OpSet set;
    set.kind = OpSetKind::fillSketch;
    renderLines(set.ops, polygonHachureLines(polygons, o), o);
    return set;
}

// More pieces than this on one fill line is no longer a pattern; the line is left out. A whole
// fill stops adding pieces past the second bound.
constexpr double kPiecesMax = 100'000;
constexpr double kPiecesRemplissageMax = 1'000'000;

std::vector<Op> dashed(const std::vector<Ligne> &lines, RoughOptions &o)
{
    std::vector<Op> ops;
    double total = 0;
    const double dash = o.ecartEffectif();
    const double gap = o.ecartEffectif();
    for (const Ligne &line : lines) {
        const double length = lineLength(line);
        const double count = std::floor(length / (dash + gap));
        if (!std::isfinite(count) || count > kPiecesMax)
            continue;
        if ((total += count) > kPiecesRemplissageMax)
            break;
        const double startOffset = ((length + gap) - (count * (dash + gap))) / 2;
        Pt p1 = line[0], p2 = line[1];
        if (p1.x > p2.x)
            std::swap(p1, p2);
        const double alpha = std::atan((p2.y - p1.y) / (p2.x - p1.x));
        for (double i = 0; i < count; i = i + 1) {
            const double lstart = i * (dash + gap);
            const double lend = lstart + dash;
            const double sx = (p1.x + (lstart * std::cos(alpha))) + (startOffset * std::cos(alpha));
            const double sy = (p1.y + (lstart * std::sin(alpha))) + (startOffset * std::sin(alpha));
            const double ex = (p1.x + (lend * std::cos(alpha))) + (startOffset * std::cos(alpha));
            const double ey = (p1.y + (lend * std::sin(alpha))) + (startOffset * std::sin(alpha));
            _line(ops, o, false, sx, sy, ex, ey);
            _line(ops, o, true, sx, sy, ex, ey);
        }
    }
    return ops;
}

std::vector<Op> zigzagLines(const std::vector<Ligne> &lines, RoughOptions &o, double step)
{
    std::vector<Op> ops;
    double total = 0;
    for (const Ligne &line : lines) {
        const double length = lineLength(line);
        const double count = jsRound(length / (step * 2));
        if (!std::isfinite(count) || count > kPiecesMax)
            continue;
        if ((total += count) > kPiecesRemplissageMax)
            break;
        Pt p1 = line[0], p2 = line[1];
        if (p1.x > p2.x)
            std::swap(p1, p2);
        const double alpha = std::atan((p2.y - p1.y) / (p2.x - p1.x));
        const double dz = std::sqrt((step * step) * 2);
        for (double i = 0; i < count; i = i + 1) {
            const double lstart = (2 * i) * step;
            const double lend = ((2 * i) + 2) * step;
            const Pt start{p1.x + (lstart * std::cos(alpha)), p1.y + (lstart * std::sin(alpha))};
            const Pt end{p1.x + (lend * std::cos(alpha)), p1.y + (lend * std::sin(alpha))};
            const Pt middle{start.x + (dz * std::cos(alpha + 0.7853981633974483)),
                            start.y + (dz * std::sin(alpha + 0.7853981633974483))};
            _line(ops, o, false, start.x, start.y, middle.x, middle.y);
            _line(ops, o, true, start.x, start.y, middle.x, middle.y);
            _line(ops, o, false, middle.x, middle.y, end.x, end.y);
            _line(ops, o, true, middle.x, middle.y, end.x, end.y);
        }
    }
    return ops;
}

OpSet dots(const std::vector<Ligne> &lines, RoughOptions &o)
{
    OpSet set;
    set.kind = OpSetKind::fillSketch;
    const double gap = std::max(o.ecartEffectif(), 0.1);
    const double size = o.fillLineWidth < 0 ? o.strokeWidth / 2 : o.fillLineWidth;
    const double ro = gap / 4;
    double total = 0;
    for (const Ligne &line : lines) {
        const double length = lineLength(line);
        const double count = std::ceil(length / gap) - 1;
        if (!std::isfinite(count) || count > kPiecesMax)
            continue;
        if ((total += count) > kPiecesRemplissageMax)
            break;
        const double offset = length - (count * gap);
        const double x = ((line[0].x + line[1].x) / 2) - ro;
        const double minY = std::min(line[0].y, line[1].y);
        for (double i = 0; i < count; i = i + 1) {
            const double y = (minY + offset) + (i * gap);
            const double cx = (x - ro) + ((RoughRandom::repli() * 2) * ro);
            const double cy = (y - ro) + ((RoughRandom::repli() * 2) * ro);
            const EllipseParams params = generateEllipseParams(o, size, size);
            EllipseResult e = ellipseWithParams(o, params, cx, cy);
            set.ops.insert(set.ops.end(), e.opset.ops.begin(), e.opset.ops.end());
        }
    }
    return set;
}

}  // namespace

std::vector<Ligne> hachureLines(std::vector<Polyligne> &polygons, double gap, double angle,
                                double skipOffset)
{
    gap = std::max(gap, 0.1);
    if (angle != 0)
        for (Polyligne &p : polygons)
            rotatePoints(p, angle);
    std::vector<Ligne> lines = straightHachureLines(polygons, gap, skipOffset);
    if (angle != 0) {
        for (Polyligne &p : polygons)
            rotatePoints(p, -angle);
        rotateLines(lines, -angle);
    }
    return lines;
}

OpSet _fillPolygons(std::vector<Polyligne> &polygons, RoughOptions &o)
{
    const std::string &style = o.fillStyle;
    if (style == "zigzag") {
        const double gap = std::max(o.ecartEffectif(), 0.1);
        RoughOptions o2 = o.copie();
        o2.hachureGap = gap;
        const std::vector<Ligne> lines = polygonHachureLines(polygons, o2);
        const double a = o.hachureAngle * kDegres;
        const double dx = (gap * 0.5) * std::cos(a);
        const double dy = (gap * 0.5) * std::sin(a);
        std::vector<Ligne> segments;
        segments.reserve(2 * lines.size());
        for (const Ligne &l : lines) {
            const double longueur = lineLength(l);
            if (longueur != 0 && longueur == longueur) {
                segments.push_back({Pt{l[0].x - dx, l[0].y + dy}, l[1]});
                segments.push_back({Pt{l[0].x + dx, l[0].y - dy}, l[1]});
            }
        }
        OpSet set;
        set.kind = OpSetKind::fillSketch;
        renderLines(set.ops, segments, o);
        return set;
    }
    if (style == "cross-hatch") {
        OpSet set = hachure(polygons, o);
        RoughOptions o2 = o.copie();
        o2.hachureAngle = o.hachureAngle + 90;
        OpSet set2 = hachure(polygons, o2);
        set.ops.insert(set.ops.end(), set2.ops.begin(), set2.ops.end());
        return set;
    }
    if (style == "dots") {
        RoughOptions o2 = o.copie();
        o2.hachureAngle = 0;
        return dots(polygonHachureLines(polygons, o2), o2);
    }
    if (style == "dashed") {
        OpSet set;
        set.kind = OpSetKind::fillSketch;
        set.ops = dashed(polygonHachureLines(polygons, o), o);
        return set;
    }
    if (style == "zigzag-line") {
        const double g = o.ecartEffectif();
        const double step = g;
        RoughOptions o2 = o.copie();
        o2.hachureGap = g + step;
        OpSet set;
        set.kind = OpSetKind::fillSketch;
        set.ops = zigzagLines(polygonHachureLines(polygons, o2), o2, step);
        return set;
    }
    return hachure(polygons, o);
}

OpSet solidFillPolygon(const std::vector<Polyligne> &polygons, RoughOptions &o)
{
    OpSet set;
    set.kind = OpSetKind::fillPath;
    for (const Polyligne &points : polygons) {
        if (points.size() <= 2)
            continue;
        {
            const double x = points[0].x + _offset(o, -2, 2);
            const double y = points[0].y + _offset(o, -2, 2);
            set.ops.push_back(opMove(x, y));
        }
        for (std::size_t i = 1; i < points.size(); ++i) {
            const double x = points[i].x + _offset(o, -2, 2);
            const double y = points[i].y + _offset(o, -2, 2);
            set.ops.push_back(opLine(x, y));
        }
    }
    return set;
}

}  // namespace brivo::draw::rough
