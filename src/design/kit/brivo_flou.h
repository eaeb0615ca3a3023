#pragma once

#include <QImage>

namespace brivo {

// Gaussian blur of an ARGB32 premultiplied image in place, approximated by three box passes
// per direction (within a few percent of the true kernel). sigma in pixels; below 0.3 nothing.
void flouGaussien(QImage &image, double sigma);

// Maps every pixel's alpha a (0..255) to clamp(mul × a + add), colour kept: the "metaball"
// filter that turns a blurred union of shapes into one shape with a crisp edge.
void seuilAlpha(QImage &image, double mul, double add);

// A transparent premultiplied image of the given logical size at the device pixel ratio.
[[nodiscard]] QImage calque(const QSizeF &size, double dpr);

}  // namespace brivo

class QPainter;
class QPainterPath;
class QBrush;

namespace brivo {

// Fills path with brush on the painter, blurred by sigma in the painter's current units (the
// "normal" blur of a mask filter), at the painter's opacity.
void remplirFlou(QPainter &p, const QPainterPath &path, const QBrush &brush, double sigma);

}  // namespace brivo
