#pragma once

// The one widget that shows a glyph: filled interface glyphs, design-system symbols and
// stroked line glyphs alike.

#include "design/components/brivo_glyphes_kit.h"
#include "design/theme/brivo_color.h"

#include <QWidget>

#include <functional>
#include <optional>

namespace brivo {

struct BrivoTokens;

// A glyph drawn at size in a square box (the size unless told), in a fixed colour or in one
// taken from the tokens at paint time (it then follows the theme); optionally on a rounded
// tile. Lets the mouse through; hidden from assistive technologies.
class BrivoGlyphView final : public QWidget {
    Q_OBJECT
public:
    using Couleur = std::function<BrivoColor(const BrivoTokens &)>;

    BrivoGlyphView(BrivoGlyph glyph, double size, BrivoColor color, QWidget *parent = nullptr);
    BrivoGlyphView(BrivoGlyph glyph, double size, Couleur couleur, QWidget *parent = nullptr);

    void setColor(const BrivoColor &color);
    void setCouleur(Couleur couleur);
    // The side of the square the widget takes; the glyph stays centred at its size.
    void setBox(double side);
    // A rounded square of fill under the glyph, the whole box wide; none when fill is empty.
    void setTuile(std::optional<BrivoColor> fill, double radius);
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    BrivoGlyph glyph_;
    double size_;
    double box_;
    Couleur couleur_;
    std::optional<BrivoColor> tuile_;
    double tuileRadius_ = 0;
};

}  // namespace brivo
