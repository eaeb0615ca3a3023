#include "design/components/brivo_glyphes_kit.h"

#include "design/components/brivo_kit_glyphs.h"

#include <QPainter>
#include <QPainterPath>

namespace brivo {

namespace {

// The glyph's outline on the 24-unit grid.
void build(GlypheKit g, QPainterPath &line)
{
    switch (g) {
    case GlypheKit::Calendrier:
        line.addRoundedRect(QRectF(3.5, 5, 17, 15.5), 3, 3);
        line.moveTo(3.5, 10);
        line.lineTo(20.5, 10);
        line.moveTo(8, 3);
        line.lineTo(8, 6.5);
        line.moveTo(16, 3);
        line.lineTo(16, 6.5);
        break;
    case GlypheKit::Crayon:
        line.moveTo(4, 20);
        line.lineTo(4.8, 15.8);
        line.lineTo(15.6, 5);
        line.quadTo(17, 3.6, 18.4, 5);
        line.lineTo(19, 5.6);
        line.quadTo(20.4, 7, 19, 8.4);
        line.lineTo(8.2, 19.2);
        line.closeSubpath();
        line.moveTo(13.8, 6.8);
        line.lineTo(17.2, 10.2);
        break;
    case GlypheKit::Copier:
        line.addRoundedRect(QRectF(8.5, 8.5, 12, 12), 2.5, 2.5);
        line.moveTo(15.5, 8.5);
        line.lineTo(15.5, 6);
        line.quadTo(15.5, 3.5, 13, 3.5);
        line.lineTo(6, 3.5);
        line.quadTo(3.5, 3.5, 3.5, 6);
        line.lineTo(3.5, 13);
        line.quadTo(3.5, 15.5, 6, 15.5);
        line.lineTo(8.5, 15.5);
        break;
    case GlypheKit::Tiroir:
        line.moveTo(3, 13);
        line.lineTo(5.5, 5.8);
        line.quadTo(6.1, 4.5, 7.5, 4.5);
        line.lineTo(16.5, 4.5);
        line.quadTo(17.9, 4.5, 18.5, 5.8);
        line.lineTo(21, 13);
        line.lineTo(21, 17.5);
        line.quadTo(21, 19.5, 19, 19.5);
        line.lineTo(5, 19.5);
        line.quadTo(3, 19.5, 3, 17.5);
        line.closeSubpath();
        line.moveTo(3, 13);
        line.lineTo(8.5, 13);
        line.lineTo(9.8, 15.5);
        line.lineTo(14.2, 15.5);
        line.lineTo(15.5, 13);
        line.lineTo(21, 13);
        break;
    case GlypheKit::Oeil:
    case GlypheKit::OeilBarre:
        line.moveTo(2.5, 12);
        line.cubicTo(5, 7, 8.5, 5, 12, 5);
        line.cubicTo(15.5, 5, 19, 7, 21.5, 12);
        line.cubicTo(19, 17, 15.5, 19, 12, 19);
        line.cubicTo(8.5, 19, 5, 17, 2.5, 12);
        line.closeSubpath();
        line.addEllipse(QPointF(12, 12), 3.2, 3.2);
        if (g == GlypheKit::OeilBarre) {
            line.moveTo(4, 4);
            line.lineTo(20, 20);
        }
        break;
    case GlypheKit::Document:
        line.moveTo(14, 3.5);
        line.lineTo(7, 3.5);
        line.quadTo(5, 3.5, 5, 5.5);
        line.lineTo(5, 18.5);
        line.quadTo(5, 20.5, 7, 20.5);
        line.lineTo(17, 20.5);
        line.quadTo(19, 20.5, 19, 18.5);
        line.lineTo(19, 8.5);
        line.closeSubpath();
        line.moveTo(14, 3.5);
        line.lineTo(14, 8.5);
        line.lineTo(19, 8.5);
        break;
    }
}

void paintKit(QPainter &p, const QRectF &rect, GlypheKit g, const BrivoColor &color)
{
    QPainterPath line;
    build(g, line);
    const double s = std::min(rect.width(), rect.height()) / 24.0;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(rect.center().x() - 12 * s, rect.center().y() - 12 * s);
    p.scale(s, s);
    if (!line.isEmpty()) {
        QPen pen(color.qcolor(), 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawPath(line);
    }
    p.restore();
}

}  // namespace

void paintGlyph(QPainter &p, const QRectF &rect, const BrivoGlyph &glyph, const BrivoColor &color)
{
    if (const auto *kit = std::get_if<GlypheKit>(&glyph))
        paintKit(p, rect, *kit, color);
    else if (const auto *symbole = std::get_if<BrivoSymbole>(&glyph))
        BrivoIcon::paintSymbol(p, rect, *symbole, color);
    else
        glyphe::dessiner(p, rect, std::get<GlyphePath>(glyph).path, color);
}

}  // namespace brivo
