#include "features/editors/natif/draw/rendu/peintre_scene.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QRegularExpression>

#include <cmath>
#include <cstring>
#include <list>
#include <optional>
#include <unordered_map>

#include "features/editors/natif/draw/modele/scene_draw.h"
#include "features/editors/natif/draw/rendu/cache_images.h"
#include "features/editors/natif/draw/rendu/forme_element.h"
#include "features/editors/natif/draw/rendu/polices_draw.h"
#include "features/editors/natif/draw/rough/donnees_chemin.h"

namespace brivo::draw {

namespace {

constexpr QRgb kCadre = 0xFFBBBBBB;
constexpr QRgb kAttenteImage = 0xFFE9ECEF;
constexpr QRgb kGrille = 0x14000000;
constexpr QRgb kGrilleForte = 0x24000000;
constexpr QRgb kTitreCadre = 0xFF999999;

bool fini(double v) { return std::isfinite(v); }

// Paints into a premultiplied layer over `zone` (device pixels) with the painter's current
// transform, keeps only the anti-aliased inside of `masque` (same coordinates) when given, and
// composites the layer with `alpha`.
template <typename F>
void enCalque(QPainter &p, QRectF zoneDevice, double alpha, const QPainterPath *masque, F &&peindre)
{
    const QRect bornes(0, 0, p.device()->width(), p.device()->height());
    const QRect zone = zoneDevice.toAlignedRect().intersected(bornes);
    if (zone.isEmpty())
        return;
    const QTransform t = p.worldTransform() * QTransform::fromTranslate(-zone.x(), -zone.y());
    QImage calque(zone.size(), QImage::Format_ARGB32_Premultiplied);
    calque.fill(Qt::transparent);
    {
        QPainter q(&calque);
        q.setRenderHint(QPainter::Antialiasing);
        q.setRenderHint(QPainter::SmoothPixmapTransform);
        q.setTransform(t);
        peindre(q);
        if (masque) {
            QImage forme(zone.size(), QImage::Format_ARGB32_Premultiplied);
            forme.fill(Qt::transparent);
            {
                QPainter m(&forme);
                m.setRenderHint(QPainter::Antialiasing);
                m.setTransform(t);
                m.fillPath(*masque, Qt::black);
            }
            q.resetTransform();
            q.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            q.drawImage(0, 0, forme);
        }
    }
    p.save();
    p.resetTransform();
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.setOpacity(p.opacity() * std::clamp(alpha, 0.0, 1.0));
    p.drawImage(zone.topLeft(), calque);
    p.restore();
}

QRectF zoneDevice(const QPainter &p, const ElementExcalidraw &e)
{
    const RectScene b = bornesTournees(e);
    const double marge = e.strokeWidth() * 12 + 20;
    const QRectF r(QPointF(b.gauche - marge, b.haut - marge),
                   QPointF(b.droite + marge, b.bas + marge));
    if (!fini(r.left()) || !fini(r.top()) || !fini(r.right()) || !fini(r.bottom()))
        return {};
    return p.worldTransform().mapRect(r);
}

QPen plume(const QColor &c, double largeur)
{
    QPen pen(c, largeur, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    return pen;
}

void peindreTexte(QPainter &p, const ElementExcalidraw &e)
{
    static const QRegularExpression retours(QStringLiteral("\r\n?"));
    QString texte = QString::fromStdString(e.text());
    texte.replace(retours, QStringLiteral("\n"));
    const QStringList lignes = texte.split(QLatin1Char('\n'));
    const double taille = e.fontSize();
    const double h = taille * e.lineHeight();
    const std::int64_t id = e.fontFamily();
    const double v = decalageVertical(id, taille, h);
    const StyleTexte style = styleTexte(id, couleurCss(e.strokeColor()), taille);
    const QFont police = style.police();
    const QFontMetricsF fm(police);
    const double k = taille / kTailleReference;
    if (!fini(k) || k <= 0 || !fini(h))
        return;
    const std::string align = e.textAlign();
    p.setFont(police);
    p.setPen(style.couleur);
    for (int i = 0; i < lignes.size(); ++i) {
        const double w = fm.horizontalAdvance(lignes[i]) * k;
        double x = 0;
        if (align == "center")
            x = e.width() / 2 - w / 2;
        else if (align == "right")
            x = e.width() - w;
        p.save();
        p.translate(x, h * i + v);
        p.scale(k, k);
        p.drawText(QPointF(0, 0), lignes[i]);
        p.restore();
    }
}

void peindreImage(QPainter &p, const ElementExcalidraw &e, const SceneDraw &scene,
                  CacheImages &images)
{
    const double w = e.width(), h = e.height();
    const QRectF dest(0, 0, w, h);
    const auto image = images.image(e.fileId(), scene.fichiers);
    if (!image) {
        p.fillRect(dest, QColor::fromRgba(kAttenteImage));
        return;
    }
    QRectF source(0, 0, image->width(), image->height());
    if (const Json *crop = e.crop()) {
        auto n = [&](const char *k) {
            return ElementExcalidraw::_d(crop->contains(k) ? &(*crop)[k] : nullptr);
        };
        source = QRectF(n("x"), n("y"), n("width"), n("height"));
    }
    if (!(source.width() > 0) || !(source.height() > 0))
        return;
    p.save();
    const Json *echelle = e.valeur("scale");
    if (echelle && echelle->is_array() && echelle->size() == 2) {
        const double sx = ElementExcalidraw::_d(&(*echelle)[0], 1);
        const double sy = ElementExcalidraw::_d(&(*echelle)[1], 1);
        if (!(sx == 1 && sy == 1) && fini(sx) && fini(sy)) {
            p.translate(w / 2, h / 2);
            p.scale(sx, sy);
            p.translate(-w / 2, -h / 2);
        }
    }
    if (e.roundness()) {
        // Anti-aliased rounded corners: the picture as a textured brush over the rounded box.
        const double r = rayonCoin(e, std::min(w, h));
        QPainterPath arrondi;
        arrondi.addRoundedRect(dest, r, r);
        QBrush pinceau(*image);
        QTransform t;
        t.translate(dest.x(), dest.y());
        t.scale(dest.width() / source.width(), dest.height() / source.height());
        t.translate(-source.x(), -source.y());
        pinceau.setTransform(t);
        p.setPen(Qt::NoPen);
        p.setBrush(pinceau);
        p.drawPath(arrondi);
    } else {
        p.drawImage(dest, *image, source);
    }
    p.restore();
}

// What the painter keeps per shape: the freehand outline path, the bounds of the ops and a
// raster of the shape at the last scale it was painted at. An entry lives as long as its shape
// (one per element map, version and background), the rasters within a byte budget, least
// recently used first out.
struct Trame {
    std::weak_ptr<const FormeElement> forme;
    std::optional<QPainterPath> crayon;
    std::optional<QRectF> bornes;
    QImage image;
    QTransform t0;
    QPoint origine;
    std::list<const FormeElement *>::iterator recent;
    bool dansRecents = false;
};

struct Trames {
    std::unordered_map<const FormeElement *, Trame> parForme;
    std::list<const FormeElement *> recents;
    std::size_t octets = 0;
    std::size_t seuilBalayage = 4096;
};

Trames &trames()
{
    static Trames t;
    return t;
}

constexpr std::size_t kBudgetTrames = std::size_t(256) << 20;
constexpr qreal kCoteTrameMax = 2048;

void oublierImage(Trames &t, Trame &trame)
{
    t.octets -= std::size_t(trame.image.sizeInBytes());
    trame.image = QImage();
    if (trame.dansRecents) {
        t.recents.erase(trame.recent);
        trame.dansRecents = false;
    }
}

Trame &trameDe(const FormePartagee &forme)
{
    Trames &t = trames();
    auto it = t.parForme.find(forme.get());
    if (it != t.parForme.end() && it->second.forme.lock() == forme)
        return it->second;
    if (it != t.parForme.end()) {
        oublierImage(t, it->second);
        t.parForme.erase(it);
    }
    if (t.parForme.size() >= t.seuilBalayage) {
        for (auto i = t.parForme.begin(); i != t.parForme.end();) {
            if (i->second.forme.expired()) {
                oublierImage(t, i->second);
                i = t.parForme.erase(i);
            } else {
                ++i;
            }
        }
        t.seuilBalayage = std::max<std::size_t>(4096, t.parForme.size() * 2);
    }
    Trame &n = t.parForme[forme.get()];
    n.forme = forme;
    return n;
}

const QPainterPath &crayonDe(Trame &trame, const FormeElement &forme)
{
    if (!trame.crayon)
        trame.crayon = cheminSvg(forme.chemin.value_or(""));
    return *trame.crayon;
}

QRectF bornesDe(Trame &trame, const FormeElement &forme, bool crayon)
{
    if (trame.bornes)
        return *trame.bornes;
    QRectF b;
    bool premier = true;
    double trait = 0;
    for (const Drawable &d : forme.drawables) {
        trait = std::max({trait, d.options.strokeWidth, d.options.fillLineWidth});
        for (const OpSet &set : d.sets)
            for (const Op &op : set.ops)
                for (int i = 0; i + 1 < op.taille(); i += 2) {
                    const double x = op.data[std::size_t(i)], y = op.data[std::size_t(i) + 1];
                    if (!fini(x) || !fini(y))
                        continue;
                    if (premier) {
                        b = QRectF(x, y, 0, 0);
                        premier = false;
                    } else {
                        b.setLeft(std::min(b.left(), x));
                        b.setTop(std::min(b.top(), y));
                        b.setRight(std::max(b.right(), x));
                        b.setBottom(std::max(b.bottom(), y));
                    }
                }
    }
    if (crayon && trame.crayon) {
        const QRectF c = trame.crayon->boundingRect();
        b = premier ? c : b.united(c);
        premier = premier && c.isNull();
    }
    const double marge = trait / 2 + 2;
    trame.bornes = premier ? QRectF() : b.adjusted(-marge, -marge, marge, marge);
    return *trame.bornes;
}

// Paints the shape through its raster: made at the current scale and rotation when missing or
// made for another, then copied at the current place. False when the painter or the size does
// not allow it (the caller paints directly).
template <typename F>
bool blitter(QPainter &p, Trame &trame, const FormeElement &forme, bool crayon, F &&peindreForme)
{
    if (!p.paintEngine() || p.paintEngine()->type() != QPaintEngine::Raster)
        return false;
    if (crayon)
        crayonDe(trame, forme);
    const QRectF local = bornesDe(trame, forme, crayon);
    if (local.isNull())
        return true;
    const QTransform t = p.worldTransform();
    const QRectF device = t.mapRect(local);
    if (!(device.width() <= kCoteTrameMax) || !(device.height() <= kCoteTrameMax))
        return false;
    Trames &tr = trames();
    const bool memeEchelle = !trame.image.isNull() && qFuzzyCompare(t.m11(), trame.t0.m11())
                             && qFuzzyCompare(t.m22(), trame.t0.m22())
                             && qFuzzyCompare(1 + t.m12(), 1 + trame.t0.m12())
                             && qFuzzyCompare(1 + t.m21(), 1 + trame.t0.m21());
    if (!memeEchelle) {
        oublierImage(tr, trame);
        const QPoint origine(int(std::floor(device.left())), int(std::floor(device.top())));
        const QSize taille(int(std::ceil(device.right())) - origine.x() + 1,
                           int(std::ceil(device.bottom())) - origine.y() + 1);
        QImage image(taille, QImage::Format_ARGB32_Premultiplied);
        if (image.isNull())
            return false;
        image.fill(Qt::transparent);
        {
            QPainter q(&image);
            q.setRenderHint(QPainter::Antialiasing);
            q.setTransform(t * QTransform::fromTranslate(-origine.x(), -origine.y()));
            peindreForme(q);
        }
        trame.image = std::move(image);
        trame.t0 = t;
        trame.origine = origine;
        tr.octets += std::size_t(trame.image.sizeInBytes());
        while (tr.octets > kBudgetTrames && !tr.recents.empty()) {
            auto vieux = tr.parForme.find(tr.recents.back());
            if (vieux == tr.parForme.end()) {
                tr.recents.pop_back();
                continue;
            }
            oublierImage(tr, vieux->second);
        }
    }
    if (trame.dansRecents)
        tr.recents.erase(trame.recent);
    tr.recents.push_front(&forme);
    trame.recent = tr.recents.begin();
    trame.dansRecents = true;
    const QPointF position(trame.origine.x() + (t.dx() - trame.t0.dx()),
                           trame.origine.y() + (t.dy() - trame.t0.dy()));
    p.save();
    p.resetTransform();
    // A copy at a whole pixel: without the smoothing hint the raster engine blends the rows
    // directly instead of handing spans to its thread pool.
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.drawImage(QPoint(int(std::lround(position.x())), int(std::lround(position.y()))),
                trame.image);
    p.restore();
    return true;
}

void dessinerContenu(QPainter &p, const ElementExcalidraw &e, const SceneDraw &scene,
                     CacheImages &images, const std::string &fond)
{
    const RectScene r = rectElement(e);
    const double cx = (r.gauche + r.droite) / 2, cy = (r.haut + r.bas) / 2;
    const double angle = e.angle();
    if (!fini(cx) || !fini(cy) || !fini(angle) || !fini(e.x()) || !fini(e.y()))
        return;
    p.translate(cx, cy);
    if (angle != 0)
        p.rotate(angle * 180 / M_PI);
    p.translate(-cx, -cy);
    p.translate(e.x(), e.y());
    const std::string type = e.type();
    if (type == "rectangle" || type == "diamond" || type == "ellipse" || type == "iframe"
        || type == "embeddable" || type == "line" || type == "arrow" || type == "freedraw") {
        const FormePartagee forme = formeDe(e, fond);
        Trame &trame = trameDe(forme);
        const QColor encre = couleurCss(e.strokeColor());
        auto peindreForme = [&](QPainter &q) {
            for (const Drawable &d : forme->drawables)
                peindreDrawable(q, d);
            if (type == "freedraw")
                q.fillPath(crayonDe(trame, *forme), encre);
        };
        if (!blitter(p, trame, *forme, type == "freedraw", peindreForme))
            peindreForme(p);
    } else if (type == "text") {
        peindreTexte(p, e);
    } else if (type == "image") {
        peindreImage(p, e, scene, images);
    } else if (type == "frame" || type == "magicframe") {
        p.setPen(QPen(QColor::fromRgba(kCadre), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(0, 0, e.width(), e.height()), 8, 8);
    }
}

void peindreElementDans(QPainter &p, const ElementExcalidraw &e, const SceneDraw &scene,
                        CacheImages &images, const std::string &fond, double opaciteCadre,
                        const QPainterPath *clip, const QRectF &zoneClip)
{
    const double a = opaciteCadre * e.opacity() / 10000;
    if (!(a > 0))
        return;
    auto contenu = [&](QPainter &q) {
        q.save();
        try {
            dessinerContenu(q, e, scene, images, fond);
        } catch (const std::exception &) {
            // Path data that cannot be read leaves this element out, not the scene.
        }
        q.restore();
    };
    if (a >= 1 && !clip) {
        contenu(p);
        return;
    }
    QRectF zone = zoneDevice(p, e);
    if (clip)
        zone = zone.intersected(zoneClip);
    enCalque(p, zone, a, clip, contenu);
}

void grille(QPainter &p, const RectScene &v, double g, double echelle)
{
    if (!(g > 0) || g * echelle < 6 || !fini(g))
        return;
    if ((v.largeur() / g) > 10000 || (v.hauteur() / g) > 10000)
        return;
    QPen claire(QColor::fromRgba(kGrille), 1 / echelle);
    QPen forte(QColor::fromRgba(kGrilleForte), 1 / echelle);
    auto fort = [](double n) {
        const long long k = std::llround(n);
        return ((k % 5) + 5) % 5 == 0;
    };
    for (double n = std::floor(v.gauche / g); n * g <= v.droite; n += 1) {
        const double x = n * g;
        p.setPen(fort(x / g) ? forte : claire);
        p.drawLine(QPointF(x, v.haut), QPointF(x, v.bas));
    }
    for (double n = std::floor(v.haut / g); n * g <= v.bas; n += 1) {
        const double y = n * g;
        p.setPen(fort(y / g) ? forte : claire);
        p.drawLine(QPointF(v.gauche, y), QPointF(v.droite, y));
    }
}

void titreCadre(QPainter &p, const ElementExcalidraw &cadre, double echelle)
{
    std::string nom = cadre.name().value_or("");
    if (nom.empty())
        nom = "Cadre";
    QFont police;
    police.setPixelSize(14);
    const QFontMetricsF fm(police);
    const double maxLargeur = std::max(10.0, cadre.width()) * echelle;
    const QString texte = fm.elidedText(QString::fromStdString(nom), Qt::ElideRight, maxLargeur);
    const double hauteur = fm.height();
    if (!fini(cadre.x()) || !fini(cadre.y()))
        return;
    p.save();
    p.translate(cadre.x(), cadre.y());
    p.scale(1 / echelle, 1 / echelle);
    p.setFont(police);
    p.setPen(QColor::fromRgba(kTitreCadre));
    p.drawText(QPointF(0, -hauteur - 6 + fm.ascent()), texte);
    p.restore();
}

// What culling needs of an element, read once per map and version: every visible change raises
// the version.
struct InfoElement {
    std::weak_ptr<Json> carte;
    std::int64_t version = 0;
    std::string id;
    std::optional<std::string> frameId;
    RectScene bornes;
    double marge = 44;
    bool cadre = false;
    bool supprime = false;
    std::size_t posVersion = 0;
    // New at every reading: a map reborn at the same address, or a new version, changes it.
    std::uint64_t serie = 0;
};

std::int64_t versionDe(const Json &v)
{
    if (!v.is_number())
        return 1;
    const auto t = truncated(v);
    return t ? *t : 1;
}

const InfoElement &infoDe(const ElementExcalidraw &e)
{
    static std::unordered_map<const Json *, InfoElement> infos;
    static std::size_t seuil = 16384;
    auto it = infos.find(e.carte().get());
    if (it != infos.end() && !it->second.carte.expired()) {
        // The version is read where it was last found, without a search by name.
        const auto &carte = e.donnees().get_ref<const Json::object_t &>();
        const std::size_t pos = it->second.posVersion;
        std::int64_t version;
        if (pos < carte.size() && (carte.begin() + std::ptrdiff_t(pos))->first == "version")
            version = versionDe((carte.begin() + std::ptrdiff_t(pos))->second);
        else
            version = e.version();
        if (version == it->second.version)
            return it->second;
    }
    if (infos.size() >= seuil) {
        for (auto i = infos.begin(); i != infos.end();)
            i = i->second.carte.expired() ? infos.erase(i) : std::next(i);
        seuil = std::max<std::size_t>(16384, infos.size() * 2);
    }
    const std::int64_t version = e.version();
    InfoElement &i = infos[e.carte().get()];
    i.carte = e.carte();
    i.version = version;
    i.id = e.id();
    i.frameId = e.frameId();
    i.bornes = bornesTournees(e);
    i.marge = e.strokeWidth() * 12 + 20;
    i.cadre = e.estCadre();
    i.supprime = e.isDeleted();
    static std::uint64_t series = 0;
    i.serie = ++series;
    i.posVersion = std::size_t(-1);
    const auto &carte = e.donnees().get_ref<const Json::object_t &>();
    for (std::size_t k = 0; k < carte.size(); ++k)
        if ((carte.begin() + std::ptrdiff_t(k))->first == "version") {
            i.posVersion = k;
            break;
        }
    return i;
}

std::int64_t versionRapide(const Json &carte, std::size_t pos)
{
    if (carte.is_object()) {
        const auto &m = *carte.get_ptr<const Json::object_t *>();
        if (pos < m.size()) {
            const auto &kv = *(m.begin() + std::ptrdiff_t(pos));
            if (kv.first == "version")
                return versionDe(kv.second);
        }
        auto it = m.find("version");
        return it == m.end() ? 1 : versionDe(it->second);
    }
    return 1;
}

// What the last paint knew of each element, by position, as contiguous tables: a paint checks
// the maps and versions in one sequential pass and culls over the bounds table without going
// back to the maps. The maps are held, so that an address cannot come back for another map.
struct PassePrecedente {
    std::vector<CarteElement> cartes;
    std::vector<std::int64_t> versions;
    std::vector<std::size_t> posVersions;
    // Bounds grown by the culling margin; NaN bounds never intersect a view.
    std::vector<RectScene> boites;
    std::vector<const InfoElement *> infos;
    std::vector<std::uint8_t> drapeaux;  // 1: deleted, 2: frame, 4: child of a frame
    std::uint64_t empreinte = 0;
    // ElementExcalidraw::generation() when the versions were last read.
    std::uint64_t generation = ~std::uint64_t(0);
};

constexpr std::uint8_t kSupprime = 1, kEstCadre = 2, kDansCadre = 4;

PassePrecedente &passePrecedente()
{
    static PassePrecedente p;
    return p;
}

void retenir(PassePrecedente &pp, std::size_t k, const ElementExcalidraw &e)
{
    const InfoElement &i = infoDe(e);
    pp.cartes[k] = e.carte();
    pp.infos[k] = &i;
    pp.versions[k] = i.version;
    pp.posVersions[k] = i.posVersion;
    pp.boites[k] = {i.bornes.gauche - i.marge, i.bornes.haut - i.marge, i.bornes.droite + i.marge,
                    i.bornes.bas + i.marge};
    pp.drapeaux[k] = std::uint8_t((i.supprime ? kSupprime : 0) | (i.cadre ? kEstCadre : 0)
                                  | (i.frameId ? kDansCadre : 0));
}

struct CadreGarde {
    // Key of the kept frame, 0 for none; key of the last paint.
    std::uint64_t cle = 0;
    std::uint64_t derniere = 0;
    QImage image;
};

constexpr QImage::Format kFormatCalque = QImage::Format_ARGB32_Premultiplied;

CadreGarde &cadreGarde()
{
    static CadreGarde g;
    return g;
}

constexpr qint64 kCadreGardeMax = qint64(3840) * 2160;

void melanger(std::uint64_t &h, std::uint64_t v)
{
    h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
}

void melangerDouble(std::uint64_t &h, double v)
{
    std::uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    melanger(h, b);
}

std::uint64_t cleCadre(const VueDraw &vue, QSize taille, const OptionsRendu &options,
                       const Json &etat, std::uint64_t generationImages, const QTransform &t,
                       std::uint64_t empreinteElements)
{
    std::uint64_t h = 1469598103934665603ull;
    for (double v :
         {vue.dx, vue.dy, vue.echelle, t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy()})
        melangerDouble(h, v);
    melanger(h, std::uint64_t(taille.width()) << 32 | std::uint64_t(taille.height()));
    melanger(h, (options.grille ? 1 : 0) | (options.titresCadres ? 2 : 0));
    for (const std::string &id : options.exclus)
        melanger(h, std::hash<std::string>{}(id));
    melanger(h,
             std::hash<std::string>{}(etat.dump(-1, ' ', false, Json::error_handler_t::replace)));
    melanger(h, generationImages);
    melanger(h, empreinteElements);
    // Zero stands for "no frame kept".
    return h == 0 ? 1 : h;
}

}  // namespace

void filtreSombre(QImage &image)
{
    QImage brute = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < brute.height(); ++y) {
        auto *ligne = reinterpret_cast<QRgb *>(brute.scanLine(y));
        for (int x = 0; x < brute.width(); ++x) {
            const QRgb c = ligne[x];
            const double r = qRed(c), g = qGreen(c), b = qBlue(c);
            auto canal = [](double v) { return int(std::clamp(std::round(v), 0.0, 255.0)); };
            ligne[x] = qRgba(canal(0.49364 * r - 1.2298 * g - 0.12384 * b + 237.15),
                             canal(-0.36636 * r - 0.3698 * g - 0.12384 * b + 237.15),
                             canal(-0.36636 * r - 1.2298 * g + 0.73616 * b + 237.15), qAlpha(c));
        }
    }
    image = brute.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

void peindreScene(QPainter &canvas, QSize taille, const SceneDraw &scene, const VueDraw &vue,
                  CacheImages &images, const OptionsRendu &options)
{
    const Json &etat = scene.appState;
    std::string fond = "#ffffff";
    if (auto it = etat.find("viewBackgroundColor"); it != etat.end() && !it->is_null())
        fond = it->is_string() ? it->get<std::string>() : it->dump();
    const bool sombre = etat.contains("theme") && etat["theme"] == "dark";
    // Every element's map and version against the last paint's tables; only the elements that
    // changed are read again. Versions are read only when an element may have been written
    // since: otherwise the same maps at the same places are the same elements.
    PassePrecedente &pp = passePrecedente();
    const std::size_t n = scene.elements.size();
    if (pp.cartes.size() != n) {
        pp.cartes.resize(n);
        pp.versions.resize(n);
        pp.posVersions.resize(n);
        pp.boites.resize(n);
        pp.infos.resize(n, nullptr);
        pp.drapeaux.resize(n);
    }
    bool change = false;
    const std::uint64_t generation = ElementExcalidraw::generation();
    const bool lireVersions = generation != pp.generation;
    for (std::size_t k = 0; k < n; ++k) {
        const CarteElement &c = scene.elements[k].carte();
        if (pp.cartes[k] != c
            || (lireVersions && versionRapide(*c, pp.posVersions[k]) != pp.versions[k])) {
            retenir(pp, k, scene.elements[k]);
            change = true;
        }
    }
    pp.generation = generation;
    if (change) {
        std::uint64_t h = n;
        for (std::size_t k = 0; k < n; ++k) {
            melanger(h, reinterpret_cast<std::uintptr_t>(pp.cartes[k].get()));
            melanger(h, pp.infos[k]->serie);
        }
        pp.empreinte = h;
    }
    const std::uint64_t empreinte = pp.empreinte;
    // Frames by id, only when a painted element needs one.
    std::unordered_map<std::string, const ElementExcalidraw *> cadres;
    bool cadresLus = false;
    auto cadreDe = [&](const std::string &id) -> const ElementExcalidraw * {
        if (!cadresLus) {
            cadresLus = true;
            for (std::size_t k = 0; k < n; ++k)
                if (pp.drapeaux[k] & kEstCadre)
                    cadres[pp.infos[k]->id] = &scene.elements[k];
        }
        auto it = cadres.find(id);
        return it == cadres.end() ? nullptr : it->second;
    };

    auto tout = [&](QPainter &p) {
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.fillRect(QRect(0, 0, taille.width(), taille.height()), couleurCss(fond, 0xFFFFFFFF));
        p.scale(vue.echelle, vue.echelle);
        p.translate(vue.dx, vue.dy);
        RectScene visible{-vue.dx, -vue.dy, -vue.dx + taille.width() / vue.echelle,
                          -vue.dy + taille.height() / vue.echelle};
        if (options.grille && etat.contains("gridModeEnabled") && etat["gridModeEnabled"] == true) {
            double g = 20;
            if (auto it = etat.find("gridSize"); it != etat.end() && it->is_number())
                g = it->get<double>();
            grille(p, visible, g, vue.echelle);
        }
        const QRectF device(0, 0, taille.width(), taille.height());
        for (std::size_t k = 0; k < n; ++k) {
            const RectScene &b = pp.boites[k];
            if (!(b.droite > visible.gauche && b.gauche < visible.droite && b.bas > visible.haut
                  && b.haut < visible.bas)
                || (pp.drapeaux[k] & kSupprime))
                continue;
            const ElementExcalidraw &e = scene.elements[k];
            const InfoElement &i = *pp.infos[k];
            if (!options.exclus.empty() && options.exclus.count(i.id))
                continue;
            const ElementExcalidraw *cadre = i.frameId ? cadreDe(*i.frameId) : nullptr;
            if (cadre) {
                const RectScene r = rectElement(*cadre);
                QPainterPath clip;
                clip.addRect(QRectF(QPointF(r.gauche, r.haut), QPointF(r.droite, r.bas)));
                const QRectF zoneClip =
                    p.worldTransform().mapRect(clip.boundingRect()).intersected(device);
                peindreElementDans(p, e, scene, images, fond, cadre->opacity(), &clip, zoneClip);
            } else {
                peindreElementDans(p, e, scene, images, fond, 100, nullptr, {});
            }
        }
        if (options.titresCadres)
            for (std::size_t k = 0; k < n; ++k)
                if ((pp.drapeaux[k] & (kEstCadre | kSupprime)) == kEstCadre)
                    titreCadre(p, scene.elements[k], vue.echelle);
        p.restore();
    };

    // The last frame is kept: a repaint of an unchanged scene in an unchanged view (overlays,
    // pointer moves) copies it. Its key covers the view, the options, the settings, the decoded
    // pictures and every element's map and version. While the view or the scene keeps changing
    // (panning, zooming, dragging), paints go straight to the canvas: a frame is kept from the
    // second paint of the same key on, into the buffer of the last one.
    const bool raster =
        canvas.paintEngine() && canvas.paintEngine()->type() == QPaintEngine::Raster;
    const bool gardable = raster && qint64(taille.width()) * taille.height() <= kCadreGardeMax;
    const bool opaque = couleurCss(fond, 0xFFFFFFFF).alpha() == 255
                        && canvas.compositionMode() == QPainter::CompositionMode_SourceOver;
    CadreGarde &garde = cadreGarde();
    std::uint64_t cle = 0;
    bool garder = false;
    if (gardable) {
        cle = cleCadre(vue, taille, options, etat, images.generation(), canvas.worldTransform(),
                       empreinte);
        if (garde.cle == cle && garde.image.size() == taille) {
            canvas.save();
            canvas.resetTransform();
            canvas.setRenderHint(QPainter::SmoothPixmapTransform, false);
            // An opaque frame covers everything: a plain copy paints the same pixels.
            if (opaque && canvas.opacity() >= 1)
                canvas.setCompositionMode(QPainter::CompositionMode_Source);
            canvas.drawImage(0, 0, garde.image);
            canvas.restore();
            return;
        }
        garder = cle == garde.derniere;
        garde.derniere = cle;
    }
    if (!sombre && !garder) {
        tout(canvas);
        return;
    }
    QImage calque;
    if (garder && garde.image.size() == taille && garde.image.format() == kFormatCalque)
        calque = std::move(garde.image);
    else
        calque = QImage(taille, kFormatCalque);
    garde.cle = 0;
    // An opaque background covers the whole layer: no clearing first.
    if (!opaque || !canvas.worldTransform().isIdentity())
        calque.fill(Qt::transparent);
    {
        QPainter q(&calque);
        q.setTransform(canvas.worldTransform());
        tout(q);
    }
    if (sombre)
        filtreSombre(calque);
    canvas.save();
    canvas.resetTransform();
    canvas.setRenderHint(QPainter::SmoothPixmapTransform, false);
    if (opaque && canvas.opacity() >= 1)
        canvas.setCompositionMode(QPainter::CompositionMode_Source);
    canvas.drawImage(0, 0, calque);
    canvas.restore();
    if (garder) {
        garde.cle = cle;
        garde.image = std::move(calque);
    }
}

void peindreElement(QPainter &canvas, const ElementExcalidraw &element, const SceneDraw &scene,
                    CacheImages &images, const std::string &fond, double opaciteCadre)
{
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing);
    peindreElementDans(canvas, element, scene, images, fond, opaciteCadre, nullptr, {});
    canvas.restore();
}

void peindreDrawable(QPainter &p, const Drawable &d)
{
    const RoughOptions &o = d.options;
    for (const OpSet &set : d.sets) {
        switch (set.kind) {
        case OpSetKind::path: {
            if (o.stroke == "none")
                break;
            const QPainterPath &chemin = cheminDeOps(set);
            p.strokePath(o.dashPattern ? tirets(chemin, *o.dashPattern) : chemin,
                         plume(couleurCss(o.stroke), o.strokeWidth));
            break;
        }
        case OpSetKind::fillPath: {
            QPainterPath chemin = cheminDeOps(set);
            const bool pair = d.shape == "curve" || d.shape == "polygon" || d.shape == "path";
            chemin.setFillRule(pair ? Qt::OddEvenFill : Qt::WindingFill);
            p.fillPath(chemin, couleurCss(o.fill.value_or("")));
            break;
        }
        case OpSetKind::fillSketch: {
            const double largeur = o.fillLineWidth < 0 ? o.strokeWidth / 2 : o.fillLineWidth;
            p.strokePath(cheminDeOps(set), plume(couleurCss(o.fill.value_or("")), largeur));
            break;
        }
        }
    }
}

const QPainterPath &cheminDeOps(const OpSet &set)
{
    if (set.cache)
        return *static_cast<const QPainterPath *>(set.cache.get());
    auto chemin = std::make_shared<QPainterPath>();
    chemin->setFillRule(Qt::WindingFill);
    bool ouvert = false;
    for (const Op &op : set.ops) {
        bool ok = true;
        for (int i = 0; i < op.taille(); ++i)
            ok = ok && fini(op.data[std::size_t(i)]);
        if (!ok)
            continue;
        switch (op.kind) {
        case OpKind::move:
            chemin->moveTo(op.data[0], op.data[1]);
            ouvert = true;
            break;
        case OpKind::bcurveTo:
            if (!ouvert)
                chemin->moveTo(0, 0);
            chemin->cubicTo(op.data[0], op.data[1], op.data[2], op.data[3], op.data[4], op.data[5]);
            ouvert = true;
            break;
        case OpKind::lineTo:
            chemin->lineTo(op.data[0], op.data[1]);
            ouvert = true;
            break;
        }
    }
    set.cache = chemin;
    return *chemin;
}

QPainterPath tirets(const QPainterPath &chemin, const std::vector<double> &dashes)
{
    bool positif = false;
    for (double d : dashes)
        positif = positif || d > 0;
    if (dashes.empty() || !positif)
        return chemin;
    QPainterPath out;
    const std::size_t n = dashes.size();
    // Pieces per contour are bounded: entries ≤ 0 advance by nothing, so a pattern that
    // advances less than this per round is no pattern at all.
    double tour = 0;
    for (double d : dashes)
        tour += std::max(0.0, d);
    for (const QPolygonF &contour : chemin.toSubpathPolygons()) {
        if (contour.size() < 2)
            continue;
        std::vector<double> cumul(std::size_t(contour.size()), 0);
        for (int i = 1; i < contour.size(); ++i) {
            const QPointF d = contour[i] - contour[i - 1];
            cumul[std::size_t(i)] = cumul[std::size_t(i - 1)] + std::hypot(d.x(), d.y());
        }
        const double L = cumul.back();
        if (!fini(L) || L / tour > 1e6)
            continue;
        auto pointA = [&](double s, int &seg) {
            while (seg + 1 < contour.size() - 1 && cumul[std::size_t(seg + 1)] < s)
                ++seg;
            const double a = cumul[std::size_t(seg)], b = cumul[std::size_t(seg + 1)];
            const double t = b > a ? (s - a) / (b - a) : 0;
            return contour[seg] + (contour[seg + 1] - contour[seg]) * t;
        };
        double s = 0;
        std::size_t k = 0;
        bool trace = true;
        int seg = 0;
        while (s < L) {
            const double e = std::min(s + std::max(0.0, dashes[k % n]), L);
            if (trace && s < e) {
                int segDebut = seg;
                out.moveTo(pointA(s, segDebut));
                int segFin = segDebut;
                const QPointF fin = pointA(e, segFin);
                for (int i = segDebut + 1; i <= segFin; ++i)
                    out.lineTo(contour[i]);
                out.lineTo(fin);
                seg = segFin;
            }
            trace = !trace;
            ++k;
            s = e;
        }
    }
    return out;
}

QPainterPath cheminSvg(const std::string &d)
{
    QPainterPath p;
    p.setFillRule(Qt::WindingFill);
    for (const Segment &s : segmentsNormalises(d)) {
        const std::vector<double> &v = s.valeurs;
        bool ok = true;
        for (double x : v)
            ok = ok && fini(x);
        if (!ok)
            continue;
        switch (s.commande) {
        case 'M': p.moveTo(v[0], v[1]); break;
        case 'L': p.lineTo(v[0], v[1]); break;
        case 'C': p.cubicTo(v[0], v[1], v[2], v[3], v[4], v[5]); break;
        case 'Z': p.closeSubpath(); break;
        default: break;
        }
    }
    return p;
}

QColor couleurCss(const std::string &texte, QRgb defaut)
{
    QString t = QString::fromStdString(texte).trimmed().toLower();
    if (t.isEmpty() || t == QLatin1String("transparent"))
        return QColor::fromRgba(0x00000000);
    if (t.startsWith(QLatin1Char('#'))) {
        QString h = t.mid(1);
        if (h.size() == 3 || h.size() == 4) {
            QString d;
            for (QChar c : h) {
                d += c;
                d += c;
            }
            h = d;
        }
        bool ok = false;
        if (h.size() == 6) {
            const uint v = h.toUInt(&ok, 16);
            if (ok)
                return QColor::fromRgba(0xFF000000u | v);
            return QColor::fromRgba(defaut);
        }
        if (h.size() == 8) {
            const uint v = h.toUInt(&ok, 16);
            if (ok)
                return QColor::fromRgba(((v & 0xFFu) << 24) | (v >> 8));
            return QColor::fromRgba(defaut);
        }
    }
    static const QRegularExpression rgb(QStringLiteral("rgba?\\(([^)]*)\\)"));
    const auto m = rgb.match(t);
    if (m.hasMatch()) {
        const QStringList parts = m.captured(1).split(QLatin1Char(','));
        std::vector<double> v;
        for (const QString &part : parts) {
            bool ok = false;
            const double x = part.trimmed().toDouble(&ok);
            v.push_back(ok ? x : 0);
        }
        if (v.size() < 3)
            return QColor::fromRgba(defaut);
        const double alpha = v.size() >= 4 ? v[3] : 1;
        auto octet = [](double x, bool &ok) -> int {
            const double r = std::round(x);
            if (!fini(r) || std::fabs(r) > 9e15) {
                ok = false;
                return 0;
            }
            return int(static_cast<long long>(r) & 0xFF);
        };
        bool ok = true;
        const int a = octet(alpha * 255, ok), r = octet(v[0], ok), g = octet(v[1], ok),
                  b = octet(v[2], ok);
        if (!ok)
            return QColor::fromRgba(defaut);
        return QColor::fromRgba(qRgba(r, g, b, a));
    }
    if (t == QLatin1String("black"))
        return QColor::fromRgba(0xFF000000);
    if (t == QLatin1String("white"))
        return QColor::fromRgba(0xFFFFFFFF);
    if (t == QLatin1String("red"))
        return QColor::fromRgba(0xFFFF0000);
    if (t == QLatin1String("green"))
        return QColor::fromRgba(0xFF008000);
    if (t == QLatin1String("blue"))
        return QColor::fromRgba(0xFF0000FF);
    if (t == QLatin1String("none"))
        return QColor::fromRgba(0x00000000);
    return QColor::fromRgba(defaut);
}

RectScene bornesPoints(const ElementExcalidraw &e)
{
    const auto pts = e.points();
    if (pts.empty())
        return {};
    RectScene r{pts[0].first, pts[0].second, pts[0].first, pts[0].second};
    for (const auto &[x, y] : pts) {
        r.gauche = std::min(r.gauche, x);
        r.haut = std::min(r.haut, y);
        r.droite = std::max(r.droite, x);
        r.bas = std::max(r.bas, y);
    }
    return r;
}

RectScene rectElement(const ElementExcalidraw &e)
{
    const std::string type = e.type();
    const double x = e.x(), y = e.y();
    if (type == "line" || type == "arrow" || type == "freedraw") {
        RectScene r = bornesPoints(e);
        return {r.gauche + x, r.haut + y, r.droite + x, r.bas + y};
    }
    const double w = e.width(), h = e.height();
    const double g = std::min(x, x + w), t = std::min(y, y + h);
    return {g, t, g + std::fabs(w), t + std::fabs(h)};
}

PointVue tournerAutour(PointVue p, PointVue c, double a)
{
    return {(p.x - c.x) * std::cos(a) - (p.y - c.y) * std::sin(a) + c.x,
            (p.x - c.x) * std::sin(a) + (p.y - c.y) * std::cos(a) + c.y};
}

PointVue centreElement(const ElementExcalidraw &e)
{
    const RectScene r = rectElement(e);
    return {(r.gauche + r.droite) / 2, (r.haut + r.bas) / 2};
}

RectScene bornesTournees(const ElementExcalidraw &e)
{
    const RectScene r = rectElement(e);
    const double a = e.angle();
    if (a == 0)
        return r;
    const PointVue c{(r.gauche + r.droite) / 2, (r.haut + r.bas) / 2};
    const PointVue coins[4] = {
        tournerAutour({r.gauche, r.haut}, c, a), tournerAutour({r.droite, r.haut}, c, a),
        tournerAutour({r.droite, r.bas}, c, a), tournerAutour({r.gauche, r.bas}, c, a)};
    RectScene b{coins[0].x, coins[0].y, coins[0].x, coins[0].y};
    for (const PointVue &p : coins) {
        b.gauche = std::min(b.gauche, p.x);
        b.haut = std::min(b.haut, p.y);
        b.droite = std::max(b.droite, p.x);
        b.bas = std::max(b.bas, p.y);
    }
    return b;
}

}  // namespace brivo::draw
