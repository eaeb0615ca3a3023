#include "features/editors/natif/draw/rendu/export_scene.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QPainter>

#include <cmath>

#include "features/editors/natif/draw/modele/scene_draw.h"
#include "features/editors/natif/draw/rendu/cache_images.h"
#include "features/editors/natif/draw/rendu/forme_element.h"
#include "features/editors/natif/draw/rendu/polices_draw.h"
#include "features/editors/natif/draw/rough/js_num.h"

namespace brivo::draw {

namespace {

std::string fondDe(const SceneDraw &scene)
{
    auto it = scene.appState.find("viewBackgroundColor");
    if (it == scene.appState.end() || it->is_null())
        return "#ffffff";
    return it->is_string() ? it->get<std::string>() : it->dump();
}

void attr(std::string &s, const char *nom, const std::string &valeur)
{
    s += ' ';
    s += nom;
    s += "=\"";
    s += valeur;
    s += '"';
}

void attrN(std::string &s, const char *nom, double v) { attr(s, nom, jsNum(v)); }

std::string trim(const std::string &s)
{
    const auto debut = s.find_first_not_of(" \t\r\n");
    if (debut == std::string::npos)
        return {};
    const auto fin = s.find_last_not_of(" \t\r\n");
    return s.substr(debut, fin - debut + 1);
}

std::vector<std::string> lignesDe(const std::string &texte)
{
    std::string t;
    t.reserve(texte.size());
    for (std::size_t i = 0; i < texte.size(); ++i) {
        if (texte[i] == '\r') {
            t += '\n';
            if (i + 1 < texte.size() && texte[i + 1] == '\n')
                ++i;
        } else {
            t += texte[i];
        }
    }
    std::vector<std::string> lignes;
    std::size_t debut = 0;
    while (true) {
        const auto p = t.find('\n', debut);
        lignes.push_back(t.substr(debut, p == std::string::npos ? std::string::npos : p - debut));
        if (p == std::string::npos)
            break;
        debut = p + 1;
    }
    return lignes;
}

// A data URL of a picture, nothing else: an exported file never makes its reader fetch an
// address.
bool urlImage(const std::string &u) { return u.rfind("data:image/", 0) == 0; }

}  // namespace

std::string _esc(const std::string &texte)
{
    std::string s;
    s.reserve(texte.size());
    for (char c : texte) {
        switch (c) {
        case '&': s += "&amp;"; break;
        case '<': s += "&lt;"; break;
        case '>': s += "&gt;"; break;
        case '"': s += "&quot;"; break;
        default: s += c;
        }
    }
    return s;
}

std::string _opsVersD(const OpSet &set)
{
    std::string s;
    for (const Op &op : set.ops) {
        auto n = [&](int i) { ajouterJsNum(s, op.data[std::size_t(i)]); };
        switch (op.kind) {
        case OpKind::move:
            s += 'M';
            n(0);
            s += ' ';
            n(1);
            s += ' ';
            break;
        case OpKind::lineTo:
            s += 'L';
            n(0);
            s += ' ';
            n(1);
            s += ' ';
            break;
        case OpKind::bcurveTo:
            s += 'C';
            n(0);
            s += ' ';
            n(1);
            s += ", ";
            n(2);
            s += ' ';
            n(3);
            s += ", ";
            n(4);
            s += ' ';
            n(5);
            s += ' ';
            break;
        }
    }
    return trim(s);
}

std::string _drawableSvg(const Drawable &d)
{
    const RoughOptions &o = d.options;
    std::string s;
    for (const OpSet &set : d.sets) {
        switch (set.kind) {
        case OpSetKind::path:
            if (o.stroke == "none")
                break;
            s += "<path";
            attr(s, "d", _opsVersD(set));
            attr(s, "stroke", _esc(o.stroke));
            attrN(s, "stroke-width", o.strokeWidth);
            attr(s, "fill", "none");
            attr(s, "stroke-linecap", "round");
            attr(s, "stroke-linejoin", "round");
            if (o.dashPattern) {
                std::string tirets;
                for (std::size_t i = 0; i < o.dashPattern->size(); ++i) {
                    if (i)
                        tirets += ' ';
                    ajouterJsNum(tirets, (*o.dashPattern)[i]);
                }
                attr(s, "stroke-dasharray", tirets);
            }
            s += "/>";
            break;
        case OpSetKind::fillPath: {
            s += "<path";
            attr(s, "d", _opsVersD(set));
            attr(s, "stroke", "none");
            attr(s, "fill", o.fill ? _esc(*o.fill) : "none");
            const bool pair = d.shape == "curve" || d.shape == "polygon" || d.shape == "path";
            attr(s, "fill-rule", pair ? "evenodd" : "nonzero");
            s += "/>";
            break;
        }
        case OpSetKind::fillSketch:
            s += "<path";
            attr(s, "d", _opsVersD(set));
            attr(s, "stroke", o.fill ? _esc(*o.fill) : "none");
            attrN(s, "stroke-width", o.fillLineWidth >= 0 ? o.fillLineWidth : o.strokeWidth / 2);
            attr(s, "fill", "none");
            s += "/>";
            break;
        }
    }
    return s;
}

std::optional<RectScene> _bornes(const std::vector<ElementExcalidraw> &elements)
{
    std::optional<RectScene> r;
    for (const ElementExcalidraw &e : elements) {
        const RectScene b = bornesTournees(e);
        if (!r) {
            r = b;
            continue;
        }
        r->gauche = std::min(r->gauche, b.gauche);
        r->haut = std::min(r->haut, b.haut);
        r->droite = std::max(r->droite, b.droite);
        r->bas = std::max(r->bas, b.bas);
    }
    return r;
}

std::string exporterExcalidraw(const SceneDraw &scene, const std::string &source)
{
    Json doc = Json::object();
    doc["type"] = "excalidraw";
    doc["version"] = 2;
    doc["source"] = source;
    Json elements = Json::array();
    for (const ElementExcalidraw &e : scene.elements)
        if (!e.isDeleted())
            elements.push_back(e.donnees());
    doc["elements"] = std::move(elements);
    Json etat = Json::object();
    auto g = scene.appState.find("gridSize");
    etat["gridSize"] = g != scene.appState.end() ? *g : Json();
    auto f = scene.appState.find("viewBackgroundColor");
    etat["viewBackgroundColor"] = f != scene.appState.end() && !f->is_null() ? *f : Json("#ffffff");
    doc["appState"] = std::move(etat);
    doc["files"] = scene.fichiers;
    return doc.dump(2, ' ', false, Json::error_handler_t::replace);
}

std::string exporterSvg(const SceneDraw &scene,
                        const std::optional<std::vector<ElementExcalidraw>> &choisis)
{
    const std::vector<ElementExcalidraw> &elements = choisis ? *choisis : scene.elements;
    RectScene b = _bornes(elements).value_or(RectScene{0, 0, 0, 0});
    b = {b.gauche - 10, b.haut - 10, b.droite + 10, b.bas + 10};
    const double W = b.largeur(), H = b.hauteur();
    const std::string fond = fondDe(scene);
    std::string s;
    s += "<svg";
    attr(s, "version", "1.1");
    attr(s, "xmlns", "http://www.w3.org/2000/svg");
    attr(s, "viewBox", "0 0 " + jsNum(W) + " " + jsNum(H));
    attrN(s, "width", W);
    attrN(s, "height", H);
    s += "><rect";
    attr(s, "x", "0");
    attr(s, "y", "0");
    attrN(s, "width", W);
    attrN(s, "height", H);
    attr(s, "fill", _esc(fond));
    s += "/>";
    for (const ElementExcalidraw &e : elements) {
        if (e.isDeleted())
            continue;
        std::string transform =
            "translate(" + jsNum(e.x() - b.gauche) + " " + jsNum(e.y() - b.haut) + ")";
        if (e.angle() != 0) {
            const RectScene r = rectElement(e);
            transform += " rotate(" + jsNum(e.angle() * 180 / M_PI) + " "
                         + jsNum((r.gauche + r.droite) / 2 - e.x()) + " "
                         + jsNum((r.haut + r.bas) / 2 - e.y()) + ")";
        }
        s += "<g";
        attr(s, "transform", transform);
        attrN(s, "opacity", e.opacity() / 100);
        s += '>';
        const std::string type = e.type();
        try {
            if (type == "text") {
                const double taille = e.fontSize();
                const double L = taille * e.lineHeight();
                const MetriquesPolice &m = metriques(e.fontFamily());
                const double a = taille * m.ascendant / m.unitesParEm;
                const double d = taille * m.descendant / m.unitesParEm;
                const double B = a + (L - a + d) / 2;
                const std::string align = e.textAlign();
                std::string ancre = "start";
                double tx = 0;
                if (align == "center") {
                    ancre = "middle";
                    tx = e.width() / 2;
                } else if (align == "right") {
                    ancre = "end";
                    tx = e.width();
                }
                const auto lignes = lignesDe(e.text());
                for (std::size_t j = 0; j < lignes.size(); ++j) {
                    s += "<text";
                    attrN(s, "x", tx);
                    attrN(s, "y", L * double(j) + B);
                    attr(s, "font-family", familleSvg(e.fontFamily()));
                    attr(s, "font-size", jsNum(taille) + "px");
                    attr(s, "fill", _esc(e.strokeColor()));
                    attr(s, "text-anchor", ancre);
                    attr(s, "style", "white-space: pre;");
                    attr(s, "direction", "ltr");
                    attr(s, "dominant-baseline", "alphabetic");
                    s += '>';
                    s += _esc(lignes[j]);
                    s += "</text>";
                }
            } else if (type == "image") {
                const auto fid = e.fileId();
                if (fid && scene.fichiers.contains(*fid) && scene.fichiers[*fid].is_object()) {
                    const Json &entree = scene.fichiers[*fid];
                    std::string url;
                    if (auto u = entree.find("dataURL"); u != entree.end())
                        url = u->is_string() ? u->get<std::string>() : u->dump();
                    if (urlImage(url)) {
                        s += "<image";
                        attr(s, "href", _esc(url));
                        attrN(s, "width", e.width());
                        attrN(s, "height", e.height());
                        attr(s, "preserveAspectRatio", "none");
                        s += "/>";
                    }
                }
            } else if (type == "freedraw") {
                const FormePartagee forme = formeDe(e, fond);
                for (const Drawable &d : forme->drawables)
                    s += _drawableSvg(d);
                s += "<path";
                attr(s, "d", forme->chemin.value_or(""));
                attr(s, "fill", _esc(e.strokeColor()));
                attr(s, "stroke", "none");
                s += "/>";
            } else if (type == "frame" || type == "magicframe") {
                s += "<rect";
                attr(s, "x", "0");
                attr(s, "y", "0");
                attrN(s, "width", e.width());
                attrN(s, "height", e.height());
                attr(s, "rx", "8");
                attr(s, "fill", "none");
                attr(s, "stroke", "#bbb");
                attr(s, "stroke-width", "2");
                s += "/>";
            } else {
                const FormePartagee forme = formeDe(e, fond);
                for (const Drawable &d : forme->drawables)
                    s += _drawableSvg(d);
            }
        } catch (const std::exception &) {
            // An element whose path data cannot be read is exported as an empty group.
        }
        s += "</g>";
    }
    s += "</svg>";
    return s;
}

std::optional<ResultatPng> peindrePng(const SceneDraw &scene, CacheImages &images,
                                      const std::optional<std::vector<ElementExcalidraw>> &choisis)
{
    const std::vector<ElementExcalidraw> &elements = choisis ? *choisis : scene.elements;
    const auto bornes = _bornes(elements);
    if (!bornes)
        return std::nullopt;
    const RectScene b{bornes->gauche - 10, bornes->haut - 10, bornes->droite + 10,
                      bornes->bas + 10};
    if (!std::isfinite(b.largeur()) || !std::isfinite(b.hauteur()))
        return std::nullopt;
    ResultatPng res;
    double echelle = 2;
    // A huge board would need a bitmap of gigabytes: the scale goes down until the longer side
    // fits, and the result says so.
    const double cote = std::max(b.largeur(), b.hauteur()) * echelle;
    if (cote > kCotePngMax) {
        echelle = kCotePngMax / std::max(b.largeur(), b.hauteur());
        res.reduite = true;
    }
    res.echelle = echelle;
    const int w = std::max(1, int(std::ceil(b.largeur() * echelle)));
    const int h = std::max(1, int(std::ceil(b.hauteur() * echelle)));
    SceneDraw instantane;
    instantane.elements = elements;
    instantane.fichiers = scene.fichiers;
    instantane.appState = scene.appState;
    instantane.appState["gridModeEnabled"] = false;
    VueDraw vue;
    vue.dx = -b.gauche;
    vue.dy = -b.haut;
    vue.echelle = echelle;
    OptionsRendu options;
    options.grille = false;
    options.titresCadres = true;
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return std::nullopt;
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        peindreScene(p, image.size(), instantane, vue, images, options);
    }
    QBuffer tampon(&res.octets);
    tampon.open(QIODevice::WriteOnly);
    QImageWriter ecrivain(&tampon, "png");
    if (!ecrivain.write(image) || res.octets.isEmpty())
        return std::nullopt;
    return res;
}

QCoro::Task<std::optional<ResultatPng>> exporterPng(
    SceneDraw scene, CacheImages &images, std::optional<std::vector<ElementExcalidraw>> elements)
{
    co_return peindrePng(scene, images, elements);
}

}  // namespace brivo::draw
