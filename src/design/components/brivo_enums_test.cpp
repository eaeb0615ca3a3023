#include "design/components/brivo_enums.h"
#include "design/components/brivo_glass.h"
#include "design/kit/brivo_plateforme.h"
#include "design/theme/brivo_decor.h"

#include "testing/brivo_test.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace brivo;

// Members in declaration order, with their text forms: tables indexed by them follow it.
TEST(DesignEnums, OrderAndTextForms)
{
    EXPECT_EQ(int(BrivoNature::Destructive), 0);
    EXPECT_EQ(int(BrivoNature::Info), 2);
    EXPECT_EQ(texteEnum(BrivoNature::Choix), QStringLiteral("BrivoNature.choix"));
    EXPECT_LT(int(BrivoStatTone::Warn), int(BrivoStatTone::Amber));
    EXPECT_EQ(texteEnum(BrivoStatTone::Amber), QStringLiteral("BrivoStatTone.amber"));
    EXPECT_EQ(texteEnum(BrivoTone::Neutral), QStringLiteral("BrivoTone.neutral"));
    EXPECT_EQ(texteEnum(BrivoButtonVariant::DangerGhost),
              QStringLiteral("BrivoButtonVariant.dangerGhost"));
    EXPECT_EQ(texteEnum(BrivoButtonSize::Lg), QStringLiteral("BrivoButtonSize.lg"));
    EXPECT_EQ(texteEnum(BrivoAppareil::Mac), QStringLiteral("BrivoAppareil.mac"));
    EXPECT_EQ(texteEnum(BrivoPalier::Etroit), QStringLiteral("BrivoPalier.etroit"));
}

TEST(DesignEnums, TokenDetails)
{
    EXPECT_EQ(BrivoTokens::rXl(), 22);
    const BrivoTokens light = BrivoTokens::fallback(Brightness::Light);
    const BrivoTokens dark = BrivoTokens::fallback(Brightness::Dark);
    EXPECT_DOUBLE_EQ(BrivoGlass::creux(light).a, 0.045);
    EXPECT_DOUBLE_EQ(BrivoGlass::creux(dark).a, 0.07);
    EXPECT_EQ(BrivoGlass::creux(dark).withAlpha(1), dark.text.withAlpha(1));
    EXPECT_FALSE(
        test::runTask(BrivoPlateforme::vignettePdf(QByteArray("%PDF-1.4"), 120)).has_value());

    // The ellipse of a decor gradient: half-axes rx × w and ry × h around (0.5 w, cy × h).
    const QRectF box(10, 20, 200, 100);
    const QTransform t = ellipseTransform(box, 0.3, 0.5, 0.25);
    const QPointF centre(110, 50);
    EXPECT_EQ(t.map(centre), centre);
    EXPECT_NEAR(t.map(centre + QPointF(100, 0)).x() - centre.x(), 100.0,
                1e-9);  // s = 100: 0.5 × 200
    EXPECT_NEAR(t.map(centre + QPointF(0, 100)).y() - centre.y(), 25.0, 1e-9);  // 0.25 × 100
    EXPECT_TRUE(ellipseTransform(QRectF(0, 0, 50, 0), 0.5, 1, 1).isIdentity());
    // A zero-height box draws without a transform and without failing.
    QImage img(40, 40, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    BrivoGradientSpec spec{0.5, 0.5, 1, 1, {{light.brand, 0}, {kTransparent, 1}}};
    p.fillRect(QRectF(0, 0, 40, 40), decorBrush(spec, QRectF(0, 0, 40, 0)));
}
