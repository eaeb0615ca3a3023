// The glyph widget: its box, its tile, a colour fixed or read from the tokens, for filled
// interface glyphs, symbols and stroked line glyphs alike.

#include "design/components/brivo_glyph_view.h"

#include "design/components/brivo_kit_glyphs.h"
#include "design/theme/brivo_theme.h"

#include "testing/brivo_test.h"

#include <QHBoxLayout>
#include <QImage>

#include <gtest/gtest.h>

using namespace brivo;

namespace {

constexpr BrivoColor kRouge = BrivoColor::argb(0xFFE0245E);
constexpr BrivoColor kBleu = BrivoColor::argb(0xFF2457E8);

// How many pixels of the rendered widget are close to colour.
int pixelsOf(const QImage &image, const QColor &colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() > 200 && std::abs(c.red() - colour.red()) < 8
                && std::abs(c.green() - colour.green()) < 8
                && std::abs(c.blue() - colour.blue()) < 8)
                ++n;
        }
    return n;
}

QImage render(QWidget &w)
{
    QImage image(w.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    w.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

}  // namespace

TEST(BrivoGlyphView, DrawsEveryKindOfGlyphInItsBoxAndColour)
{
    struct Row {
        const char *name;
        BrivoGlyph glyph;
        double box;  // 0: the glyph's size
        bool tile;
    };
    const Row rows[] = {
        {"filled interface glyph", GlyphePath{glyphe::loupe()}, 0, false},
        {"stroked line glyph", GlypheKit::Calendrier, 0, false},
        {"symbol", BrivoSymbole::Check, 0, false},
        {"on a tile in a larger box", GlyphePath{glyphe::coche()}, 40, true},
        {"stroked on a tile", GlypheKit::Document, 40, true},
    };
    QWidget strip;
    auto *layout = new QHBoxLayout(&strip);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        BrivoGlyphView view(row.glyph, 24, kRouge);
        if (row.box > 0)
            view.setBox(row.box);
        if (row.tile)
            view.setTuile(kBleu, 8);
        const int side = row.box > 0 ? int(row.box) : 24;
        EXPECT_EQ(view.sizeHint(), QSize(side, side));
        EXPECT_EQ(view.size(), QSize(side, side));
        EXPECT_TRUE(view.testAttribute(Qt::WA_TransparentForMouseEvents));
        const QImage image = render(view);
        EXPECT_GT(pixelsOf(image, kRouge), 10);
        // The tile fills the box corners' inner edge; without a tile, the corners stay empty.
        const QColor corner = image.pixelColor(side / 2, 1);
        EXPECT_EQ(corner.alpha() > 200, row.tile);
        auto *shown = new BrivoGlyphView(row.glyph, 24, kRouge);
        if (row.box > 0)
            shown->setBox(row.box);
        if (row.tile)
            shown->setTuile(kBleu, 8);
        layout->addWidget(shown);
    }
    test::saveScreenshot(&strip, QStringLiteral("glyph_view_kinds"));
}

TEST(BrivoGlyphView, ColourFromTheTokensFollowsTheTheme)
{
    BrivoTheme &theme = BrivoTheme::instance();
    const BrivoTokens saved = theme.tokens();
    BrivoGlyphView view(GlyphePath{glyphe::plus()}, 24,
                        [](const BrivoTokens &t) { return t.brand; });
    BrivoTokens tokens = saved;
    tokens.brand = kRouge;
    theme.setTokens(tokens);
    EXPECT_GT(pixelsOf(render(view), kRouge), 10);
    tokens.brand = kBleu;
    theme.setTokens(tokens);
    EXPECT_GT(pixelsOf(render(view), kBleu), 10);
    EXPECT_EQ(pixelsOf(render(view), kRouge), 0);
    view.setColor(kRouge);
    EXPECT_GT(pixelsOf(render(view), kRouge), 10);
    theme.setTokens(saved);
}
