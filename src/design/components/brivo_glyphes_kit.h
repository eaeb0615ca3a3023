#pragma once

// Line glyphs of the lists, forms and detail screens, stroked on a 24-unit grid so that they
// stay crisp at every size; and the glyph type that empty states and fields accept.

#include "design/components/brivo_icon.h"

#include <QRectF>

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

}  // namespace brivo
