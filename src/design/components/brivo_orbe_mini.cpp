#include "design/components/brivo_orbe_mini.h"

#include "design/components/brivo_icon.h"
#include "design/kit/brivo_flou.h"
#include "design/kit/brivo_horloge.h"
#include "design/kit/brivo_motion.h"
#include "design/kit/texte_lignes.h"

#include <QConicalGradient>
#include <QEasingCurve>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <numbers>

namespace brivo {

namespace {

constexpr unsigned int kSky = 0xFFA9DCFF;
constexpr unsigned int kLilac = 0xFFCBB9FF;
constexpr unsigned int kPink = 0xFFFFC4E2;
constexpr unsigned int kMint = 0xFFB6FFD8;
constexpr unsigned int kViolet = 0xFF8F7BF0;

QColor mix(unsigned int c, double k)
{
    return lerpColor(BrivoColor::argb(kViolet), BrivoColor::argb(c), k).qcolor();
}

QColor alpha(unsigned int c, double a) { return BrivoColor::argb(c).withAlpha(a).qcolor(); }

double easeInOutCubic(double x)
{
    return x < 0.5 ? 4 * x * x * x : 1 - std::pow(-2 * x + 2, 3) / 2;
}

// A Flutter-style sweep (clockwise from 3 o'clock, turned clockwise by rotation radians).
QConicalGradient sweep(QPointF centre, double rotation)
{
    return QConicalGradient(centre, -rotation * 180.0 / std::numbers::pi);
}

}  // namespace

double BrivoOrbeMiniPainter::diametre(double m) { return m <= 14 ? m * 0.96 : m * 0.84; }

void BrivoOrbeMiniPainter::paint(QPainter &p, const QRectF &box) const
{
    const double m = std::min(box.width(), box.height());
    if (m <= 0)
        return;
    const double d = diametre(m);
    const double r = d / 2;
    const QPointF c = box.center();
    const QRectF rr(c.x() - r, c.y() - r, d, d);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    if (sombre) {
        QPainterPath halo;
        halo.addEllipse(c, 1.05 * r, 1.05 * r);
        remplirFlou(p, halo, alpha(kLilac, 0.3), 0.45 * r);
    }
    QPainterPath disc;
    disc.addEllipse(rr);
    p.save();
    p.setClipPath(disc);
    // Base: mirrored stops, since Qt's conical gradient turns the other way.
    QConicalGradient base = sweep(c, angle + 1.9198621771937625);
    base.setColorAt(0.0, mix(kSky, 0.82));
    base.setColorAt(0.25, BrivoColor::argb(kMint).qcolor());
    base.setColorAt(0.5, mix(kPink, 0.88));
    base.setColorAt(0.75, mix(kLilac, 0.72));
    base.setColorAt(1.0, mix(kSky, 0.82));
    p.fillRect(rr, base);
    const struct {
        double u, v;
        QColor colour;
        double f;
    } reflets[] = {{0.22, 0.72, BrivoColor::argb(kPink).qcolor(), 0.48},
                   {0.72, 0.74, BrivoColor::argb(kMint).qcolor(), 0.44},
                   {0.33, 0.28, QColor(Qt::white), 0.36}};
    for (const auto &rf : reflets) {
        QRadialGradient g(rr.topLeft() + QPointF(rf.u * d, rf.v * d), rf.f * d);
        QColor clear = rf.colour;
        clear.setAlphaF(0);
        g.setColorAt(0, rf.colour);
        g.setColorAt(1, clear);
        p.fillRect(rr, g);
    }
    QRadialGradient shade(c + QPointF(-0.25 * r, -0.3 * r), 0.85 * d);
    shade.setColorAt(0.0, QColor(0, 0, 0, 0));
    shade.setColorAt(0.62, alpha(kViolet, 0.0));
    shade.setColorAt(1.0, alpha(kViolet, 0.34));
    p.fillRect(rr, shade);
    p.restore();
    p.setPen(QPen(alpha(sombre ? kLilac : kViolet, 0.3), 0.5));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, r - 0.25, r - 0.25);
    p.restore();
}

