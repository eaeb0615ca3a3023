// The path operation: SVG path data drawn hand-drawn and filled from sampled polylines.

#include <cmath>

#include "features/editors/natif/draw/rough/bezier_echantillons.h"
#include "features/editors/natif/draw/rough/donnees_chemin.h"
#include "features/editors/natif/draw/rough/rough_generator.h"

namespace brivo::draw {

namespace rough {

namespace {

void bezierTo(std::vector<Op> &ops, const Pt &current, RoughOptions &o, double x1, double y1,
              double x2, double y2, double x, double y)
{
    const double ros[2] = {2, 2.3};
    const int passes = o.singleStroke ? 1 : 2;
    for (int i = 0; i < passes; ++i) {
        if (i == 0) {
            ops.push_back(opMove(current.x, current.y));
        } else if (o.keepVertices) {
            ops.push_back(opMove(current.x, current.y));
        } else {
            const double mx = current.x + _offset(o, -2, 2);
            const double my = current.y + _offset(o, -2, 2);
            ops.push_back(opMove(mx, my));
        }
        double fx = x, fy = y;
        if (!o.keepVertices) {
            fx = x + _offsetOpt(o, ros[i]);
            fy = y + _offsetOpt(o, ros[i]);
        }
        const double a = x1 + _offsetOpt(o, ros[i]);
        const double b = y1 + _offsetOpt(o, ros[i]);
        const double c = x2 + _offsetOpt(o, ros[i]);
        const double d = y2 + _offsetOpt(o, ros[i]);
        ops.push_back(opCurve(a, b, c, d, fx, fy));
    }
}

// JavaScript's \s: ASCII blanks, NBSP, the Unicode space separators, line and paragraph
// separators and the byte-order mark. Returns the byte length of the blank at s[i], or 0.
std::size_t blancJs(const std::string &s, std::size_t i)
{
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r')
        return 1;
    auto octet = [&](std::size_t k) -> unsigned {
        return i + k < s.size() ? static_cast<unsigned char>(s[i + k]) : 0u;
    };
    if (c == 0xC2 && octet(1) == 0xA0)
        return 2;  // U+00A0
    if (c == 0xE1 && octet(1) == 0x9A && octet(2) == 0x80)
        return 3;  // U+1680
    if (c == 0xE2 && octet(1) == 0x80) {
        const unsigned b = octet(2);
        if ((b >= 0x80 && b <= 0x8A) || b == 0xA8 || b == 0xA9 || b == 0xAF)
            return 3;  // U+2000..200A, 2028, 2029, 202F
    }
    if (c == 0xE2 && octet(1) == 0x81 && octet(2) == 0x9F)
        return 3;  // U+205F
    if (c == 0xE3 && octet(1) == 0x80 && octet(2) == 0x80)
        return 3;  // U+3000
    if (c == 0xEF && octet(1) == 0xBB && octet(2) == 0xBF)
        return 3;  // U+FEFF
    return 0;
}

std::string preparer(const std::string &d)
{
    std::string out;
    out.reserve(d.size());
    for (std::size_t i = 0; i < d.size(); ++i) {
        const char c = d[i] == '\n' ? ' ' : d[i];
        out += c;
        if (c == '-' && i + 1 < d.size()) {
            const char n = d[i + 1] == '\n' ? ' ' : d[i + 1];
            std::size_t l = n == ' ' ? 1 : blancJs(d, i + 1);
            i += l;
        }
    }
    return out;
}

}  // namespace

OpSet svgPath(const std::string &d, RoughOptions &o)
{
    OpSet set;
    Pt first{0, 0}, current{0, 0};
    for (const Segment &s : segmentsNormalises(d)) {
        const std::vector<double> &v = s.valeurs;
        switch (s.commande) {
        case 'M':
            current = {v[0], v[1]};
            first = {v[0], v[1]};
            break;
        case 'L':
            _doubleLine(set.ops, o, current.x, current.y, v[0], v[1]);
            current = {v[0], v[1]};
            break;
        case 'C':
            bezierTo(set.ops, current, o, v[0], v[1], v[2], v[3], v[4], v[5]);
            current = {v[4], v[5]};
            break;
        case 'Z':
            _doubleLine(set.ops, o, current.x, current.y, first.x, first.y);
            current = first;
            break;
        default: break;
        }
    }
    return set;
}

std::vector<Polyligne> pointsOnPath(const std::string &d, double distance)
{
    std::vector<Polyligne> sets;
    Polyligne currentPoints;
    Polyligne pendingCurve;
    Pt start{0, 0};
    auto appendCurve = [&]() {
        if (pendingCurve.size() > 3) {
            const Polyligne pts = pointsOnBezierCurves(pendingCurve, 1);
            currentPoints.insert(currentPoints.end(), pts.begin(), pts.end());
        }
        pendingCurve.clear();
    };
    auto flush = [&]() {
        appendCurve();
        if (!currentPoints.empty()) {
            sets.push_back(std::move(currentPoints));
            currentPoints = {};
        }
    };
    for (const Segment &s : segmentsNormalises(d)) {
        const std::vector<double> &v = s.valeurs;
        switch (s.commande) {
        case 'M':
            flush();
            start = {v[0], v[1]};
            currentPoints.push_back(start);
            break;
        case 'L':
            appendCurve();
            currentPoints.push_back({v[0], v[1]});
            break;
        case 'C':
            if (pendingCurve.empty())
                pendingCurve.push_back(currentPoints.empty() ? start : currentPoints.back());
            pendingCurve.push_back({v[0], v[1]});
            pendingCurve.push_back({v[2], v[3]});
            pendingCurve.push_back({v[4], v[5]});
            break;
        case 'Z':
            appendCurve();
            currentPoints.push_back(start);
            break;
        default: break;
        }
    }
    flush();
    if (distance == 0 || std::isnan(distance))
        return sets;
    std::vector<Polyligne> out;
    for (const Polyligne &set : sets) {
        Polyligne simple = simplify(set, distance);
        if (!simple.empty())
            out.push_back(std::move(simple));
    }
    return out;
}

}  // namespace rough

Drawable RoughGenerator::path(const std::string &dOriginal, const RoughOptions &options) const
{
    using namespace rough;
    RoughOptions o = options.copie();
    if (dOriginal.empty())
        return Drawable{"path", {}, std::move(o)};
    const std::string d = preparer(dOriginal);
    const bool hasFill = o.aFill() && *o.fill != "transparent" && *o.fill != "none";
    const bool hasStroke = o.stroke != "none";
    std::vector<Polyligne> sets = pointsOnPath(d, (o.roughness + 1) / 2);
    OpSet shape = svgPath(d, o);
    std::vector<OpSet> out;
    if (hasFill) {
        if (o.fillStyle == "solid") {
            if (sets.size() == 1) {
                RoughOptions o2 = o.copie();
                o2.singleStroke = true;
                o2.roughness = o.roughness != 0 ? o.roughness + o.solidFillRoughnessGain : 0;
                OpSet fillShape = svgPath(d, o2);
                OpSet fill;
                fill.kind = OpSetKind::fillPath;
                fill.ops = _merged(fillShape.ops);
                out.push_back(std::move(fill));
            } else {
                out.push_back(solidFillPolygon(sets, o));
            }
        } else {
            out.push_back(_fillPolygons(sets, o));
        }
    }
    if (hasStroke)
        out.push_back(std::move(shape));
    return Drawable{"path", std::move(out), std::move(o)};
}

}  // namespace brivo::draw
