#include "design/theme/brivo_theme.h"

#include "design/components/brivo_glass.h"

#include "testing/brivo_test.h"

#include <QImage>
#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

using namespace brivo;

namespace {

// Paints its background with the tokens that apply to it and repaints on theme changes.
class Swatch final : public QWidget {
public:
    explicit Swatch(QWidget *parent = nullptr) : QWidget(parent)
    {
        connect(&BrivoTheme::instance(), &BrivoTheme::changed, this, [this]() { update(); });
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(rect(), BrivoTokens::of(this).bg);
    }
};

QColor shownColour(QWidget *w) { return w->grab().toImage().pixelColor(2, 2); }

class ThemeTest : public ::testing::Test {
protected:
    void SetUp() override { saved_ = BrivoTheme::instance().tokens(); }
    void TearDown() override { BrivoTheme::instance().setTokens(saved_); }
    BrivoTokens saved_;
};

}  // namespace

TEST(BrivoTokens, PalettesPerBrightnessAndContrast)
{
    struct Row {
        Brightness brightness;
        bool contrast;
        unsigned int bg, surface, text, brand, scrim;
    };
    const Row rows[] = {
        {Brightness::Light, false, 0xFFF4F6FB, 0xFFFFFFFF, 0xFF111827, 0xFF5B5BD6, 0x61111827},
        {Brightness::Dark, false, 0xFF0D1020, 0xFF151A2E, 0xFFEEF1F8, 0xFF8989E1, 0xB803050E},
        {Brightness::Light, true, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF000000, 0xFF3F3FB8, 0x8C000000},
        {Brightness::Dark, true, 0xFF000000, 0xFF0B0D14, 0xFFFFFFFF, 0xFFB4B6FF, 0xCC000000},
    };
    for (const Row &r : rows) {
        const BrivoTokens t = BrivoTokens::fallback(r.brightness, r.contrast);
        EXPECT_EQ(t.bg.argb32(), r.bg);
        EXPECT_EQ(t.surface.argb32(), r.surface);
        EXPECT_EQ(t.text.argb32(), r.text);
        EXPECT_EQ(t.brand.argb32(), r.brand);
        EXPECT_EQ(t.scrim.argb32(), r.scrim);
        EXPECT_EQ(t.contrasteEleve, r.contrast);
        EXPECT_EQ(t.spec.id, QStringLiteral("doux"));
    }
}

// Derived colours without a brand, rounded to 8 bits: light, dark, light HC, dark HC.
TEST(BrivoTokens, DerivedColoursWithoutBrand)
{
    struct Row {
        const char *name;
        BrivoColor BrivoTokens::*field;
        unsigned int values[4];
    };
    const Row rows[] = {
        {"brandTint", &BrivoTokens::brandTint, {0xFFEFEFFB, 0xFF212540, 0xFFECECF8, 0xFF1C1E2C}},
        {"brandSoft", &BrivoTokens::brandSoft, {0xFFF0F0FB, 0xFF1F243E, 0xFFEEEEF9, 0xFF1A1C29}},
        {"brandLine", &BrivoTokens::brandLine, {0xFFAFB2E6, 0xFF4C5082, 0xFF6F75AE, 0xFF9AA0C8}},
        {"brandDeep", &BrivoTokens::brandDeep, {0xFF4B4CB0, 0xFF9FA0E6, 0xFF313190, 0xFFC4C6FF}},
        {"brandText", &BrivoTokens::brandText, {0xFF4B4CB0, 0xFF9FA0E6, 0xFF313190, 0xFFC4C6FF}},
        {"lineMid", &BrivoTokens::lineMid, {0xFFD7DDE7, 0xFF2F3754, 0xFF768092, 0xFFA2AABB}},
        {"brandSelection",
         &BrivoTokens::brandSelection,
         {0x335B5BD6, 0x338989E1, 0x333F3FB8, 0x33B4B6FF}},
    };
    const BrivoTokens palettes[] = {BrivoTokens::fallback(Brightness::Light),
                                    BrivoTokens::fallback(Brightness::Dark),
                                    BrivoTokens::fallback(Brightness::Light, true),
                                    BrivoTokens::fallback(Brightness::Dark, true)};
    for (const Row &r : rows)
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ((palettes[i].*r.field).hex(), BrivoColor::argb(r.values[i]).hex())
                << r.name << " palette " << i;
}

TEST(BrivoTokens, BrandPipeline)
{
    struct Row {
        const char *brand;
        Brightness brightness;
        unsigned int brandOut, onBrand, brandText;
    };
    const Row rows[] = {
        {"#24B4B1", Brightness::Light, 0xFF5B5BD6, 0xFFFFFFFF, 0xFF4B4CB0},  // ignored brand
        {"#24B4B1", Brightness::Dark, 0xFF8989E1, 0xFF0D1020, 0xFF9FA0E6},
        {"#FFD166", Brightness::Light, 0xFFFFD166, 0xFF000000, 0xFF7F5500},
        {"#FFD166", Brightness::Dark, 0xFFFFDE91, 0xFF000000, 0xFFFFDE91},
        {"#1D3557", Brightness::Light, 0xFF1D3557, 0xFFFFFFFF, 0xFF1D3557},
        {"#1D3557", Brightness::Dark, 0xFF5C6E86, 0xFFFFFFFF, 0xFF9AACC7},
        {"#E63946", Brightness::Light, 0xFFE63946, 0xFF000000, 0xFFB6001F},
    };
    for (const Row &r : rows) {
        const BrivoTokens t = BrivoTokens::resolve(r.brightness, BrivoTokens::doux(),
                                                   parseHex(QString::fromLatin1(r.brand)));
        EXPECT_EQ(t.brand.hex(), BrivoColor::argb(r.brandOut).hex()) << r.brand;
        EXPECT_EQ(t.onBrand.hex(), BrivoColor::argb(r.onBrand).hex()) << r.brand;
        EXPECT_EQ(t.brandText.hex(), BrivoColor::argb(r.brandText).hex()) << r.brand;
        for (const BrivoColor &bg : {t.brandSoft, t.surface, t.bg})
            EXPECT_GE(contrastRatio(t.brandText, bg), 4.5) << r.brand;
    }
    // High contrast keeps the pipeline on its own palette.
    EXPECT_EQ(BrivoTokens::resolve(Brightness::Dark, BrivoTokens::doux(), {}, true).brand.argb32(),
              0xFFB4B6FFu);
}

