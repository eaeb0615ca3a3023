#include "features/editors/natif/draw/rough/donnees_chemin.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace brivo::draw {

namespace {

struct Jeton {
    std::string_view texte;
    int type = 2;  // 0 command, 1 number, 2 end
};

bool estCommande(char c)
{
    switch (c) {
    case 'a':
    case 'A':
    case 'c':
    case 'C':
    case 'h':
    case 'H':
    case 'l':
    case 'L':
    case 'm':
    case 'M':
    case 'q':
    case 'Q':
    case 's':
    case 'S':
    case 't':
    case 'T':
    case 'v':
    case 'V':
    case 'z':
    case 'Z': return true;
    default: return false;
    }
}

bool chiffre(char c) { return c >= '0' && c <= '9'; }

// Length of the number at the front of s ([-+]?([0-9]+(\.[0-9]*)?|\.[0-9]+)([eE][-+]?[0-9]+)?),
// 0 when none.
std::size_t longueurNombre(std::string_view s)
{
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '-' || s[i] == '+'))
        ++i;
    const std::size_t debut = i;
    while (i < s.size() && chiffre(s[i]))
        ++i;
    if (i > debut) {
        if (i < s.size() && s[i] == '.') {
            ++i;
            while (i < s.size() && chiffre(s[i]))
                ++i;
        }
    } else {
        if (i < s.size() && s[i] == '.' && i + 1 < s.size() && chiffre(s[i + 1])) {
            i += 2;
            while (i < s.size() && chiffre(s[i]))
                ++i;
        } else {
            return 0;
        }
    }
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < s.size() && (s[j] == '-' || s[j] == '+'))
            ++j;
        const std::size_t d = j;
        while (j < s.size() && chiffre(s[j]))
            ++j;
        if (j > d)
            i = j;
    }
    return i;
}

std::vector<Jeton> tokenize(std::string_view d)
{
    std::vector<Jeton> jetons;
    while (!d.empty()) {
        const char c = d.front();
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ',') {
            std::size_t i = 1;
            while (i < d.size()
                   && (d[i] == ' ' || d[i] == '\t' || d[i] == '\r' || d[i] == '\n' || d[i] == ','))
                ++i;
            d.remove_prefix(i);
        } else if (estCommande(c)) {
            jetons.push_back({d.substr(0, 1), 0});
            d.remove_prefix(1);
        } else if (const std::size_t n = longueurNombre(d)) {
            jetons.push_back({d.substr(0, n), 1});
            d.remove_prefix(n);
        } else {
            return {};
        }
    }
    jetons.push_back({{}, 2});
    return jetons;
}

int nombreParametres(char c)
{
    switch (c) {
    case 'M':
    case 'm':
    case 'L':
    case 'l':
    case 'T':
    case 't': return 2;
    case 'H':
    case 'h':
    case 'V':
    case 'v': return 1;
    case 'C':
    case 'c': return 6;
    case 'S':
    case 's':
    case 'Q':
    case 'q': return 4;
    case 'A':
    case 'a': return 7;
    default: return 0;
    }
}

double lireDouble(std::string_view t)
{
    std::string s(t);
    if (!s.empty() && s[0] == '+')
        s.erase(0, 1);
    double v = 0;
    const auto res = std::from_chars(s.data(), s.data() + s.size(), v);
    if (res.ec == std::errc::result_out_of_range) {
        // JavaScript reads overflowing numbers as ±Infinity and underflowing ones as 0.
        return std::strtod(s.c_str(), nullptr);
    }
    if (res.ec != std::errc() || res.ptr != s.data() + s.size())
        throw ErreurFormatChemin("Invalid double");
    return v;
}

