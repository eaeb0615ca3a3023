#include "design/components/brivo_glass.h"

#include "design/kit/brivo_plateforme.h"
#include "design/kit/navigator.h"
#include "design/kit/window_root.h"

#include <QCache>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace brivo {

namespace {

// Three box blurs approximate a Gaussian of the given sigma.
void boxBlur(QImage &img, int radius)
{
    if (radius < 1)
        return;
    const int w = img.width(), h = img.height();
    std::vector<QRgb> line(std::max(w, h));
    auto pass = [&](bool horizontal) {
        const int n = horizontal ? w : h, m = horizontal ? h : w;
        for (int j = 0; j < m; ++j) {
            auto px = [&](int i) -> QRgb & {
                return horizontal ? reinterpret_cast<QRgb *>(img.scanLine(j))[i]
                                  : reinterpret_cast<QRgb *>(img.scanLine(i))[j];
            };
            long sa = 0, sr = 0, sg = 0, sb = 0;
            const int span = 2 * radius + 1;
            for (int k = -radius; k <= radius; ++k) {
                const QRgb c = px(std::clamp(k, 0, n - 1));
                sa += qAlpha(c), sr += qRed(c), sg += qGreen(c), sb += qBlue(c);
            }
            for (int i = 0; i < n; ++i) {
                line[i] = qRgba(int(sr / span), int(sg / span), int(sb / span), int(sa / span));
                const QRgb out = px(std::clamp(i - radius, 0, n - 1));
                const QRgb in = px(std::clamp(i + radius + 1, 0, n - 1));
                sa += qAlpha(in) - qAlpha(out), sr += qRed(in) - qRed(out);
                sg += qGreen(in) - qGreen(out), sb += qBlue(in) - qBlue(out);
            }
            for (int i = 0; i < n; ++i)
                px(i) = line[i];
        }
    };
    pass(true);
    pass(false);
}

}  // namespace

BrivoGlass::BrivoGlass(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    connect(&BrivoTheme::instance(), &BrivoTheme::changed, this, [this]() { update(); });
    connect(&BrivoPlateforme::instance(), &BrivoPlateforme::transparenceReduiteChanged, this,
            [this]() { update(); });
}

BrivoColor BrivoGlass::voile(const BrivoTokens &t)
{
    BrivoColor v = t.scrim;
    if (t.contrasteEleve)
        v.a = std::min(1.0, v.a * 1.3);
    return v;
}

BrivoColor BrivoGlass::creux(const BrivoTokens &t)
{
    return t.text.withAlpha(t.dark() ? 0.07 : 0.045);
}

BrivoColor BrivoGlass::filet(const BrivoTokens &t)
{
    return t.text.withAlpha(t.dark() ? 0.09 : 0.07);
}

BrivoColor BrivoGlass::lisere(const BrivoTokens &t)
{
    return kWhite.withAlpha(t.dark() ? 0.09 : 0.75);
}

QLinearGradient BrivoGlass::reflet(const BrivoTokens &t, const QRectF &rect)
{
    QLinearGradient g(rect.topLeft(), rect.bottomLeft());
    g.setColorAt(0, kWhite.withAlpha(t.dark() ? 0.07 : 0.45));
    g.setColorAt(0.35, kWhite.withAlpha(0));
    g.setColorAt(1, kWhite.withAlpha(0));
    return g;
}

BrivoColor BrivoGlass::fond(const BrivoTokens &t, bool dense)
{
    if (t.dark())
        return t.fill.withAlpha(dense ? 0.86 : 0.64);
    return colorMix(t.bg, t.surface, 50).withAlpha(dense ? 0.9 : 0.74);
}

std::vector<BrivoShadow> BrivoGlass::ombrePortee(const BrivoTokens &t)
{
    return {{kBlack.withAlpha(t.dark() ? 0.45 : 0.11), {0, 10}, 30},
            {kBlack.withAlpha(t.dark() ? 0.25 : 0.05), {0, 1}, 3}};
}

bool BrivoGlass::plein(const BrivoTokens &t)
{
    return t.contrasteEleve || BrivoPlateforme::instance().transparenceReduite();
}

QImage BrivoGlass::filtre(const QImage &backdrop)
{
    // Blurred at a quarter of the size: sigma 22 spreads far enough that detail is lost anyway.
    const QSize small = (backdrop.size() / 4).expandedTo(QSize(1, 1));
    QImage img = backdrop.scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                     .convertToFormat(QImage::Format_ARGB32);
    // Keyed by the reduced pixels: an unchanged backdrop reuses its blur.
    static QCache<QByteArray, QImage> cache(8);
    const QByteArray key =
        QByteArray::number(backdrop.width()) + 'x' + QByteArray::number(backdrop.height()) + ':'
        + QByteArray::number(qHash(QByteArrayView(img.constBits(), img.sizeInBytes())));
    if (QImage *hit = cache.object(key))
        return *hit;
    // Box radius for three passes approximating sigma 22 / 4.
    const int r = int(std::lround(std::sqrt(12.0 * (22.0 / 4) * (22.0 / 4) / 3 + 1) / 2));
    for (int i = 0; i < 3; ++i)
        boxBlur(img, r);
    static constexpr double m[3][3] = {
        {1.6299, -0.5724, -0.0578}, {-0.1708, 1.2278, -0.0578}, {-0.1708, -0.5724, 1.7422}};
    for (int y = 0; y < img.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const double c[3] = {double(qRed(row[x])), double(qGreen(row[x])),
                                 double(qBlue(row[x]))};
            int o[3];
            for (int k = 0; k < 3; ++k)
                o[k] = std::clamp(int(m[k][0] * c[0] + m[k][1] * c[1] + m[k][2] * c[2]), 0, 255);
            row[x] = qRgba(o[0], o[1], o[2], qAlpha(row[x]));
        }
    }
    QImage out = img.scaled(backdrop.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    cache.insert(key, new QImage(out));
    return out;
}

