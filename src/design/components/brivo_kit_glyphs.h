#pragma once

#include "design/theme/brivo_color.h"

#include <QRectF>
#include <QString>

class QPainter;

namespace brivo {

// The small interface glyphs of pages, rows, menus and fields (24-unit artwork, even-odd).
namespace glyphe {
[[nodiscard]] QString loupe();
[[nodiscard]] QString effacer();  // a cross cut out of a filled circle
[[nodiscard]] QString chevronDroite();
[[nodiscard]] QString chevronBas();
[[nodiscard]] QString chevronGauche();
[[nodiscard]] QString ellipse();
[[nodiscard]] QString aide();  // a question mark in a circle
[[nodiscard]] QString barreLaterale();
[[nodiscard]] QString nuageBarre();  // a cloud with a slash
[[nodiscard]] QString coche();
[[nodiscard]] QString plus();

// Draws a glyph tinted into rect (kept square and centred).
void dessiner(QPainter &p, const QRectF &rect, const QString &path, const BrivoColor &color);
}  // namespace glyphe

}  // namespace brivo
