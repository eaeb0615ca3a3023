#include "design/components/brivo_orb.h"

#include "core/services/clock.h"
#include "design/kit/brivo_flou.h"
#include "design/kit/brivo_horloge.h"
#include "design/kit/brivo_motion.h"
#include "design/theme/brivo_theme.h"

#include <QConicalGradient>
#include <QEasingCurve>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <numbers>
#include <vector>

namespace brivo {

namespace {

struct Morph {
    double at;
    std::array<double, 8> v;
};
struct Wander {
    double at;
    std::array<double, 4> v;  // x, y, rotation, scale
};
struct Blob {
    double scale, hue, morphPeriod;
    bool reverse;
    const std::vector<Morph> *morphs;
    double wanderPeriod;
    std::vector<Wander> wanders;
};

const std::vector<Morph> kSetA{
    {0.0, {47, 53, 45, 55, 55, 47, 53, 45}}, {0.2, {78, 22, 63, 37, 28, 66, 34, 72}},
    {0.4, {28, 72, 31, 69, 71, 26, 74, 29}}, {0.6, {66, 34, 24, 76, 37, 74, 26, 63}},
    {0.8, {35, 65, 74, 26, 64, 31, 69, 36}}, {1.0, {47, 53, 45, 55, 55, 47, 53, 45}},
};
const std::vector<Morph> kSetB{
    {0.0, {63, 37, 55, 45, 40, 58, 42, 60}}, {0.25, {32, 68, 40, 60, 66, 33, 67, 34}},
    {0.5, {70, 30, 66, 34, 30, 68, 32, 70}}, {0.75, {44, 56, 28, 72, 58, 40, 60, 42}},
    {1.0, {63, 37, 55, 45, 40, 58, 42, 60}},
};

const std::array<Blob, 4> &blobs()
{
    static const std::array<Blob, 4> table{{
        {0.72,
         200,
         7.0,
         false,
         &kSetA,
         13.0,
         {{0, {0, 0, 0, 1}},
          {0.25, {0.2, -0.22, 60, 1.12}},
          {0.5, {-0.14, 0.14, -40, 0.9}},
          {0.75, {0.15, 0.2, 48, 1.06}},
          {1, {0, 0, 0, 1}}}},
        {0.5,
         120,
         6.0,
         false,
         &kSetB,
         11.0,
         {{0, {0, 0, 0, 1}},
          {0.25, {-0.27, -0.16, -70, 1.15}},
          {0.5, {0.22, -0.24, 50, 0.85}},
          {0.75, {-0.18, 0.22, -52, 1.1}},
          {1, {0, 0, 0, 1}}}},
        {0.46,
         320,
         5.5,
         true,
         &kSetA,
         15.0,
         {{0, {0, 0, 0, 1}},
          {0.2, {0.26, 0.21, 56, 0.82}},
          {0.45, {-0.22, 0.26, -64, 1.18}},
          {0.7, {0.21, -0.22, 44, 0.9}},
          {1, {0, 0, 0, 1}}}},
        {0.4,
         40,
         6.5,
         false,
         &kSetB,
         17.0,
         {{0, {0, 0, 0, 1}},
          {0.3, {-0.3, 0.15, 80, 1.2}},
          {0.55, {0.28, 0.2, -46, 0.8}},
          {0.8, {-0.15, -0.26, 64, 1.08}},
          {1, {0, 0, 0, 1}}}},
    }};
    return table;
}

double easeInOut(double x)
{
    static const QEasingCurve curve = []() {
        QEasingCurve c(QEasingCurve::BezierSpline);
        c.addCubicBezierSegment(QPointF(0.42, 0.0), QPointF(0.58, 1.0), QPointF(1.0, 1.0));
        return c;
    }();
    return curve.valueForProgress(x);
}

// Interpolates keyframes (ascending times, first 0, last 1) at phase x.
template <typename K, std::size_t N>
std::array<double, N> segment(const std::vector<K> &frames, double x)
{
    std::size_t i = frames.size() - 2;
    double progress = 1.0;
    for (std::size_t k = 0; k + 1 < frames.size(); ++k) {
        if (x <= frames[k + 1].at) {
            i = k;
            const double span = frames[k + 1].at - frames[k].at;
            progress = std::clamp(span > 0 ? (x - frames[k].at) / span : 1.0, 0.0, 1.0);
            break;
        }
    }
    const double e = easeInOut(progress);
    std::array<double, N> out{};
    for (std::size_t n = 0; n < N; ++n)
        out[n] = frames[i].v[n] + (frames[i + 1].v[n] - frames[i].v[n]) * e;
    return out;
}

double phase(double t, double period) { return std::fmod(std::max(t, 0.0), period) / period; }

// The blob's square of side h centred on the origin, with elliptical corners.
QPainterPath blobPath(const std::array<double, 8> &v, double h)
{
    const double half = h / 2;
    auto r = [&v, h](std::size_t i) { return v[i] / 100.0 * h; };
    const double tlx = r(0), trx = r(1), brx = r(2), blx = r(3);
    const double tly = r(4), try_ = r(5), bry = r(6), bly = r(7);
    QPainterPath path;
    path.moveTo(-half + tlx, -half);
    path.lineTo(half - trx, -half);
    path.arcTo(QRectF(half - 2 * trx, -half, 2 * trx, 2 * try_), 90, -90);
    path.lineTo(half, half - bry);
    path.arcTo(QRectF(half - 2 * brx, half - 2 * bry, 2 * brx, 2 * bry), 0, -90);
    path.lineTo(-half + blx, half);
    path.arcTo(QRectF(-half, half - 2 * bly, 2 * blx, 2 * bly), 270, -90);
    path.lineTo(-half, -half + tly);
    path.arcTo(QRectF(-half, -half, 2 * tlx, 2 * tly), 180, -90);
    path.closeSubpath();
    return path;
}

QColor argb(unsigned int v) { return BrivoColor::argb(v).qcolor(); }

}  // namespace

std::array<double, 8> BrivoOrbPainter::morph(int blob, double t)
{
    const Blob &b = blobs()[std::size_t(std::clamp(blob, 0, 3))];
    double x = phase(t, b.morphPeriod);
    if (b.reverse)
        x = 1.0 - x;
    return segment<Morph, 8>(*b.morphs, x);
}

std::array<double, 4> BrivoOrbPainter::wander(int blob, double t)
{
    const Blob &b = blobs()[std::size_t(std::clamp(blob, 0, 3))];
    return segment<Wander, 4>(b.wanders, phase(t, b.wanderPeriod));
}

void BrivoOrbPainter::paint(QPainter &p, const QRectF &box) const
{
    const double s = std::min(box.width(), box.height()) / 1.3;
    if (s <= 0)
        return;
    const QPointF c = box.center();
    const QPointF centre = c + offset * s;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);