BrivoOrbeMini::BrivoOrbeMini(double size, QString semanticLabel, bool occupe, QWidget *parent)
    : QWidget(parent), size_(size > 0 ? size : 24), occupe_(occupe)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(sizeHint());
    if (!semanticLabel.isEmpty())
        setAccessibleName(semanticLabel);
    if (occupe_) {
        horloge_ = new BrivoHorloge(
            kPeriodeMs, [this]() { update(); }, this);
        if (!BrivoMotion::reduced())
            horloge_->start();
    }
    connect(&BrivoMotion::instance(), &BrivoMotion::reducedChanged, this, [this]() { update(); });
}

double BrivoOrbeMini::echelle(double v)
{
    const double pulse = easeInOutCubic((1 - std::cos(8 * std::numbers::pi * v)) / 2);
    return 1 + 0.14 * pulse;
}

double BrivoOrbeMini::angle(double v) { return 6 * std::numbers::pi * v; }

bool BrivoOrbeMini::anime() const { return occupe_ && !BrivoMotion::reduced() && horloge_; }

QSize BrivoOrbeMini::sizeHint() const
{
    const int side = int(std::ceil(size_));
    return {side, side};
}

void BrivoOrbeMini::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const bool sombre = BrivoTokens::of(this).dark();
    const QRectF box(0, 0, size_, size_);
    if (!anime()) {
        BrivoOrbeMiniPainter{sombre, 0.0}.paint(p, box);
        return;
    }
    const double v = horloge_->value();
    const double k = echelle(v);
    p.translate(box.center());
    p.scale(k, k);
    p.translate(-box.center());
    BrivoOrbeMiniPainter{sombre, angle(v)}.paint(p, box);
}

BrivoAnneauIA::BrivoAnneauIA(double size, QWidget *parent) : QWidget(parent), size_(size)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(sizeHint());
    horloge_ = new BrivoHorloge(
        kPeriodeMs, [this]() { update(); }, this);
    if (!BrivoMotion::reduced())
        horloge_->start();
}

void BrivoAnneauIA::paintRing(QPainter &p, const QRectF &box, bool sombre, double turn)
{
    const double m = std::min(box.width(), box.height());
    if (m <= 2.5)
        return;
    auto colour = [sombre](unsigned int c) {
        return sombre ? BrivoColor::argb(c)
                      : lerpColor(BrivoColor::argb(c), BrivoColor::argb(kViolet), 0.34);
    };
    const QPointF c = box.center();
    // Sweep from the top (−π/2), turned by the clock; stops mirrored for Qt's direction.
    QConicalGradient g = sweep(c, -std::numbers::pi / 2 + turn * 2 * std::numbers::pi);
    g.setColorAt(0.0, colour(kSky).qcolor());
    g.setColorAt(1.0 - 0.72, colour(kPink).withAlpha(0).qcolor());
    g.setColorAt(1.0 - 0.55, colour(kPink).qcolor());
    g.setColorAt(1.0 - 0.3, colour(kLilac).qcolor());
    g.setColorAt(1.0, colour(kSky).qcolor());
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QBrush(g), 2.5));
    p.setBrush(Qt::NoBrush);
    const double radius = (m - 2.5) / 2;
    p.drawEllipse(c, radius, radius);
    p.restore();
}

QSize BrivoAnneauIA::sizeHint() const
{
    const int side = int(std::ceil(size_));
    return {side, side};
}

void BrivoAnneauIA::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paintRing(p, QRectF(0, 0, size_, size_), BrivoTokens::of(this).dark(), horloge_->value());
}