TEST(BrivoColors, ParsingMixingAndContrast)
{
    EXPECT_EQ(parseHex(QStringLiteral("  #abc ")).value().argb32(), 0xFFAABBCCu);
    EXPECT_EQ(parseHex(QStringLiteral("12345")), std::nullopt);
    EXPECT_EQ(parseHex(QStringLiteral("zzzzzz")), std::nullopt);
    EXPECT_EQ(parseHex(QStringLiteral("+12345")), std::nullopt);
    EXPECT_EQ(parseHex(std::nullopt), std::nullopt);
    EXPECT_EQ(BrivoTokens::moduleColor(QStringLiteral("gradient")), std::nullopt);
    EXPECT_EQ(BrivoTokens::moduleColor(QStringLiteral("bleu"))->argb32(), 0xFF7C7C82u);
    EXPECT_EQ(inkOn(BrivoColor::argb(0xFFFFFFFF)).argb32(), 0xFF111827u);
    EXPECT_EQ(inkOn(BrivoColor::argb(0xFF5B5BD6)).argb32(), 0xFFFFFFFFu);
    EXPECT_EQ(colorMix(kTransparent, kTransparent, 40), kTransparent);
    const BrivoColor half = colorMix(BrivoColor::argb(0xFF5B5BD6), kTransparent, 20);
    EXPECT_EQ(half.argb32(), 0x335B5BD6u);
    EXPECT_NEAR(contrastRatio(kBlack, kWhite), 21.0, 1e-9);
    EXPECT_NEAR(oklab(kWhite).L, 1.0, 1e-6);
    // The first mix that reads (#707070 on white), not the ink; the ink when nothing reads.
    EXPECT_EQ(lisible(kWhite, kBlack, {kWhite}).argb32(), 0xFF707070u);
    EXPECT_EQ(lisible(kWhite, kWhite, {kWhite}), kWhite);
}

TEST(BrivoTokens, CardsTonesAndVeil)
{
    const BrivoTokens t = BrivoTokens::fallback(Brightness::Light);
    const BrivoCardDecoration plain = t.carte();
    EXPECT_EQ(plain.border, t.line);
    EXPECT_EQ(plain.radius, 18);
    EXPECT_EQ(plain.shadows.size(), 1u);
    const BrivoCardDecoration active = t.carte(true);
    EXPECT_EQ(active.border, t.brandLine);
    ASSERT_EQ(active.shadows.size(), 2u);
    EXPECT_EQ(active.shadows[1].spread, 3);
    EXPECT_EQ(t.tone(BrivoTone::Primary).text, t.brandText);
    EXPECT_EQ(t.tone(BrivoTone::Danger).background, t.dangerTint);
    EXPECT_EQ(t.fieldLine(), t.lineMid);
    EXPECT_EQ(BrivoTokens::fallback(Brightness::Dark).fieldLine(),
              BrivoTokens::fallback(Brightness::Dark).line2);

    EXPECT_EQ(BrivoGlass::voile(t), t.scrim);
    EXPECT_NEAR(BrivoGlass::voile(BrivoTokens::fallback(Brightness::Light, true)).a,
                140.0 / 255.0 * 1.3, 1e-9);
    EXPECT_DOUBLE_EQ(BrivoGlass::voile(BrivoTokens::fallback(Brightness::Dark, true)).a, 1.0);
}

TEST_F(ThemeTest, ThemeChangesReachWidgetsAndSubtreeOverridesWin)
{
    QWidget window;
    window.resize(60, 40);
    auto *plain = new Swatch(&window);
    plain->setGeometry(0, 0, 30, 40);
    auto *panel = new QWidget(&window);
    panel->setGeometry(30, 0, 30, 40);
    auto *inPanel = new Swatch(panel);
    inPanel->setGeometry(0, 0, 30, 40);

    const BrivoTokens light = BrivoTokens::fallback(Brightness::Light);
    const BrivoTokens dark = BrivoTokens::fallback(Brightness::Dark);
    BrivoTheme::instance().setTokens(light);
    EXPECT_EQ(shownColour(plain), light.bg.qcolor());

    int changes = 0;
    QObject::connect(&BrivoTheme::instance(), &BrivoTheme::changed, plain,
                     [&changes]() { ++changes; });
    BrivoTheme::instance().setTokens(dark);
    BrivoTheme::instance().setTokens(dark);  // no change, no signal
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(shownColour(plain), dark.bg.qcolor());
    EXPECT_EQ(shownColour(inPanel), dark.bg.qcolor());

    // A light panel inside the dark window.
    BrivoTheme::setSubtreeTokens(panel, light);
    EXPECT_EQ(BrivoTokens::of(inPanel), light);
    EXPECT_EQ(shownColour(inPanel), light.bg.qcolor());
    EXPECT_EQ(shownColour(plain), dark.bg.qcolor());

    BrivoTheme::setSubtreeTokens(panel, std::nullopt);
    EXPECT_EQ(BrivoTokens::of(inPanel), dark);
    EXPECT_EQ(BrivoTokens::of(nullptr), dark);
}