std::vector<Segment> analyser(const std::string &d, bool reprise)
{
    const std::vector<Jeton> jetons = tokenize(d);
    std::vector<Segment> segments;
    if (jetons.empty())
        throw ErreurFormatChemin("Path data ended short");
    std::size_t index = 0;
    char mode = 0;  // beginning of data
    while (jetons[index].type != 2) {
        const Jeton &jeton = jetons[index];
        int n = 0;
        if (mode == 0) {
            if (jeton.type == 0 && (jeton.texte[0] == 'M' || jeton.texte[0] == 'm')) {
                ++index;
                mode = jeton.texte[0];
            } else {
                if (reprise)
                    throw ErreurFormatChemin("Path data ended short");
                return analyser("M0,0" + d, true);
            }
        } else if (jeton.type == 1) {
            if (mode == 'Z' || mode == 'z')
                throw ErreurFormatChemin(std::string("Param not a number: ") + mode + ","
                                         + std::string(jeton.texte));
        } else {
            ++index;
            mode = jeton.texte[0];
        }
        n = nombreParametres(mode);
        if (index + std::size_t(n) >= jetons.size())
            throw ErreurFormatChemin("Path data ended short");
        Segment s;
        s.commande = mode;
        s.valeurs.reserve(std::size_t(n));
        for (std::size_t i = index; i < index + std::size_t(n); ++i) {
            if (jetons[i].type != 1)
                throw ErreurFormatChemin(std::string("Param not a number: ") + mode + ","
                                         + std::string(jetons[i].texte));
            s.valeurs.push_back(lireDouble(jetons[i].texte));
        }
        segments.push_back(std::move(s));
        index += std::size_t(n);
        if (mode == 'M')
            mode = 'L';
        else if (mode == 'm')
            mode = 'l';
    }
    return segments;
}

void rot(double x, double y, double a, double &ox, double &oy)
{
    ox = x * std::cos(a) - y * std::sin(a);
    oy = x * std::sin(a) + y * std::cos(a);
}

double arrondi9(double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.9f", v);
    return std::strtod(buf, nullptr);
}

// One piece: first control, second control, end; the remainder follows.
std::vector<double> arcVersCubiques(double x1, double y1, double x2, double y2, double r1,
                                    double r2, double angle, double largeArcFlag, double sweepFlag,
                                    const double *recursive, int profondeur)
{
    const double angleRad = (M_PI * angle) / 180;
    std::vector<double> params;
    double f1 = 0, f2 = 0, cx = 0, cy = 0;
    if (recursive) {
        f1 = recursive[0];
        f2 = recursive[1];
        cx = recursive[2];
        cy = recursive[3];
    } else {
        rot(x1, y1, -angleRad, x1, y1);
        rot(x2, y2, -angleRad, x2, y2);
        const double x = (x1 - x2) / 2;
        const double y = (y1 - y2) / 2;
        double h = (x * x) / (r1 * r1) + (y * y) / (r2 * r2);
        if (h > 1) {
            h = std::sqrt(h);
            r1 = h * r1;
            r2 = h * r2;
        }
        const double sign = (largeArcFlag == sweepFlag) ? -1 : 1;
        const double r1Pow = r1 * r1;
        const double r2Pow = r2 * r2;
        const double left = r1Pow * r2Pow - r1Pow * y * y - r2Pow * x * x;
        const double right = r1Pow * y * y + r2Pow * x * x;
        const double k = sign * std::sqrt(std::fabs(left / right));
        cx = k * r1 * y / r2 + (x1 + x2) / 2;
        cy = k * -r2 * x / r1 + (y1 + y2) / 2;
        f1 = std::asin(arrondi9((y1 - cy) / r2));
        f2 = std::asin(arrondi9((y2 - cy) / r2));
        if (x1 < cx)
            f1 = M_PI - f1;
        if (x2 < cx)
            f2 = M_PI - f2;
        if (f1 < 0)
            f1 = M_PI * 2 + f1;
        if (f2 < 0)
            f2 = M_PI * 2 + f2;
        if (sweepFlag && f1 > f2)
            f1 = f1 - M_PI * 2;
        if (!sweepFlag && f2 > f1)
            f2 = f2 - M_PI * 2;
    }
    double df = f2 - f1;
    std::vector<double> reste;
    if (std::fabs(df) > (M_PI * 120 / 180) && profondeur < 64) {
        const double f2old = f2;
        const double x2old = x2;
        const double y2old = y2;
        if (sweepFlag && f2 > f1)
            f2 = f1 + (M_PI * 120 / 180) * 1;
        else
            f2 = f1 + (M_PI * 120 / 180) * -1;
        x2 = cx + r1 * std::cos(f2);
        y2 = cy + r2 * std::sin(f2);
        const double rec[4] = {f2, f2old, cx, cy};
        reste =
            arcVersCubiques(x2, y2, x2old, y2old, r1, r2, angle, 0, sweepFlag, rec, profondeur + 1);
    }
    df = f2 - f1;
    const double c1 = std::cos(f1);
    const double s1 = std::sin(f1);
    const double c2 = std::cos(f2);
    const double s2 = std::sin(f2);
    const double t = std::tan(df / 4);
    const double hx = 4.0 / 3 * r1 * t;
    const double hy = 4.0 / 3 * r2 * t;
    const double m1[2] = {x1, y1};
    double m2[2] = {x1 + hx * s1, y1 - hy * c1};
    const double m3[2] = {x2 + hx * s2, y2 - hy * c2};
    const double m4[2] = {x2, y2};
    m2[0] = 2 * m1[0] - m2[0];
    m2[1] = 2 * m1[1] - m2[1];
    if (recursive) {
        params = {m2[0], m2[1], m3[0], m3[1], m4[0], m4[1]};
        params.insert(params.end(), reste.begin(), reste.end());
        return params;
    }
    params = {m2[0], m2[1], m3[0], m3[1], m4[0], m4[1]};
    params.insert(params.end(), reste.begin(), reste.end());
    for (std::size_t i = 0; i + 1 < params.size(); i += 2) {
        double ox, oy;
        rot(params[i], params[i + 1], angleRad, ox, oy);
        params[i] = ox;
        params[i + 1] = oy;
    }
    return params;
}

}  // namespace

