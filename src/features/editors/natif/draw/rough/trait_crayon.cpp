#include "features/editors/natif/draw/rough/trait_crayon.h"

#include <algorithm>
#include <cmath>

#include "features/editors/natif/draw/modele/element_excalidraw.h"
#include "features/editors/natif/draw/rough/js_num.h"

namespace brivo::draw {

namespace {

constexpr double kH = 3.1416926535897933;

Pt neg(Pt a) { return {-a.x, -a.y}; }
Pt add(Pt a, Pt b) { return {a.x + b.x, a.y + b.y}; }
Pt sub(Pt a, Pt b) { return {a.x - b.x, a.y - b.y}; }
Pt mul(Pt a, double k) { return {a.x * k, a.y * k}; }
Pt divi(Pt a, double k) { return {a.x / k, a.y / k}; }
Pt per(Pt a) { return {a.y, -a.x}; }
double len(Pt a) { return jsHypot2(a.x, a.y); }
Pt uni(Pt a) { return divi(a, len(a)); }
Pt prj(Pt a, Pt b, double k) { return add(a, mul(b, k)); }
double dpr(Pt a, Pt b) { return a.x * b.x + a.y * b.y; }
double dist2(Pt a, Pt b)
{
    const Pt d = sub(a, b);
    return d.x * d.x + d.y * d.y;
}
Pt rotAround(Pt a, Pt c, double r)
{
    const double s = std::sin(r), co = std::cos(r);
    const double px = a.x - c.x, py = a.y - c.y;
    return {px * co - py * s + c.x, px * s + py * co + c.y};
}
Pt lrp(Pt a, Pt b, double t) { return add(a, mul(sub(b, a), t)); }
bool egal(Pt a, Pt b) { return a.x == b.x && a.y == b.y; }

double courbe(double t) { return std::sin((t * M_PI) / 2); }

double strokeRadius(double size, double pressure, double effect)
{
    return size * courbe(0.5 - (0.5 - pressure) * effect);
}

}  // namespace

FreehandOptions optionsCrayon(bool exactLastPoint, bool simulatePressure, double strokeWidth)
{
    FreehandOptions o;
    o.size = strokeWidth * 4.25;
    o.simulatePressure = simulatePressure;
    o.exactLastPoint = exactLastPoint;
    return o;
}

std::vector<StrokePoint> getStrokePoints(const std::vector<PointEntree> &entree,
                                         const FreehandOptions &options)
{
    std::vector<StrokePoint> out;
    if (entree.empty())
        return out;
    const double s = options.size;
    std::vector<PointEntree> pts = entree;
    if (pts.size() == 2) {
        const PointEntree f = pts[0], z = pts[1];
        pts.resize(1);
        for (int i = 1; i < 5; ++i) {
            const Pt p = lrp({f.x, f.y}, {z.x, z.y}, i / 4.0);
            pts.push_back({p.x, p.y, 0, false});
        }
    } else if (pts.size() == 1) {
        PointEntree p{pts[0].x + 1, pts[0].y + 1, pts[0].pression, pts[0].aPression};
        pts.push_back(p);
    }
    out.reserve(pts.size());
    StrokePoint premier;
    premier.point = {pts[0].x, pts[0].y};
    premier.pressure = pts[0].aPression && pts[0].pression >= 0 ? pts[0].pression : 0.25;
    premier.vector = {1, 1};
    out.push_back(premier);
    bool pret = false;
    double total = 0;
    Pt prev = premier.point;
    const std::size_t last = pts.size() - 1;
    for (std::size_t i = 1; i < pts.size(); ++i) {
        const Pt entreeI{pts[i].x, pts[i].y};
        const Pt p = (options.exactLastPoint && i == last) ? entreeI : lrp(prev, entreeI, 0.575);
        if (egal(p, prev))
            continue;
        const double dist = jsHypot2(p.y - prev.y, p.x - prev.x);
        total += dist;
        if (i < last && !pret) {
            if (total < s)
                continue;
            pret = true;
        }
        StrokePoint sp;
        sp.point = p;
        sp.pressure = pts[i].aPression && pts[i].pression >= 0 ? pts[i].pression : 0.5;
        sp.vector = uni(sub(prev, p));
        sp.distance = dist;
        sp.lengthSoFar = total;
        out.push_back(sp);
        prev = p;
    }
    out[0].vector = out.size() > 1 ? out[1].vector : Pt{0, 0};
    return out;
}

Polyligne getStrokeOutlinePoints(const std::vector<StrokePoint> &points,
                                 const FreehandOptions &options)
{
    const double size = options.size;
    const double effect = options.pressureEffect;
    Polyligne out;
    if (points.empty() || !(size > 0))
        return out;
    const std::size_t n = points.size();
    const double totalLength = points[n - 1].lengthSoFar;
    const double minDist = (size * options.spacingFactor) * (size * options.spacingFactor);
    // The starting pressure, folded over the first points.
    double prevPressure = points[0].pressure;
    {
        double acc = points[0].pressure;
        for (std::size_t k = 0; k < std::min<std::size_t>(10, n); ++k) {
            const StrokePoint &q = points[k];
            double pq;
            if (options.simulatePressure) {
                const double sp = std::min(1.0, q.distance / size);
                const double rp = std::min(1.0, 1 - sp);
                pq = std::min(1.0, acc + (rp - acc) * (sp * 0.275));
            } else {
                pq = q.pressure;
            }
            acc = (acc + pq) / 2;
        }
        prevPressure = acc;
    }
    Polyligne left, right;
    Pt prevVector = points[0].vector;
    Pt pl = points[0].point, pr = pl;
    bool prevSharp = false;
    double radius = 0;
    double firstRadius = 0;
    bool aFirst = false;
    for (std::size_t i = 0; i < n; ++i) {
        const StrokePoint &q = points[i];
        if (i < n - 1 && totalLength - q.lengthSoFar < 3)
            continue;
        double p;
        if (options.simulatePressure) {
            const double sp = std::min(1.0, q.distance / size);
            const double rp = std::min(1.0, 1 - sp);
            p = std::min(1.0, prevPressure + (rp - prevPressure) * (sp * 0.275));
        } else {
            p = q.pressure;
        }
        radius = strokeRadius(size, p, effect);
        if (!aFirst) {
            firstRadius = radius;
            aFirst = true;
        }
        radius = std::max(0.01, radius);
        const Pt nextVector = (i < n - 1 ? points[i + 1] : q).vector;
        const double nextDpr = i < n - 1 ? dpr(q.vector, nextVector) : 1.0;
        const double prevDpr = dpr(q.vector, prevVector);
        const bool isPointSharpCorner = prevDpr < 0 && !prevSharp;
        const bool isNextPointSharpCorner = nextDpr < 0;
        if (isPointSharpCorner || isNextPointSharpCorner) {
            const Pt offset = mul(per(prevVector), radius);
            const double step = 1.0 / 13;
            for (double t = 0; t <= 1; t += step) {
                const Pt tl = rotAround(sub(q.point, offset), q.point, kH * t);
                left.push_back(tl);
                pl = tl;
                const Pt tr = rotAround(add(q.point, offset), q.point, kH * -t);
                right.push_back(tr);
                pr = tr;
            }
            if (isNextPointSharpCorner)
                prevSharp = true;
            continue;
        }
        prevSharp = false;
        if (i == n - 1) {
            const Pt offset = mul(per(q.vector), radius);
            left.push_back(sub(q.point, offset));
            right.push_back(add(q.point, offset));
            continue;
        }
        const Pt offset = mul(per(lrp(nextVector, q.vector, nextDpr)), radius);
        const Pt tl = sub(q.point, offset);
        if (i <= 1 || dist2(pl, tl) > minDist) {
            left.push_back(tl);
            pl = tl;
        }
        const Pt tr = add(q.point, offset);
        if (i <= 1 || dist2(pr, tr) > minDist) {
            right.push_back(tr);
            pr = tr;
        }
        prevPressure = p;
        prevVector = q.vector;
    }
    const Pt first = points[0].point;
    const Pt lastPoint = n > 1 ? points[n - 1].point : add(points[0].point, Pt{1, 1});
    if (n == 1) {
        const Pt start =
            prj(first, uni(per(sub(first, lastPoint))), -(firstRadius != 0 ? firstRadius : radius));
        for (double t = 1.0 / 13, step = 1.0 / 13; t <= 1; t += step)
            out.push_back(rotAround(start, first, kH * 2 * t));
        return out;
    }
    Polyligne startCap;
    if (!right.empty()) {
        for (double t = 1.0 / 13, step = 1.0 / 13; t <= 1; t += step)
            startCap.push_back(rotAround(right[0], first, kH * t));
    }
    Polyligne endCap;
    {
        const Pt start = prj(lastPoint, per(neg(points[n - 1].vector)), radius);
        for (double t = 1.0 / 29, step = 1.0 / 29; t < 1; t += step)
            endCap.push_back(rotAround(start, lastPoint, kH * 3 * t));
    }
    out.reserve(left.size() + endCap.size() + right.size() + startCap.size());
    out.insert(out.end(), left.begin(), left.end());
    out.insert(out.end(), endCap.begin(), endCap.end());
    out.insert(out.end(), right.rbegin(), right.rend());
    out.insert(out.end(), startCap.begin(), startCap.end());
    return out;
}

Polyligne getStroke(const std::vector<PointEntree> &entree, const FreehandOptions &options)
{
    return getStrokeOutlinePoints(getStrokePoints(entree, options), options);
}

Polyligne contourCrayon(bool exactLastPoint, const std::vector<std::pair<double, double>> &points,
                        const std::vector<double> &pressures, bool simulatePressure,
                        double strokeWidth)
{
    std::vector<PointEntree> entree;
    entree.reserve(points.size() + 1);
    if (simulatePressure) {
        for (const auto &[x, y] : points)
            entree.push_back({x, y, 0, false});
    } else if (!points.empty()) {
        for (std::size_t i = 0; i < points.size(); ++i)
            entree.push_back({points[i].first, points[i].second,
                              i < pressures.size() ? pressures[i] : 0.5, true});
    } else {
        entree.push_back({0, 0, 0.5, true});
    }
    return getStroke(entree, optionsCrayon(exactLastPoint, simulatePressure, strokeWidth));
}

namespace {

// Cuts every number that has a decimal point to two decimals; digits, "e" and "-" after them
// go too (\s?[A-Z]?,?-?[0-9]*\.[0-9]{0,2})(([0-9]|e|-)*).
std::string deuxDecimales(const std::string &s)
{
    std::string out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        // Find the next '.', which every match contains; the prefix before it is kept as is.
        const std::size_t point = s.find('.', i);
        if (point == std::string::npos) {
            out.append(s, i, std::string::npos);
            break;
        }
        out.append(s, i, point + 1 - i);
        std::size_t j = point + 1;
        std::size_t k = 0;
        while (j < s.size() && k < 2 && s[j] >= '0' && s[j] <= '9') {
            out += s[j];
            ++j;
            ++k;
        }
        while (j < s.size() && ((s[j] >= '0' && s[j] <= '9') || s[j] == 'e' || s[j] == '-'))
            ++j;
        i = j;
    }
    return out;
}

void point(std::string &s, Pt p)
{
    ajouterJsNum(s, p.x);
    s += ',';
    ajouterJsNum(s, p.y);
}

}  // namespace

std::string cheminDepuisContour(const Polyligne &o)
{
    if (o.empty())
        return {};
    std::string s;
    s.reserve(o.size() * 40);
    s += "M ";
    point(s, o[0]);
    s += " Q";
    for (std::size_t i = 0; i < o.size(); ++i) {
        const Pt a = o[i];
        const Pt b = o[(i + 1) % o.size()];
        s += ' ';
        point(s, a);
        s += ' ';
        point(s, Pt{(a.x + b.x) / 2, (a.y + b.y) / 2});
    }
    s += " L ";
    point(s, o[0]);
    s += " Z";
    return deuxDecimales(s);
}

std::string cheminCrayon(const ElementExcalidraw &element)
{
    return cheminDepuisContour(contourCrayon(element.aDernierPoint(), element.points(),
                                             element.pressures(), element.simulatePressure(),
                                             element.strokeWidth()));
}

}  // namespace brivo::draw
