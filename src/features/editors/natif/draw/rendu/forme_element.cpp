#include "features/editors/natif/draw/rendu/forme_element.h"

#include <cmath>
#include <unordered_map>

#include "features/editors/natif/draw/rough/bezier_echantillons.h"
#include "features/editors/natif/draw/rough/js_num.h"
#include "features/editors/natif/draw/rough/trait_crayon.h"

namespace brivo::draw {

namespace {

struct EntreeCache {
    std::weak_ptr<Json> carte;
    std::string fond;
    std::int64_t version = 0;
    FormePartagee forme;
};

// Keyed by the map's address, checked against the weak pointer so a reused address never
// returns another map's shape; dead entries are swept as the cache grows.
std::unordered_map<const Json *, EntreeCache> &cache()
{
    static std::unordered_map<const Json *, EntreeCache> c;
    return c;
}

std::size_t seuilBalayage = 1024;

void balayer()
{
    auto &c = cache();
    for (auto it = c.begin(); it != c.end();)
        it = it->second.carte.expired() ? c.erase(it) : std::next(it);
    seuilBalayage = std::max<std::size_t>(1024, c.size() * 2);
}

void ajouterNombre(std::string &s, double v) { ajouterJsNum(s, v); }

}  // namespace

std::size_t tailleCacheFormes()
{
    balayer();
    return cache().size();
}

FormePartagee formeDe(const ElementExcalidraw &element, const std::string &fond)
{
    const CarteElement &carte = element.carte();
    auto &c = cache();
    const std::int64_t version = element.version();
    auto it = c.find(carte.get());
    if (it != c.end()) {
        const auto vivante = it->second.carte.lock();
        if (vivante == carte && it->second.version == version && it->second.fond == fond)
            return it->second.forme;
    }
    auto forme = std::make_shared<const FormeElement>(genererForme(element, fond));
    if (c.size() >= seuilBalayage)
        balayer();
    c[carte.get()] = EntreeCache{carte, fond, version, forme};
    return forme;
}

bool _peutArrondir(const std::string &type)
{
    return type == "rectangle" || type == "iframe" || type == "embeddable" || type == "line"
           || type == "diamond" || type == "image";
}

double _adjustRoughness(const ElementExcalidraw &e)
{
    const double r = e.roughness();
    const double w = e.width(), h = e.height();
    const double M = std::max(w, h), m = std::min(w, h);
    if (m >= 20 && M >= 50)
        return r;
    if (m >= 15 && e.roundness() && _peutArrondir(e.type()))
        return r;
    if (e.estLineaire() && M >= 50)
        return r;
    return std::min(r / (M < 10 ? 3 : 2), 2.5);
}

double rayonCoin(const ElementExcalidraw &e, double x)
{
    const Json *r = e.roundness();
    if (!r)
        return 0;
    auto t = r->find("type");
    if (t == r->end() || !t->is_number())
        return 0;
    const auto type = truncated(*t);
    if (!type)
        return 0;
    if (*type == 1 || *type == 2)
        return x * 0.25;
    if (*type == 3) {
        auto v = r->find("value");
        const double valeur = (v != r->end() && v->is_number()) ? v->get<double>() : 32;
        if (x <= valeur / 0.25)
            return x * 0.25;
        return valeur;
    }
    return 0;
}

std::array<double, 8> pointsLosange(const ElementExcalidraw &e)
{
    const double w = e.width(), h = e.height();
    const double tx = std::floor(w / 2) + 1, ly = std::floor(h / 2) + 1;
    return {tx, 0, w, ly, tx, h, 0, ly};
}

bool estTransparent(const std::string &s)
{
    return (s.size() == 5 && s[4] == '0') || (s.size() == 9 && s.compare(7, 2, "00") == 0)
           || s == "transparent";
}

bool estBoucle(const Polyligne &p)
{
    if (p.size() < 3)
        return false;
    return jsHypot2(p.back().x - p.front().x, p.back().y - p.front().y) <= 8;
}

Polyligne pointsDe(const ElementExcalidraw &e)
{
    Polyligne out;
    for (const auto &[x, y] : e.points())
        out.push_back({x, y});
    return out;
}

RoughOptions optionsRough(const ElementExcalidraw &e, bool continu)
{
    RoughOptions o;
    const double sw = e.strokeWidth();
    const std::string style = e.strokeStyle();
    o.seed = e.seed();
    if (style == "dashed")
        o.dashPattern = std::vector<double>{8, sw + 8};
    else if (style == "dotted")
        o.dashPattern = std::vector<double>{1.5, sw + 6};
    o.singleStroke = style != "solid";
    o.strokeWidth = style == "solid" ? sw : sw + 0.5;
    o.fillLineWidth = sw / 2;
    o.hachureGap = sw * 4;
    o.roughness = _adjustRoughness(e);
    o.stroke = e.strokeColor();
    o.keepVertices = continu || e.roughness() < 2;
    const std::string type = e.type();
    if (type == "rectangle" || type == "iframe" || type == "embeddable" || type == "diamond"
        || type == "ellipse") {
        o.fillStyle = e.fillStyle();
        const std::string fond = e.backgroundColor();
        if (estTransparent(fond))
            o.fill.reset();
        else
            o.fill = fond;
        if (type == "ellipse")
            o.curveFit = 1;
    } else if ((type == "line" || type == "freedraw") && estBoucle(pointsDe(e))) {
        o.fillStyle = e.fillStyle();
        const std::string fond = e.backgroundColor();
        if (fond == "transparent")
            o.fill.reset();
        else
            o.fill = fond;
    }
    return o;
}

namespace {

std::string cheminRectangleArrondi(double w, double h, double r)
{
    std::string s;
    auto n = [&](double v) { ajouterNombre(s, v); };
    s += "M ";
    n(r);
    s += " 0 L ";
    n(w - r);
    s += " 0 Q ";
    n(w);
    s += " 0, ";
    n(w);
    s += ' ';
    n(r);
    s += " L ";
    n(w);
    s += ' ';
    n(h - r);
    s += " Q ";
    n(w);
    s += ' ';
    n(h);
    s += ", ";
    n(w - r);
    s += ' ';
    n(h);
    s += " L ";
    n(r);
    s += ' ';
    n(h);
    s += " Q 0 ";
    n(h);
    s += ", 0 ";
    n(h - r);
    s += " L 0 ";
    n(r);
    s += " Q 0 0, ";
    n(r);
    s += " 0";
    return s;
}

std::string cheminLosangeArrondi(const std::array<double, 8> &p, double v, double h)
{
    const double tx = p[0], ty = p[1], rx = p[2], ry = p[3], bx = p[4], by = p[5], lx = p[6],
                 ly = p[7];
    const std::string C = "\n            C ";
    const std::string L = "\n            L ";
    std::string s;
    auto n = [&](double x) { ajouterNombre(s, x); };
    auto paire = [&](double a, double b) {
        n(a);
        s += ' ';
        n(b);
    };
    s += "M ";
    paire(tx + v, ty + h);
    s += " L ";
    paire(rx - v, ry - h);
    s += C;
    paire(rx, ry);
    s += ", ";
    paire(rx, ry);
    s += ", ";
    paire(rx - v, ry + h);
    s += L;
    paire(bx + v, by - h);
    s += C;
    paire(bx, by);
    s += ", ";
    paire(bx, by);
    s += ", ";
    paire(bx - v, by - h);
    s += L;
    paire(lx + v, ly + h);
    s += C;
    paire(lx, ly);
    s += ", ";
    paire(lx, ly);
    s += ", ";
    paire(lx + v, ly - h);
    s += L;
    paire(tx - v, ty + h);
    s += C;
    paire(tx, ty);
    s += ", ";
    paire(tx, ty);
    s += ", ";
    paire(tx + v, ty + h);
    return s;
}

// A path whose data cannot be read draws nothing instead of failing the whole element.
void ajouterChemin(std::vector<Drawable> &out, const RoughGenerator &g, const std::string &d,
                   const RoughOptions &o)
{
    try {
        out.push_back(g.path(d, o));
    } catch (const std::exception &) {
    }
}

}  // namespace

FormeElement genererForme(const ElementExcalidraw &e, const std::string &fond)
{
    FormeElement f;
    const std::string type = e.type();
    const RoughGenerator g;
    if (type == "rectangle" || type == "iframe" || type == "embeddable") {
        const double w = e.width(), h = e.height();
        if (!e.roundness()) {
            f.drawables.push_back(g.rectangle(optionsRough(e), w, h));
        } else {
            const double r = rayonCoin(e, std::min(w, h));
            ajouterChemin(f.drawables, g, cheminRectangleArrondi(w, h, r), optionsRough(e, true));
        }
    } else if (type == "diamond") {
        const auto p = pointsLosange(e);
        if (!e.roundness()) {
            Polyligne pts{{p[0], p[1]}, {p[2], p[3]}, {p[4], p[5]}, {p[6], p[7]}};
            f.drawables.push_back(g.polygon(pts, optionsRough(e)));
        } else {
            const double v = rayonCoin(e, std::fabs(p[0] - p[6]));
            const double h = rayonCoin(e, std::fabs(p[3] - p[1]));
            ajouterChemin(f.drawables, g, cheminLosangeArrondi(p, v, h), optionsRough(e, true));
        }
    } else if (type == "ellipse") {
        const double w = e.width(), h = e.height();
        f.drawables.push_back(g.ellipse(optionsRough(e), w / 2, h / 2, w, h));
    } else if (type == "line" || type == "arrow") {
        RoughOptions o = optionsRough(e);
        Polyligne p = pointsDe(e);
        if (p.empty())
            p.push_back({0, 0});
        if (e.elbowed()) {
            ajouterChemin(f.drawables, g, _cheminCoude(p), optionsRough(e, true));
        } else if (!e.roundness()) {
            Polyligne copie = p;
            if (o.aFill())
                f.drawables.push_back(g.polygon(copie, o));
            else
                f.drawables.push_back(g.linearPath(copie, o));
        } else {
            f.drawables.push_back(g.curve(p, o));
        }
        if (type == "arrow") {
            if (const auto debut = e.startArrowhead()) {
                auto t = _pointes(e, f.drawables, "start", *debut, g, o, fond);
                f.drawables.insert(f.drawables.end(), t.begin(), t.end());
            }
            if (const auto fin = e.endArrowhead()) {
                auto t = _pointes(e, f.drawables, "end", *fin, g, o, fond);
                f.drawables.insert(f.drawables.end(), t.begin(), t.end());
            }
        }
    } else if (type == "freedraw") {
        f.chemin = cheminCrayon(e);
        const Polyligne p = pointsDe(e);
        if (estBoucle(p)) {
            RoughOptions o = optionsRough(e);
            o.stroke = "none";
            f.drawables.push_back(g.curve(simplify(p, 0.75), o));
        }
    }
    return f;
}

double _taillePointe(const std::string &kind)
{
    if (kind == "arrow")
        return 25;
    if (kind == "diamond" || kind == "diamond_outline")
        return 12;
    if (kind == "crowfoot_one" || kind == "crowfoot_many" || kind == "crowfoot_one_or_many")
        return 20;
    return 15;
}

namespace {

const std::vector<Op> *opsCourbe(const Drawable &d)
{
    for (const OpSet &s : d.sets)
        if (s.kind == OpSetKind::path)
            return &s.ops;
    if (!d.sets.empty())
        return &d.sets.front().ops;
    return nullptr;
}

Pt tourner(double x, double y, double cx, double cy, double a)
{
    return {(x - cx) * std::cos(a) - (y - cy) * std::sin(a) + cx,
            (x - cx) * std::sin(a) + (y - cy) * std::cos(a) + cy};
}

}  // namespace

std::optional<std::vector<double>> pointsPointe(const ElementExcalidraw &e,
                                                const std::vector<Drawable> &drawables,
                                                const std::string &position,
                                                const std::string &kind)
{
    if (drawables.empty())
        return std::nullopt;
    const std::vector<Op> *ops = opsCourbe(drawables.front());
    if (!ops || ops->empty())
        return std::nullopt;
    const std::size_t index = position == "start" ? 1 : ops->size() - 1;
    if (index >= ops->size() || (*ops)[index].kind != OpKind::bcurveTo)
        return std::nullopt;
    const Op &op = (*ops)[index];
    const Pt c1{op.data[0], op.data[1]}, c2{op.data[2], op.data[3]}, p3{op.data[4], op.data[5]};
    Pt p0{0, 0};
    const Op &avant = (*ops)[index - 1];
    if (avant.kind == OpKind::move)
        p0 = {avant.data[0], avant.data[1]};
    else if (avant.kind == OpKind::bcurveTo)
        p0 = {avant.data[4], avant.data[5]};
    auto V = [&](double t, double a3, double b2, double c1v, double d0) {
        return std::pow(1 - t, 3) * a3 + 3 * t * std::pow(1 - t, 2) * b2
               + 3 * std::pow(t, 2) * (1 - t) * c1v + std::pow(t, 3) * d0;
    };
    const Pt tip = position == "start" ? p0 : p3;
    const Pt ref{V(0.3, p3.x, c2.x, c1.x, p0.x), V(0.3, p3.y, c2.y, c1.y, p0.y)};
    const double d = jsHypot2(tip.x - ref.x, tip.y - ref.y);
    if (!(d > 0) || !std::isfinite(d))
        return std::nullopt;
    const Pt n{(tip.x - ref.x) / d, (tip.y - ref.y) / d};
    const Polyligne pts = pointsDe(e);
    if (pts.empty())
        return std::nullopt;
    Pt voisin{0, 0}, bout{0, 0};
    if (position == "end") {
        bout = pts.back();
        if (pts.size() >= 2)
            voisin = pts[pts.size() - 2];
    } else {
        bout = pts.front();
        if (pts.size() >= 2)
            voisin = pts[1];
    }
    const double g = jsHypot2(bout.x - voisin.x, bout.y - voisin.y);
    const double k = (kind == "diamond" || kind == "diamond_outline") ? 0.25 : 0.5;
    const double s = std::min(_taillePointe(kind), g * k);
    const double bx = tip.x - n.x * s, by = tip.y - n.y * s;
    if (kind == "dot" || kind == "circle" || kind == "circle_outline") {
        const double D = jsHypot2(by - tip.y, bx - tip.x) + e.strokeWidth() - 2;
        return std::vector<double>{tip.x, tip.y, D};
    }
    const double theta = kind == "bar" ? 90 : (kind == "arrow" ? 20 : 25);
    const double rad = theta * M_PI / 180;
    if (kind == "crowfoot_many" || kind == "crowfoot_one_or_many") {
        const Pt f1 = tourner(tip.x, tip.y, bx, by, -rad);
        const Pt f2 = tourner(tip.x, tip.y, bx, by, rad);
        return std::vector<double>{bx, by, f1.x, f1.y, f2.x, f2.y};
    }
    const Pt l = tourner(bx, by, tip.x, tip.y, -rad);
    const Pt r = tourner(bx, by, tip.x, tip.y, rad);
    if (kind == "diamond" || kind == "diamond_outline") {
        Pt q;
        if (position == "start") {
            const Pt nn = pts.size() >= 2 ? pts[1] : Pt{0, 0};
            q = tourner(tip.x + s * 2, tip.y, tip.x, tip.y, std::atan2(nn.y - tip.y, nn.x - tip.x));
        } else {
            const Pt nn = pts.size() >= 2 ? pts[pts.size() - 2] : Pt{0, 0};
            q = tourner(tip.x - s * 2, tip.y, tip.x, tip.y, std::atan2(tip.y - nn.y, tip.x - nn.x));
        }
        return std::vector<double>{tip.x, tip.y, l.x, l.y, q.x, q.y, r.x, r.y};
    }
    return std::vector<double>{tip.x, tip.y, l.x, l.y, r.x, r.y};
}

std::vector<Drawable> _pointes(const ElementExcalidraw &e, const std::vector<Drawable> &drawables,
                               const std::string &position, const std::string &kind,
                               const RoughGenerator &g, RoughOptions &o, const std::string &fond)
{
    std::vector<Drawable> out;
    const auto p = pointsPointe(e, drawables, position, kind);
    if (!p)
        return out;
    const std::vector<double> &v = *p;
    const std::string trait = e.strokeColor();
    if (kind == "dot" || kind == "circle" || kind == "circle_outline") {
        o.dashPattern.reset();
        RoughOptions o2 = o.copie();
        o2.fill = kind == "circle_outline" ? fond : trait;
        o2.fillStyle = "solid";
        o2.stroke = trait;
        o2.roughness = std::min(0.5, o.roughness);
        out.push_back(g.circle(o2, v[0], v[1], v[2]));
        return out;
    }
    const bool triangle = kind == "triangle" || kind == "triangle_outline";
    const bool losange = kind == "diamond" || kind == "diamond_outline";
    if (triangle || losange) {
        o.dashPattern.reset();
        RoughOptions o2 = o.copie();
        o2.fill = (kind == "triangle_outline" || kind == "diamond_outline") ? fond : trait;
        o2.fillStyle = "solid";
        o2.roughness = std::min(1.0, o.roughness);
        Polyligne poly =
            triangle
                ? Polyligne{{v[0], v[1]}, {v[2], v[3]}, {v[4], v[5]}, {v[0], v[1]}}
                : Polyligne{{v[0], v[1]}, {v[2], v[3]}, {v[4], v[5]}, {v[6], v[7]}, {v[0], v[1]}};
        out.push_back(g.polygon(poly, o2));
        return out;
    }
    auto unPied = [&](const std::optional<std::vector<double>> &q) {
        if (q)
            out.push_back(g.line(o, (*q)[2], (*q)[3], (*q)[4], (*q)[5]));
    };
    if (kind == "crowfoot_one") {
        unPied(p);
        return out;
    }
    if (e.strokeStyle() == "dotted")
        o.dashPattern = std::vector<double>{1.5, e.strokeWidth() - 1 + 6 - 1};
    else
        o.dashPattern.reset();
    o.roughness = std::min(1.0, o.roughness);
    out.push_back(g.line(o, v[2], v[3], v[0], v[1]));
    out.push_back(g.line(o, v[4], v[5], v[0], v[1]));
    if (kind == "crowfoot_one_or_many")
        unPied(pointsPointe(e, drawables, position, "crowfoot_one"));
    return out;
}

std::string _cheminCoude(const Polyligne &p)
{
    std::string s;
    auto n = [&](double v) { ajouterNombre(s, v); };
    auto horizontal = [](Pt u, Pt v) {
        const double dx = v.x - u.x, dy = v.y - u.y;
        return dx > std::fabs(dy) || dx <= -std::fabs(dy);
    };
    if (p.empty())
        return s;
    s += "M ";
    n(p[0].x);
    s += ' ';
    n(p[0].y);
    for (std::size_t i = 1; i + 1 < p.size(); ++i) {
        const Pt a = p[i - 1], b = p[i], c = p[i + 1];
        const bool hIn = horizontal(a, b), hOut = horizontal(b, c);
        const double coin = std::min(
            {16.0, jsHypot({b.x - c.x, b.y - c.y}) / 2, jsHypot({b.x - a.x, b.y - a.y}) / 2});
        Pt entree, sortie;
        if (hIn)
            entree = a.x < b.x ? Pt{b.x - coin, b.y} : Pt{b.x + coin, b.y};
        else
            entree = a.y < b.y ? Pt{b.x, b.y - coin} : Pt{b.x, b.y + coin};
        if (hOut)
            sortie = c.x < b.x ? Pt{b.x - coin, b.y} : Pt{b.x + coin, b.y};
        else
            sortie = c.y < b.y ? Pt{b.x, b.y - coin} : Pt{b.x, b.y + coin};
        s += " L ";
        n(entree.x);
        s += ' ';
        n(entree.y);
        s += " Q ";
        n(b.x);
        s += ' ';
        n(b.y);
        s += ", ";
        n(sortie.x);
        s += ' ';
        n(sortie.y);
    }
    s += " L ";
    n(p.back().x);
    s += ' ';
    n(p.back().y);
    return s;
}

}  // namespace brivo::draw