BrivoChatoie::BrivoChatoie(QString texte, std::optional<BrivoTextStyle> style, int maxLines,
                           QWidget *parent)
    : QWidget(parent), texte_(std::move(texte)), style_(std::move(style)), maxLines_(maxLines)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAccessibleName(texte_);
    horloge_ = new BrivoHorloge(
        kPeriodeMs, [this]() { update(); }, this);
    if (!BrivoMotion::reduced())
        horloge_->start();
    connect(&BrivoMotion::instance(), &BrivoMotion::reducedChanged, this, [this]() { update(); });
}

void BrivoChatoie::setTexte(const QString &texte)
{
    texte_ = texte;
    setAccessibleName(texte_);
    updateGeometry();
    update();
}

bool BrivoChatoie::brille() const { return !BrivoMotion::reduced(); }

BrivoTextStyle BrivoChatoie::style() const
{
    const BrivoTokens t = BrivoTokens::of(this);
    BrivoTextStyle s = style_.value_or(BrivoType(t).body());
    s.color = t.text2;
    return s;
}

QStringList BrivoChatoie::lignes(int width) const
{
    return lignesTexte(texte_, style().font(), width, maxLines_);
}

QSize BrivoChatoie::sizeHint() const
{
    const BrivoTextStyle s = style();
    const int w = int(std::ceil(QFontMetricsF(s.font()).horizontalAdvance(texte_))) + 1;
    return {w, int(std::ceil(s.lineHeight()))};
}

QSize BrivoChatoie::minimumSizeHint() const { return {40, int(std::ceil(style().lineHeight()))}; }

int BrivoChatoie::heightForWidth(int width) const
{
    return int(std::ceil(std::max<qsizetype>(1, lignes(width).size()) * style().lineHeight()));
}

void BrivoChatoie::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    const BrivoTokens t = BrivoTokens::of(this);
    const BrivoTextStyle s = style();
    p.setFont(s.font());
    const QStringList lines = lignes(width());
    double maxWidth = 0;
    const QFontMetricsF fm(s.font());
    for (const QString &l : lines)
        maxWidth = std::max(maxWidth, fm.horizontalAdvance(l));
    if (brille()) {
        // The band's centre moves from 1.6 to −1.6 in the text box's alignment space.
        const double b = 1.6 - 3.2 * horloge_->value();
        const double boxW = std::min<double>(width(), maxWidth);
        auto x = [boxW](double a) { return (a + 1) / 2 * boxW; };
        QLinearGradient g(x(b - 1), 0, x(b + 1), 0);
        g.setColorAt(0.38, t.text2.qcolor());
        g.setColorAt(0.5, t.text.qcolor());
        g.setColorAt(0.62, t.text2.qcolor());
        p.setPen(QPen(QBrush(g), 1));
    } else {
        p.setPen(s.color.qcolor());
    }
    const double lh = s.lineHeight();
    const double ascentPad = (lh - fm.height()) / 2 + fm.ascent();
    for (int i = 0; i < lines.size(); ++i)
        p.drawText(QPointF(0, i * lh + ascentPad), lines[i]);
}

BrivoAttenteIA::BrivoAttenteIA(QString texte, std::optional<BrivoTextStyle> style, double taille,
                               QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(new BrivoOrbeMini(taille, {}, true), 0, Qt::AlignVCenter);
    chatoie_ = new BrivoChatoie(std::move(texte), std::move(style), 2);
    row->addWidget(chatoie_, 1, Qt::AlignVCenter);
}

QWidget *brivoGlyphe(const QString &icone, std::optional<BrivoColor> color,
                     const QString &semanticLabel, double size, QWidget *parent)
{
    if (icone == QStringLiteral("ai"))
        return new BrivoOrbeMini(size, semanticLabel, false, parent);
    auto *icon =
        new BrivoIcon(icone, size, color.value_or(BrivoTheme::instance().tokens().text), parent);
    if (!semanticLabel.isEmpty())
        icon->setAccessibleName(semanticLabel);
    return icon;
}

}  // namespace brivo
