#include "design/theme/brivo_decor.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QRadialGradient>

namespace brivo {
namespace {

BrivoGradientSpec gradient(double cy, BrivoColor colour)
{
    return BrivoGradientSpec{0.5, cy, 0.5, 0.5, {{colour, 0}, {colour.withAlpha(0), 1}}};
}

TEST(BrivoDecor, LayersAreTheColourThenTheGradientsLastFirst)
{
    const BrivoColor red{1, 1, 0, 0}, green{1, 0, 1, 0}, blue{1, 0, 0, 1};
    const BrivoDecorSpec spec{red, {gradient(0.2, green), gradient(0.8, blue)}};
    const std::vector<BrivoDecorLayer> layers = toDecorations(spec);
    ASSERT_EQ(layers.size(), 3u);
    EXPECT_EQ(layers[0].color, red);
    EXPECT_EQ(layers[1].gradient, spec.gradients[1]);
    EXPECT_EQ(layers[2].gradient, spec.gradients[0]);

    EXPECT_TRUE(toDecorations(BrivoDecorSpec{}).empty());
    const BrivoDecorSpec onlyGradient{std::nullopt, {gradient(0.5, green)}};
    ASSERT_EQ(toDecorations(onlyGradient).size(), 1u);
    EXPECT_FALSE(toDecorations(onlyGradient)[0].color.has_value());
}

TEST(BrivoDecor, GradientIsAnEllipseOverTheArea)
{
    // 400 × 200 with radii 0.5 and 0.5: half-axes of 200 and 100 about (200, y × 200).
    const QRectF area(0, 0, 400, 200);
    const BrivoGradientSpec spec = gradient(0.3, BrivoColor{1, 1, 0, 0});
    const QBrush brush = decorBrush(spec, area);
    const auto *g = static_cast<const QRadialGradient *>(brush.gradient());
    ASSERT_NE(g, nullptr);
    EXPECT_DOUBLE_EQ(g->radius(), 200.0);  // the shorter side
    EXPECT_DOUBLE_EQ(g->focalRadius(), 0.0);
    const QTransform t = brush.transform();
    const QPointF centre(200, 60);
    EXPECT_EQ(g->center(), centre);
    EXPECT_EQ(t.map(centre), centre);
    EXPECT_NEAR(t.map(centre + QPointF(200, 0)).x() - centre.x(), 200.0, 1e-9);
    EXPECT_NEAR(t.map(centre + QPointF(0, 200)).y() - centre.y(), 100.0, 1e-9);
}

TEST(BrivoDecor, PaintsTheFirstGradientOnTop)
{
    const BrivoColor base{1, 1, 1, 1}, under{1, 0, 0, 1}, top{1, 1, 0, 0};
    const BrivoDecorSpec spec{base, {gradient(0.5, top), gradient(0.5, under)}};
    QImage img(40, 40, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    paintDecorations(p, spec, QRectF(0, 0, 40, 40));
    p.end();
    // At the centre both gradients are opaque: the top one wins. Far corners keep the colour
    // beyond the last stop of each (transparent), so the plain colour shows.
    const QColor centre = img.pixelColor(20, 20);
    EXPECT_GT(centre.red(), 200);
    EXPECT_LT(centre.blue(), 40);
    EXPECT_EQ(img.pixelColor(0, 0), QColor(255, 255, 255));
}

}  // namespace
}  // namespace brivo
