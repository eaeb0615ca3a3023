#pragma once

// Line glyphs of the lists, forms and detail screens, stroked on a 24-unit grid so that they
// stay crisp at every size; and the glyph type that empty states and fields accept.

#include "design/components/brivo_icon.h"

#include <QRectF>
#include <QWidget>

#include <variant>

class QPainter;

namespace brivo {

enum class GlypheKit { Calendrier, Crayon, Copier, Tiroir, Document, Oeil, OeilBarre };

// Path data of the interface glyphs (see brivo_kit_glyphs.h), e.g. GlyphePath{glyphe::loupe()}.
struct GlyphePath {
    QString path;
};

// A kit glyph, a design-system symbol or interface glyph path data.
using BrivoGlyph = std::variant<GlypheKit, BrivoSymbole, GlyphePath>;

void paintGlyph(QPainter &p, const QRectF &rect, const BrivoGlyph &glyph, const BrivoColor &color);

// A glyph drawn at a fixed size; hidden from assistive technologies unless given a label.
class BrivoGlyphView final : public QWidget {
    Q_OBJECT
public:
    BrivoGlyphView(BrivoGlyph glyph, double size, BrivoColor color, QWidget *parent = nullptr);
    void setColor(const BrivoColor &color);
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    BrivoGlyph glyph_;
    double size_;
    BrivoColor color_;
};

}  // namespace brivo
