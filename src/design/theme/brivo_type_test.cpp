#include "design/theme/brivo_type.h"

#include <gtest/gtest.h>

using namespace brivo;

TEST(BrivoType, SizesWeightsAndFallbacks)
{
    BrivoTokens plain = BrivoTokens::fallback(Brightness::Light);
    BrivoTokens bold = plain;
    bold.gras = true;
    const BrivoType type(plain);
    struct Row {
        const char *name;
        double got, want;
    };
    const Row sizes[] = {
        {"body", type.body().size, 13.44},
        {"body 0.8 clamped", type.body(std::nullopt, 0.8).size, 11.0},
        {"body 1.3", type.body(std::nullopt, 1.3).size, 17.472},
        {"display 2.3", type.display(2.3).size, 30.912},
        {"display tracking", type.display(2.3).letterSpacing, -0.30912},
        {"mono", type.mono().size, 12.096},
        {"eyebrow clamped", type.eyebrow().size, 11.0},
        {"eyebrow tracking", type.eyebrow().letterSpacing, 0.72 * 0.06 * 13.44},
        {"largeTitle height", BrivoTexte(plain).largeTitle().height, 34.0 / 28.0},
        {"title1 tracking", BrivoTexte(plain).title1().letterSpacing, -0.24},
        {"headline tracking", BrivoTexte(plain).headline().letterSpacing, 0.0},
    };
    for (const Row &r : sizes)
        EXPECT_NEAR(r.got, r.want, 1e-9) << r.name;

    struct Weight {
        const char *name;
        int got, want;
    };
    const Weight weights[] = {
        {"title3 bold", BrivoTexte(bold).title3().weight, 700},
        {"largeTitle bold", BrivoTexte(bold).largeTitle().weight, 800},
        {"caption1 bold", BrivoTexte(bold).caption1().weight, 600},
        {"body w800 bold", BrivoType(bold).body(std::nullopt, 1.0, 800).weight, 900},
        {"title3 plain", BrivoTexte(plain).title3().weight, 600},
        {"weight 300", BrivoType::weight(300), 300},
        {"weight 950", BrivoType::weight(950), 900},
        {"weight 50", BrivoType::weight(50), 100},
    };
    for (const Weight &w : weights)
        EXPECT_EQ(w.got, w.want) << w.name;

    const QStringList mono = type.mono().families;
    EXPECT_EQ(mono.front(), QStringLiteral("Geist Mono"));
    EXPECT_TRUE(mono.contains(QStringLiteral("Noto Color Emoji")));
    EXPECT_EQ(type.body().families.front(), QStringLiteral("Plus Jakarta Sans"));
    EXPECT_TRUE(type.number(2).tabular);
    EXPECT_FALSE(brivoGrandeTaille(1.0));
    EXPECT_TRUE(brivoGrandeTaille(1.4));
}