void BrivoGlass::paintShadows(QPainter &p, const QRectF &rect, double radius,
                              const std::vector<BrivoShadow> &shadows)
{
    p.save();
    p.setPen(Qt::NoPen);
    for (const BrivoShadow &s : shadows) {
        // A blurred rounded rectangle drawn as concentric layers fading out.
        const int steps = std::max(1, int(s.blur / 2));
        const QRectF base =
            rect.translated(s.offset).adjusted(-s.spread, -s.spread, s.spread, s.spread);
        for (int i = steps; i >= 1; --i) {
            const double grow = s.blur * i / steps / 2;
            QColor c = s.color;
            c.setAlphaF(float(s.color.a / steps * 1.6 * (1.0 - double(i - 1) / steps)));
            p.setBrush(c);
            p.drawRoundedRect(base.adjusted(-grow, -grow, grow, grow), radius + grow,
                              radius + grow);
        }
        if (s.blur == 0) {
            p.setBrush(QColor(s.color));
            p.drawRoundedRect(base, radius + s.spread, radius + s.spread);
        }
    }
    p.restore();
}

void BrivoGlass::paint(QPainter &p, const QRectF &rect, double radius, const BrivoTokens &t,
                       bool dense, bool ombre, const QImage *backdrop)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const double r = std::min(radius, std::min(rect.width(), rect.height()) / 2);
    if (ombre)
        paintShadows(p, rect, r, ombrePortee(t));
    QPainterPath path;
    path.addRoundedRect(rect, r, r);
    const bool plain = plein(t);
    if (!plain && backdrop && !backdrop->isNull()) {
        p.setClipPath(path);
        p.drawImage(rect.topLeft(), *backdrop);
        p.setClipping(false);
    }
    p.fillPath(path, (plain ? t.fieldBg() : fond(t, dense)).qcolor());
    if (!plain)
        p.fillPath(path, reflet(t, rect));
    const double hw = t.hairline();
    QPainterPath border;
    border.addRoundedRect(rect.adjusted(hw / 2, hw / 2, -hw / 2, -hw / 2), r, r);
    p.setPen(QPen((plain ? (t.contrasteEleve ? t.line2 : t.line) : lisere(t)).qcolor(), hw));
    p.setBrush(Qt::NoBrush);
    p.drawPath(border);
    p.restore();
}

void BrivoGlass::setRadius(double radius)
{
    radius_ = radius;
    update();
}
void BrivoGlass::setDense(bool dense)
{
    dense_ = dense;
    update();
}
void BrivoGlass::setOmbre(bool ombre)
{
    ombre_ = ombre;
    update();
}
void BrivoGlass::setBackdropSource(QWidget *source)
{
    source_ = source;
    update();
}

QMargins BrivoGlass::shadowMargins() const { return ombre_ ? QMargins(16, 8, 16, 24) : QMargins(); }

void BrivoGlass::paintEvent(QPaintEvent *)
{
    const BrivoTokens t = BrivoTokens::of(this);
    QPainter p(this);
    const QRectF r = QRectF(rect()).marginsRemoved(shadowMargins());
    QImage backdrop;
    QWidget *source = source_;
    if (!source) {
        // In a window's overlay, the pages lie behind.
        for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
            if (auto *root = qobject_cast<WindowRoot *>(w)) {
                if (!root->navigator()->isAncestorOf(this))
                    source = root->navigator();
                break;
            }
        }
    }
    if (source && !plein(t)) {
        const QRect inSource(source->mapFromGlobal(mapToGlobal(r.topLeft().toPoint())),
                             r.size().toSize());
        backdrop = filtre(source->grab(inSource).toImage());
    }
    paint(p, r, radius_, t, dense_, ombre_, backdrop.isNull() ? nullptr : &backdrop);
}

BrivoGlassBar::BrivoGlassBar(QWidget *parent) : QWidget(parent)
{
    connect(&BrivoTheme::instance(), &BrivoTheme::changed, this, [this]() { update(); });
}

void BrivoGlassBar::setOpacity(double opacity)
{
    opacity_ = std::clamp(opacity, 0.0, 1.0);
    update();
}

void BrivoGlassBar::paintEvent(QPaintEvent *)
{
    const BrivoTokens t = BrivoTokens::of(this);
    const bool plain = BrivoGlass::plein(t);
    QPainter p(this);
    p.fillRect(rect(),
               lerpColor(t.bg, plain ? t.fieldBg() : BrivoGlass::fond(t), opacity_).qcolor());
    BrivoColor line = BrivoGlass::filet(t);
    line.a *= opacity_;
    p.fillRect(QRectF(0, height() - t.hairline(), width(), t.hairline()), line.qcolor());
}

}  // namespace brivo
