#include "design/components/brivo_tuile.h"

#include "core/services/clock.h"
#include "design/components/brivo_icon.h"
#include "design/kit/brivo_flou.h"
#include "design/kit/brivo_horloge.h"
#include "design/kit/brivo_motion.h"
#include "design/kit/svg_path_data.h"
#include "design/theme/brivo_theme.h"
#include "design/theme/brivo_type.h"

#include <QHash>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include <array>
#include <cmath>
#include <numbers>

namespace brivo {

namespace {

const QString kSquircle =
    QStringLiteral("M50 0C86 0 100 14 100 50S86 100 50 100 0 86 0 50 14 0 50 0Z");
const QString kOrbe = QStringLiteral(
    "M16 2.5c4.6-.6 9.2 1.8 11.5 5.9 2.3 4.1 2.1 9.6-.6 13.5-2.7 3.9-7.6 6.2-12.3 5.4-4.7-.8-8.9"
    "-4.4-10.2-9C3.1 13.6 4.7 8 8.5 5 10.6 3.3 13.4 2.8 16 2.5z");

QColor argb(unsigned int v) { return BrivoColor::argb(v).qcolor(); }

QColor withAlpha(QColor c, double a)
{
    c.setAlphaF(float(a));
    return c;
}

// Background gradient over the squircle.
void fond(QPainter &p, unsigned int haut, unsigned int bas)
{
    QLinearGradient g(0, 0, 0, 100);
    g.setColorAt(0, argb(haut));
    g.setColorAt(1, argb(bas));
    p.fillPath(svgPathCached(kSquircle), g);
}

// The glossy rim.
void liseret(QPainter &p, bool sombre)
{
    p.save();
    p.translate(0.6, 0.6);
    p.scale(0.988, 0.988);
    QLinearGradient g(0, 0, 100, 100);
    g.setColorAt(0, withAlpha(Qt::white, sombre ? 0.32 : 0.55));
    g.setColorAt(0.4, withAlpha(Qt::white, 0.0));
    g.setColorAt(1, withAlpha(Qt::white, sombre ? 0.12 : 0.18));
    p.setPen(QPen(QBrush(g), 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawPath(svgPathCached(kSquircle));
    p.restore();
}

// The soft shadow under a glyph.
void ombre(QPainter &p, const QPainterPath &path, const DonneesTuile &d, bool sombre)
{
    const QColor colour =
        sombre ? withAlpha(Qt::black, 0.5)
               : lerpColor(BrivoColor::argb(d.bas), kBlack, 0.45).withAlpha(0.38).qcolor();
    remplirFlou(p, path.translated(0, 1.6), colour, 1.6);
}

// The glyph ink over rect.
QLinearGradient encre(const DonneesTuile &d, bool sombre, const QRectF &rect)
{
    QLinearGradient g(rect.left(), rect.top(), rect.left(), rect.bottom());
    if (sombre) {
        g.setColorAt(0, lerpColor(BrivoColor::argb(d.haut), kWhite, 0.25).qcolor());
        g.setColorAt(1, argb(d.haut));
    } else {
        g.setColorAt(0, Qt::white);
        g.setColorAt(1, withAlpha(Qt::white, 0.86));
    }
    return g;
}

QPainterPath arrondi(const QRectF &r, double rayon)
{
    QPainterPath path;
    path.addRoundedRect(r, rayon, rayon);
    return path;
}

// A text laid out from its left edge so that it is centred on x 50.
void texteCentre(QPainter &p, const QString &text, double size, double spacing, double baseline,
                 const QColor &colour)
{
    // Laid out at ×10 so that the pixel size is whole and metrics do not snap, drawn scaled down.
    QFont big;
    big.setFamilies(BrivoType::police());
    big.setPixelSize(int(std::lround(size * 10)));
    big.setWeight(QFont::Bold);
    big.setLetterSpacing(QFont::AbsoluteSpacing, spacing * 10);
    const double width = QFontMetricsF(big).horizontalAdvance(text) / 10.0;
    p.save();
    p.translate(50 - (width - spacing) / 2, baseline);
    p.scale(0.1, 0.1);
    p.setFont(big);
    p.setPen(colour);
    p.drawText(QPointF(0, 0), text);
    p.restore();
}

void calendrier(QPainter &p, const DonneesTuile &d, bool sombre, const QString &mois,
                const QString &jour)
{
    const QRectF page(22, 24, 56, 54);
    const QPainterPath pagePath = arrondi(page, 12);
    ombre(p, pagePath, d, sombre);
    p.fillPath(pagePath, encre(d, sombre, page));
    for (double x : {33.0, 61.5}) {
        const QRectF ring(x, 17, 5.5, 15);
        p.fillPath(arrondi(ring, 2.75), encre(d, sombre, ring));
    }
    const QColor ink = sombre ? argb(0xFF151517) : argb(d.bas);
    texteCentre(p, mois, 9, 1, 45, withAlpha(ink, 0.7));
    texteCentre(p, jour, 27, -1, 71, ink);
}

}  // namespace

BrivoTuile::BrivoTuile(QString cle, double size, QString iconSvg, QWidget *parent)
    : QWidget(parent), cle_(std::move(cle)), size_(size), iconSvg_(std::move(iconSvg))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(sizeHint());
    if (donnees(cle_).genre == QStringLiteral("orbe")) {
        horloge_ = new BrivoHorloge(
            kOrbePeriodeMs, [this]() { update(); }, this);
        if (!BrivoMotion::reduced())
            horloge_->start();
    }
    connect(&BrivoTheme::instance(), &BrivoTheme::changed, this, [this]() { rebuild(); });
    rebuild();
}

BrivoTuile *BrivoTuile::module(const QString &module, const QString &glyphe,
                               const QString &iconPath, double size, QWidget *parent)
{
    QString icon = iconPath;
    if (icon.isEmpty() && !glyphe.isEmpty())
        icon = BrivoIcon::find(glyphe).value_or(QString());
    return new BrivoTuile(cleDe(module, icon), size, icon, parent);
}

void BrivoTuile::rebuild()
{
    const DonneesTuile &d = donnees(cle_);
    const QDate today = Clock::instance().now().toLocalTime().date();
    mois_ = mois(today.month());
    jour_ = QString::number(today.day());
    glyphe_ = d.genre == QStringLiteral("calendrier") ? std::nullopt : glyphe(cle_, d, iconSvg_);
    update();
}

bool BrivoTuile::connue(const QString &cle)
{
    for (const auto &entry : tuilesTable())
        if (entry.first == cle)
            return true;
    return false;
}

const DonneesTuile &BrivoTuile::donnees(const QString &cle)
{
    static const DonneesTuile defaut;
    for (const auto &entry : tuilesTable())
        if (entry.first == cle)
            return entry.second;
    return defaut;
}

namespace {

QString aliasDe(const QString &cle)
{
    for (const auto &entry : aliasTuiles())
        if (entry.first == cle)
            return entry.second;
    return cle;
}

const QHash<QString, QString> &indexDesChemins()
{
    static const QHash<QString, QString> index = []() {
        QHash<QString, QString> out;
        for (const auto &entry : tuilesTable()) {
            const std::optional<QString> path = BrivoIcon::find(aliasDe(entry.first));
            if (path && !out.contains(*path))
                out.insert(*path, entry.first);
        }
        return out;
    }();
    return index;
}

}  // namespace

std::optional<QString> BrivoTuile::cleDuChemin(const QString &iconPath)
{
    const QString trimmed = iconPath.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const auto &index = indexDesChemins();
    const auto it = index.constFind(trimmed);
    if (it == index.cend())
        return std::nullopt;
    return *it;
}

QString BrivoTuile::cleDe(const QString &cle, const QString &iconPath)
{
    if (connue(cle))
        return cle;
    return cleDuChemin(iconPath).value_or(cle);
}

std::optional<QPainterPath> BrivoTuile::glyphe(const QString &cle, const DonneesTuile &d,
                                               const QString &iconSvg)
{
    QString data;
    if (d.glyphe)
        data = d.glyphe->trace;
    else if (!iconSvg.trimmed().isEmpty())
        data = iconSvg.trimmed();
    else
        data = BrivoIcon::find(aliasDe(cle)).value_or(QString());
    if (data.isEmpty())
        return std::nullopt;

    static QHash<QString, std::optional<QPainterPath>> cache;
    const QString key = cle + QLatin1Char('|') + data;
    const auto hit = cache.constFind(key);
    if (hit != cache.cend())
        return *hit;

    QPainterPath path = svgPathCached(data, true);
    std::optional<QPainterPath> result;
    if (!path.isEmpty()) {
        if (d.glyphe) {
            for (const QString &r : d.glyphe->retraits)
                path = path.subtracted(svgPathCached(r, true));
            for (const QString &a : d.glyphe->ajouts)
                path = path.united(svgPathCached(a, false));
        }
        QTransform placement;
        placement.translate(21, 21);
        placement.scale(2.417, 2.417);
        result = placement.map(path);
    }
    cache.insert(key, result);
    return result;
}

QString BrivoTuile::mois(int month)
{
    static const std::array<QString, 12> noms{
        QStringLiteral("JANV"), QStringLiteral("FÉVR"), QStringLiteral("MARS"),
        QStringLiteral("AVR"),  QStringLiteral("MAI"),  QStringLiteral("JUIN"),
        QStringLiteral("JUIL"), QStringLiteral("AOÛT"), QStringLiteral("SEPT"),
        QStringLiteral("OCT"),  QStringLiteral("NOV"),  QStringLiteral("DÉC")};
    return noms[std::size_t(std::clamp(month, 1, 12) - 1)];
}

void BrivoTuile::peindre(QPainter &p, const QRectF &rect, const DonneesTuile &d, bool sombre,
                         const std::optional<QPainterPath> &glyphe, const QString &mois,
                         const QString &jour)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(rect.topLeft());
    p.scale(rect.width() / 100.0, rect.height() / 100.0);
    if (sombre)
        fond(p, 0xFF2C2C30, 0xFF151517);
    else
        fond(p, d.haut, d.bas);
    if (d.genre == QStringLiteral("calendrier")) {
        calendrier(p, d, sombre, mois, jour);
    } else if (glyphe && !glyphe->isEmpty()) {
        ombre(p, *glyphe, d, sombre);
        p.fillPath(*glyphe, encre(d, sombre, QRectF(0, 0, 100, 100)));
    }
    liseret(p, sombre);
    p.restore();
}

void BrivoTuile::peindreOrbe(QPainter &p, const QRectF &rect, const DonneesTuile &d, bool sombre,
                             double valeur)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(rect.topLeft());
    p.scale(rect.width() / 100.0, rect.height() / 100.0);
    fond(p, d.haut, d.bas);
    const QPainterPath orbe = svgPathCached(kOrbe);
    const QRectF b = orbe.boundingRect();
    p.save();
    p.translate(18.4, 18.4);
    p.scale(1.975, 1.975);
    const double theta = valeur * 2 * std::numbers::pi;
    auto tourne = [&b, theta](double u, double v) {
        return QPointF(
            b.left()
                + ((u - 0.5) * std::cos(theta) + 0.5 - (v - 0.5) * std::sin(theta)) * b.width(),
            b.top()
                + ((u - 0.5) * std::sin(theta) + 0.5 + (v - 0.5) * std::cos(theta)) * b.height());
    };
    QLinearGradient peinture(tourne(0.1, 0.1), tourne(0.9, 0.9));
    peinture.setColorAt(0, argb(0xFFA9DCFF));
    peinture.setColorAt(0.35, argb(0xFFCBB9FF));
    peinture.setColorAt(0.7, argb(0xFFFFC4E2));
    peinture.setColorAt(1, argb(0xFFB6FFD8));
    p.save();
    p.setOpacity(0.7);
    p.setClipRect(b.adjusted(-8, -8, 8, 8));
    remplirFlou(p, orbe, peinture, 2.4);
    p.restore();
    p.fillPath(orbe, peinture);
    QRadialGradient reflet(QPointF(b.left() + 0.34 * b.width(), b.top() + 0.28 * b.height()),
                           0.5 * b.width());
    reflet.setColorAt(0, withAlpha(Qt::white, 0.95));
    reflet.setColorAt(0.5, withAlpha(Qt::white, 0.0));
    reflet.setColorAt(1, withAlpha(Qt::white, 0.0));
    p.fillPath(orbe, reflet);
    p.restore();
    liseret(p, sombre);
    p.restore();
}

QSize BrivoTuile::sizeHint() const
{
    const int side = int(std::ceil(size_));
    return {side, side};
}

void BrivoTuile::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const bool sombre = BrivoTokens::of(this).dark();
    const DonneesTuile &d = donnees(cle_);
    const QRectF square(0, 0, size_, size_);
    if (horloge_)
        peindreOrbe(p, square, d, sombre, horloge_->value());
    else
        peindre(p, square, d, sombre, glyphe_, mois_, jour_);
}

}  // namespace brivo