    const QTransform dt = p.deviceTransform();
    const double scale = std::sqrt(std::abs(dt.determinant()));

    // A transparent layer over the box at device resolution, and a painter on it in box units.
    const auto ouvrir = [&box, scale](QImage &layer, QPainter &q) {
        layer = QImage(std::max(1, int(std::ceil(box.width() * scale))),
                       std::max(1, int(std::ceil(box.height() * scale))),
                       QImage::Format_ARGB32_Premultiplied);
        layer.fill(Qt::transparent);
        q.begin(&layer);
        q.setRenderHint(QPainter::Antialiasing);
        q.scale(scale, scale);
        q.translate(-box.topLeft());
    };

    // Glow, faded out before the edges of the box so that the blur never shows a cut.
    {
        QImage glow;
        QPainter q;
        ouvrir(glow, q);
        QColor colour = argb(0xFF9696FF);
        colour.setAlphaF(strongGlow ? 0.55f : 0.42f);
        q.setPen(Qt::NoPen);
        q.setBrush(colour);
        q.drawEllipse(centre + QPointF(0, 0.17 * s), 0.31 * s, 0.31 * s);
        q.end();
        flouGaussien(glow, 0.2 * s * scale);
        QPainter m(&glow);
        m.scale(scale, scale);
        m.translate(-box.topLeft());
        m.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        QRadialGradient fade(c, std::min(box.width(), box.height()) / 2);
        fade.setColorAt(0.0, Qt::black);
        fade.setColorAt(0.7, Qt::black);
        fade.setColorAt(1.0, Qt::transparent);
        m.fillRect(box, fade);
        m.end();
        p.drawImage(box, glow);
    }

