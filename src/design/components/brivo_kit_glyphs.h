#pragma once

#include "design/theme/brivo_color.h"

#include <QRectF>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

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

struct BrivoTokens;

// One glyph drawn in a box, its colour taken from the tokens at paint time; optionally on a
// rounded tile.
class BrivoGlyphe final : public QWidget {
public:
    using Couleur = std::function<BrivoColor(const BrivoTokens &)>;
    BrivoGlyphe(QString path, double size, Couleur couleur, QWidget *parent = nullptr);
    void setCouleur(Couleur couleur);
    void setBox(double side);
    void setTuile(std::optional<BrivoColor> fill, double radius);
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString path_;
    double size_;
    double box_;
    Couleur couleur_;
    std::optional<BrivoColor> tuile_;
    double tuileRadius_ = 0;
};

}  // namespace brivo
