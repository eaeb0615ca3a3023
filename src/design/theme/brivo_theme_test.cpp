#include "design/theme/brivo_theme.h"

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
        QRgb bg, surface, text, brand, scrim;
    };
    const Row rows[] = {
        {Brightness::Light, false, 0xFFF4F6FB, 0xFFFFFFFF, 0xFF111827, 0xFF5B5BD6, 0x61111827},
        {Brightness::Dark, false, 0xFF0D1020, 0xFF151A2E, 0xFFEEF1F8, 0xFF8989E1, 0xB803050E},
        {Brightness::Light, true, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF000000, 0xFF3F3FB8, 0x8C000000},
        {Brightness::Dark, true, 0xFF000000, 0xFF0B0D14, 0xFFFFFFFF, 0xFFB4B6FF, 0xCC000000},
    };
    for (const Row &r : rows) {
        const BrivoTokens t = BrivoTokens::fallback(r.brightness, r.contrast);
        EXPECT_EQ(t.bg.rgba(), r.bg);
        EXPECT_EQ(t.surface.rgba(), r.surface);
        EXPECT_EQ(t.text.rgba(), r.text);
        EXPECT_EQ(t.brand.rgba(), r.brand);
        EXPECT_EQ(t.scrim.rgba(), r.scrim);
        EXPECT_EQ(t.contrasteEleve, r.contrast);
    }
}

TEST(BrivoTokens, VeilIsTheScrimDenserUnderHighContrast)
{
    const BrivoTokens light = BrivoTokens::fallback(Brightness::Light);
    EXPECT_EQ(brivoVoile(light), light.scrim);
    const QColor hc = brivoVoile(BrivoTokens::fallback(Brightness::Light, true));
    EXPECT_NEAR(hc.alphaF(), 140.0 / 255.0 * 1.3, 0.005);
    EXPECT_DOUBLE_EQ(brivoVoile(BrivoTokens::fallback(Brightness::Dark, true)).alphaF(), 1.0);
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
    EXPECT_EQ(shownColour(plain), light.bg);

    int changes = 0;
    QObject::connect(&BrivoTheme::instance(), &BrivoTheme::changed, plain, [&changes]() { ++changes; });
    BrivoTheme::instance().setTokens(dark);
    BrivoTheme::instance().setTokens(dark);  // no change, no signal
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(shownColour(plain), dark.bg);
    EXPECT_EQ(shownColour(inPanel), dark.bg);

    // A light panel inside the dark window.
    BrivoTheme::setSubtreeTokens(panel, light);
    EXPECT_EQ(BrivoTokens::of(inPanel), light);
    EXPECT_EQ(shownColour(inPanel), light.bg);
    EXPECT_EQ(shownColour(plain), dark.bg);

    BrivoTheme::setSubtreeTokens(panel, std::nullopt);
    EXPECT_EQ(BrivoTokens::of(inPanel), dark);
    EXPECT_EQ(BrivoTokens::of(nullptr), dark);
}