    // Blobs, blurred together then cut at a threshold of alpha so that they fuse.
    QImage layer;
    {
        QPainter q;
        ouvrir(layer, q);
        q.setPen(Qt::NoPen);
        for (int i = 0; i < 4; ++i) {
            const Blob &b = blobs()[std::size_t(i)];
            const std::array<double, 4> w = wander(i, t);
            const double h = b.scale * s;
            const QPainterPath outline = blobPath(morph(i, t), h);
            q.save();
            q.translate(centre.x() + w[0] * h, centre.y() + w[1] * h);
            q.rotate(w[2]);
            q.scale(w[3], w[3]);
            // Sweep gradient turning clockwise from (hue − 90)°: mirrored for Qt's direction.
            QConicalGradient sweep(QPointF(0, 0), -(b.hue - 90.0));
            sweep.setColorAt(0.0, argb(0xFFA9DCFF));
            sweep.setColorAt(0.25, argb(0xFFB6FFD8));
            sweep.setColorAt(0.5, argb(0xFFFFC4E2));
            sweep.setColorAt(0.75, argb(0xFFCBB9FF));
            sweep.setColorAt(1.0, argb(0xFFA9DCFF));
            q.fillPath(outline, sweep);
            QRadialGradient light(QPointF(-0.36 * h / 2, -0.48 * h / 2), 0.552 * h);
            light.setColorAt(0, QColor(255, 255, 255, 242));
            light.setColorAt(1, QColor(255, 255, 255, 0));
            q.fillPath(outline, light);
            q.restore();
        }
    }
    flouGaussien(layer, 0.075 * s * scale);
    seuilAlpha(layer, 22.0, -2550.0);
    p.drawImage(box, layer);

    // Ring: 46 dashes, half dash half gap, one turn every 26 s.
    QColor ring = argb(dark ? 0xFFB4B4E6 : 0xFF7878AA);
    ring.setAlphaF(0.2772f);
    QPen pen(ring, 1.0);
    pen.setCapStyle(Qt::FlatCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const double d = 1.12 * s;
    const QRectF circle(c.x() - d / 2, c.y() - d / 2, d, d);
    const double step = 2 * std::numbers::pi / 46;
    const double sweepRad = 0.06829549246934333;
    for (int j = 0; j < 46; ++j) {
        const double start = 2 * std::numbers::pi * t / 26.0 + j * step;
        p.drawArc(circle, -int(std::lround(start * 180 / std::numbers::pi * 16)),
                  -int(std::lround(sweepRad * 180 / std::numbers::pi * 16)));
    }
    p.restore();
}

BrivoOrb::BrivoOrb(double size, bool active, bool emphasized, QWidget *parent)
    : QWidget(parent), size_(size), active_(active), emphasized_(emphasized)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    horloge_ = new BrivoHorloge(
        kPeriodeMs, [this]() { update(); }, this);
    if (!BrivoMotion::reduced())
        horloge_->start();
    scaleFrom_ = scaleTo_ = targetScale();
    setFixedSize(sizeHint());
}

double BrivoOrb::targetScale() const { return emphasized_ ? 1.5 : active_ ? 1.12 : 1.0; }

void BrivoOrb::setActive(bool active)
{
    active_ = active;
    retarget();
}

void BrivoOrb::setEmphasized(bool emphasized)
{
    emphasized_ = emphasized;
    retarget();
}

void BrivoOrb::retarget()
{
    if (targetScale() == scaleTo_)
        return;
    scaleFrom_ = shownScale();
    scaleTo_ = targetScale();
    scaleStartMs_ = Clock::instance().elapsedMs();
    update();
}

double BrivoOrb::shownScale() const
{
    const int duration = BrivoMotion::of(500);
    if (duration <= 0)
        return scaleTo_;
    const double x = double(Clock::instance().elapsedMs() - scaleStartMs_) / duration;
    if (x >= 1.0)
        return scaleTo_;
    static const QEasingCurve curve = []() {
        QEasingCurve c(QEasingCurve::BezierSpline);
        c.addCubicBezierSegment(QPointF(0.2, 0.7), QPointF(0.2, 1.0), QPointF(1.0, 1.0));
        return c;
    }();
    return scaleFrom_ + (scaleTo_ - scaleFrom_) * curve.valueForProgress(std::max(0.0, x));
}

BrivoOrbPainter BrivoOrb::painter() const
{
    return BrivoOrbPainter{horloge_->value() * 3600.0, active_ || emphasized_,
                           BrivoTokens::of(this).dark(), QPointF(0, 0)};
}

QSize BrivoOrb::sizeHint() const
{
    // A widget cannot paint beyond its bounds: the box keeps the room of the largest scale.
    const int side = int(std::ceil(size_ * 1.3 * kEchelleMax));
    return {side, side};
}

void BrivoOrb::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const double k = shownScale();
    const QPointF c = QRectF(rect()).center();
    p.translate(c);
    p.scale(k, k);
    p.translate(-c);
    const double side = size_ * 1.3;
    painter().paint(p, QRectF(c.x() - side / 2, c.y() - side / 2, side, side));
}

}  // namespace brivo