std::vector<Segment> parsePath(const std::string &d) { return analyser(d, false); }

std::vector<Segment> absolutize(const std::vector<Segment> &segments)
{
    double cx = 0, cy = 0, subx = 0, suby = 0;
    std::vector<Segment> out;
    out.reserve(segments.size());
    for (const Segment &s : segments) {
        const std::vector<double> &v = s.valeurs;
        switch (s.commande) {
        case 'M':
            out.push_back({'M', v});
            cx = v[0];
            cy = v[1];
            subx = v[0];
            suby = v[1];
            break;
        case 'm':
            cx += v[0];
            cy += v[1];
            out.push_back({'M', {cx, cy}});
            subx = cx;
            suby = cy;
            break;
        case 'L':
            out.push_back({'L', v});
            cx = v[0];
            cy = v[1];
            break;
        case 'l':
            cx += v[0];
            cy += v[1];
            out.push_back({'L', {cx, cy}});
            break;
        case 'C':
            out.push_back({'C', v});
            cx = v[4];
            cy = v[5];
            break;
        case 'c': {
            Segment n{'C', {v[0] + cx, v[1] + cy, v[2] + cx, v[3] + cy, v[4] + cx, v[5] + cy}};
            cx = n.valeurs[4];
            cy = n.valeurs[5];
            out.push_back(std::move(n));
            break;
        }
        case 'Q':
            out.push_back({'Q', v});
            cx = v[2];
            cy = v[3];
            break;
        case 'q': {
            Segment n{'Q', {v[0] + cx, v[1] + cy, v[2] + cx, v[3] + cy}};
            cx = n.valeurs[2];
            cy = n.valeurs[3];
            out.push_back(std::move(n));
            break;
        }
        case 'A':
            out.push_back({'A', v});
            cx = v[5];
            cy = v[6];
            break;
        case 'a':
            cx += v[5];
            cy += v[6];
            out.push_back({'A', {v[0], v[1], v[2], v[3], v[4], cx, cy}});
            break;
        case 'H':
            out.push_back({'H', v});
            cx = v[0];
            break;
        case 'h':
            cx += v[0];
            out.push_back({'H', {cx}});
            break;
        case 'V':
            out.push_back({'V', v});
            cy = v[0];
            break;
        case 'v':
            cy += v[0];
            out.push_back({'V', {cy}});
            break;
        case 'S':
            out.push_back({'S', v});
            cx = v[2];
            cy = v[3];
            break;
        case 's': {
            Segment n{'S', {v[0] + cx, v[1] + cy, v[2] + cx, v[3] + cy}};
            cx = n.valeurs[2];
            cy = n.valeurs[3];
            out.push_back(std::move(n));
            break;
        }
        case 'T':
            out.push_back({'T', v});
            cx = v[0];
            cy = v[1];
            break;
        case 't':
            cx += v[0];
            cy += v[1];
            out.push_back({'T', {cx, cy}});
            break;
        case 'Z':
        case 'z':
            out.push_back({'Z', {}});
            cx = subx;
            cy = suby;
            break;
        default: break;
        }
    }
    return out;
}

