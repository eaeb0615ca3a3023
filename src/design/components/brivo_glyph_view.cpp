#include "design/components/brivo_glyph_view.h"

#include "design/theme/brivo_theme.h"

#include <QPainter>

#include <cmath>

namespace brivo {

BrivoGlyphView::BrivoGlyphView(BrivoGlyph glyph, double size, BrivoColor color, QWidget *parent)
    : BrivoGlyphView(std::move(glyph), size,
                     Couleur([color](const BrivoTokens &) { return color; }), parent)
{
}

BrivoGlyphView::BrivoGlyphView(BrivoGlyph glyph, double size, Couleur couleur, QWidget *parent)
    : QWidget(parent),
      glyph_(std::move(glyph)),
      size_(size),
      box_(size),
      couleur_(std::move(couleur))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFixedSize(sizeHint());
    connect(&BrivoTheme::instance(), &BrivoTheme::changed, this, [this]() { update(); });
}

void BrivoGlyphView::setColor(const BrivoColor &color)
{
    setCouleur([color](const BrivoTokens &) { return color; });
}

void BrivoGlyphView::setCouleur(Couleur couleur)
{
    couleur_ = std::move(couleur);
    update();
}

void BrivoGlyphView::setBox(double side)
{
    box_ = side;
    setFixedSize(sizeHint());
    updateGeometry();
}

void BrivoGlyphView::setTuile(std::optional<BrivoColor> fill, double radius)
{
    tuile_ = fill;
    tuileRadius_ = radius;
    update();
}

QSize BrivoGlyphView::sizeHint() const
{
    const int side = static_cast<int>(std::ceil(box_));
    return {side, side};
}

void BrivoGlyphView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const BrivoTokens t = BrivoTokens::of(this);
    const QRectF r(rect());
    if (tuile_) {
        const QRectF tile(r.center().x() - box_ / 2, r.center().y() - box_ / 2, box_, box_);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(*tuile_));
        p.drawRoundedRect(tile, tuileRadius_, tuileRadius_);
    }
    const QRectF g(r.center().x() - size_ / 2, r.center().y() - size_ / 2, size_, size_);
    paintGlyph(p, g, glyph_, couleur_ ? couleur_(t) : t.text);
}

}  // namespace brivo