std::vector<Segment> normalize(const std::vector<Segment> &segments)
{
    std::vector<Segment> out;
    out.reserve(segments.size());
    char lastType = 0;
    double cx = 0, cy = 0, subx = 0, suby = 0, lcx = 0, lcy = 0;
    for (const Segment &s : segments) {
        const std::vector<double> &v = s.valeurs;
        switch (s.commande) {
        case 'M':
            out.push_back({'M', v});
            cx = v[0];
            cy = v[1];
            subx = v[0];
            suby = v[1];
            break;
        case 'C':
            out.push_back({'C', v});
            cx = v[4];
            cy = v[5];
            lcx = v[2];
            lcy = v[3];
            break;
        case 'L':
            out.push_back({'L', v});
            cx = v[0];
            cy = v[1];
            break;
        case 'H':
            cx = v[0];
            out.push_back({'L', {cx, cy}});
            break;
        case 'V':
            cy = v[0];
            out.push_back({'L', {cx, cy}});
            break;
        case 'S': {
            double cx1 = 0, cy1 = 0;
            if (lastType == 'C' || lastType == 'S') {
                cx1 = cx + (cx - lcx);
                cy1 = cy + (cy - lcy);
            } else {
                cx1 = cx;
                cy1 = cy;
            }
            out.push_back({'C', {cx1, cy1, v[0], v[1], v[2], v[3]}});
            lcx = v[0];
            lcy = v[1];
            cx = v[2];
            cy = v[3];
            break;
        }
        case 'T': {
            const double x = v[0], y = v[1];
            double x1 = 0, y1 = 0;
            if (lastType == 'Q' || lastType == 'T') {
                x1 = cx + (cx - lcx);
                y1 = cy + (cy - lcy);
            } else {
                x1 = cx;
                y1 = cy;
            }
            const double cx1 = cx + 2 * (x1 - cx) / 3;
            const double cy1 = cy + 2 * (y1 - cy) / 3;
            const double cx2 = x + 2 * (x1 - x) / 3;
            const double cy2 = y + 2 * (y1 - y) / 3;
            out.push_back({'C', {cx1, cy1, cx2, cy2, x, y}});
            lcx = x1;
            lcy = y1;
            cx = x;
            cy = y;
            break;
        }
        case 'Q': {
            const double x1 = v[0], y1 = v[1], x = v[2], y = v[3];
            const double cx1 = cx + 2 * (x1 - cx) / 3;
            const double cy1 = cy + 2 * (y1 - cy) / 3;
            const double cx2 = x + 2 * (x1 - x) / 3;
            const double cy2 = y + 2 * (y1 - y) / 3;
            out.push_back({'C', {cx1, cy1, cx2, cy2, x, y}});
            lcx = x1;
            lcy = y1;
            cx = x;
            cy = y;
            break;
        }
        case 'A': {
            const double r1 = std::fabs(v[0]);
            const double r2 = std::fabs(v[1]);
            const double angle = v[2];
            const double largeArcFlag = v[3];
            const double sweepFlag = v[4];
            const double x = v[5];
            const double y = v[6];
            if (r1 == 0 || r2 == 0) {
                out.push_back({'C', {cx, cy, x, y, x, y}});
                cx = x;
                cy = y;
            } else if (cx != x || cy != y) {
                const std::vector<double> curves = arcVersCubiques(
                    cx, cy, x, y, r1, r2, angle, largeArcFlag, sweepFlag, nullptr, 0);
                for (std::size_t i = 0; i + 5 < curves.size(); i += 6)
                    out.push_back({'C',
                                   {curves[i], curves[i + 1], curves[i + 2], curves[i + 3],
                                    curves[i + 4], curves[i + 5]}});
                cx = x;
                cy = y;
            }
            break;
        }
        case 'Z':
            out.push_back({'Z', {}});
            cx = subx;
            cy = suby;
            break;
        default: break;
        }
        lastType = s.commande;
    }
    return out;
}

std::vector<Segment> segmentsNormalises(const std::string &d)
{
    return normalize(absolutize(parsePath(d)));
}

}  // namespace brivo::draw
