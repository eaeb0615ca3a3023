#include "design/theme/brivo_app_theme.h"

#include "core/session/theme_controller.h"
#include "testing/brivo_test.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

using namespace brivo;

namespace {

struct Case {
    const char *name;
    Brightness brightness;
    bool contrasteEleve;
};

const Case kPalettes[] = {{"light", Brightness::Light, false},
                          {"dark", Brightness::Dark, false},
                          {"light_hc", Brightness::Light, true},
                          {"dark_hc", Brightness::Dark, true}};

class AppThemeTest : public ::testing::Test {
protected:
    void SetUp() override { saved_ = BrivoTheme::instance().tokens(); }
    void TearDown() override
    {
        BrivoTheme::instance().setTokens(saved_);
        ThemeController::instance().reset();
    }
    BrivoTokens saved_;
};

QColor pixel(QWidget *w, QPoint at) { return w->grab().toImage().pixelColor(at); }

// Qt's complaints about the style sheet, collected while a test runs.
QStringList &sheetWarnings()
{
    static QStringList warnings;
    return warnings;
}

void collectSheetWarnings(QtMsgType, const QMessageLogContext &, const QString &message)
{
    if (message.contains(QLatin1String("style"), Qt::CaseInsensitive))
        sheetWarnings() << message;
}

}  // namespace

TEST_F(AppThemeTest, SchemeRolesComeFromTheTokensInEveryPalette)
{
    for (const Case &c : kPalettes) {
        SCOPED_TRACE(c.name);
        const BrivoTokens t = BrivoTokens::fallback(c.brightness, c.contrasteEleve);
        const BrivoThemeData d = BrivoTheme::build(t);
        const BrivoColorScheme &s = d.scheme;
        EXPECT_EQ(d.tokens, t);
        EXPECT_EQ(d, BrivoTheme::build(t));  // pure
        EXPECT_EQ(s.primary, t.brand);
        EXPECT_EQ(s.inversePrimary, t.brand);
        EXPECT_EQ(s.onError, t.onBrand);
        EXPECT_EQ(s.error, t.danger);
        EXPECT_EQ(s.onErrorContainer, t.danger);
        EXPECT_EQ(s.errorContainer, t.dangerTint);
        EXPECT_EQ(s.onInverseSurface, t.surface);
        EXPECT_EQ(s.inverseSurface, t.text);
        EXPECT_EQ(s.onPrimaryContainer, t.brandDeep);
        EXPECT_EQ(s.onSecondaryContainer, t.brandText);
        EXPECT_EQ(s.surfaceContainerLowest, t.bg);
        EXPECT_EQ(s.surfaceContainer, t.fill);
        EXPECT_EQ(s.surfaceContainerHighest, t.fill2);
        EXPECT_EQ(s.outline, t.line2);
        EXPECT_EQ(s.outlineVariant, t.line);
        EXPECT_EQ(s.scrim, t.scrim);
        EXPECT_EQ(s.surfaceTint.a, 0.0);
        EXPECT_EQ(d.hoverColor, t.text.withAlpha(0.05));
        EXPECT_EQ(d.highlightColor, t.text.withAlpha(0.07));
        EXPECT_EQ(d.background, t.bg);
    }
}

TEST_F(AppThemeTest, TextRolesFollowTheScaleAndTheBoldFlag)
{
    struct Row {
        const char *role;
        BrivoTextStyle BrivoTextTheme::*style;
        double size;
        int normal, bold;
    };
    const Row rows[] = {
        {"displayLarge", &BrivoTextTheme::displayLarge, 28, 700, 800},
        {"headlineLarge", &BrivoTextTheme::headlineLarge, 24, 700, 800},
        {"headlineMedium", &BrivoTextTheme::headlineMedium, 18, 700, 800},
        {"titleLarge", &BrivoTextTheme::titleLarge, 16, 600, 700},
        {"titleMedium", &BrivoTextTheme::titleMedium, 14, 600, 700},
        {"titleSmall", &BrivoTextTheme::titleSmall, 12, 500, 600},
        {"bodyLarge", &BrivoTextTheme::bodyLarge, 14, 400, 600},
        {"bodyMedium", &BrivoTextTheme::bodyMedium, 13, 400, 600},
        {"labelLarge", &BrivoTextTheme::labelLarge, 13, 600, 700},
        {"labelMedium", &BrivoTextTheme::labelMedium, 11, 500, 600},
        {"labelSmall", &BrivoTextTheme::labelSmall, 11, 500, 600},
    };
    const BrivoTokens plain = BrivoTokens::resolve(Brightness::Light, BrivoTokens::doux());
    const BrivoTokens bold =
        BrivoTokens::resolve(Brightness::Light, BrivoTokens::doux(), std::nullopt, false, true);
    const BrivoTextTheme p = BrivoTheme::build(plain).text;
    const BrivoTextTheme b = BrivoTheme::build(bold).text;
    for (const Row &r : rows) {
        SCOPED_TRACE(r.role);
        EXPECT_DOUBLE_EQ((p.*r.style).size, r.size);
        EXPECT_EQ((p.*r.style).weight, r.normal);
        EXPECT_EQ((b.*r.style).weight, r.bold);
    }
    EXPECT_EQ(p.titleSmall.color, plain.text2);
    EXPECT_EQ(p.bodySmall.color, plain.text2);
    EXPECT_EQ(p.labelMedium.color, plain.text2);
    EXPECT_EQ(p.labelSmall.color, plain.text3);
    EXPECT_EQ(p.bodyLarge.color, plain.text);
    EXPECT_LT(p.displayLarge.letterSpacing, 0.0);
    EXPECT_DOUBLE_EQ(p.bodyLarge.letterSpacing, 0.0);
}

TEST_F(AppThemeTest, InkOnErrorFollowsTheCustomBrand)
{
    auto onError = [](const char *hex) {
        const BrivoTokens t = BrivoTokens::resolve(Brightness::Light, BrivoTokens::doux(),
                                                   parseHex(QString::fromLatin1(hex)));
        return BrivoTheme::build(t).scheme.onError.argb32();
    };
    EXPECT_EQ(onError("#1E3A8A"), 0xFFFFFFFFu);  // dark brand: white ink
    EXPECT_EQ(onError("#FDE68A"), 0xFF000000u);  // light brand: black ink
}

TEST_F(AppThemeTest, AppThemeUsesTheControllersBrand)
{
    ThemeController &controller = ThemeController::instance();
    controller.setBrand(QStringLiteral("#2a9d8f"));
    const BrivoTokens branded = AppTheme::tokens(Brightness::Light, false, true);
    EXPECT_EQ(branded.brand.argb32(), 0xFF2A9D8Fu);
    EXPECT_TRUE(branded.gras);
    EXPECT_EQ(branded.spec.id, QStringLiteral("doux"));
    EXPECT_EQ(AppTheme::build(Brightness::Light, false, true).tokens, branded);

    const BrivoTokens darkHc = AppTheme::tokens(Brightness::Dark, true);
    EXPECT_EQ(darkHc.bg, BrivoTokens::doux().darkHc.bg);
    EXPECT_NE(darkHc.brand, BrivoTokens::doux().darkHc.brand);  // brand lightened for dark

    controller.setBrand(std::nullopt);
    EXPECT_EQ(AppTheme::tokens(Brightness::Light), BrivoTokens::fallback(Brightness::Light));
}

// The installed theme reaches stock widgets: the tokens read back, and the style sheet is
// parsed and drawn (a broken sheet would leave the platform colours).
TEST_F(AppThemeTest, InstalledThemeDrawsStockControls)
{
    sheetWarnings().clear();
    const QtMessageHandler previous = qInstallMessageHandler(collectSheetWarnings);
    for (const Case &c : kPalettes) {
        SCOPED_TRACE(c.name);
        const BrivoTokens t = AppTheme::tokens(c.brightness, c.contrasteEleve);
        BrivoTheme::instance().setTokens(t);

        QWidget root;
        root.setAutoFillBackground(true);
        auto *layout = new QVBoxLayout(&root);
        auto *button = new QPushButton(QStringLiteral("Enregistrer"));
        auto *field = new QLineEdit;
        field->setPlaceholderText(QStringLiteral("Nom du client"));
        auto *check = new QCheckBox(QStringLiteral("Se souvenir de moi"));
        check->setChecked(true);
        auto *progress = new QProgressBar;
        progress->setValue(60);
        progress->setTextVisible(false);
        auto *bar = new QToolBar;
        bar->addAction(QStringLiteral("Nouveau"));
        layout->addWidget(bar);
        layout->addWidget(button);
        layout->addWidget(field);
        layout->addWidget(check);
        layout->addWidget(progress);
        root.resize(320, 200);
        root.show();
        test::pumpEvents();

        EXPECT_EQ(BrivoTokens::of(field), t);
        EXPECT_EQ(pixel(button, button->rect().center() + QPoint(button->width() / 3, 0)),
                  t.brand.qcolor());
        EXPECT_EQ(pixel(field, QPoint(field->width() / 2, field->height() - 4)),
                  t.fieldBg().qcolor());
        EXPECT_EQ(pixel(&root, QPoint(2, 2)), t.bg.qcolor());
        test::saveScreenshot(&root, QStringLiteral("stock_controls_%1").arg(QLatin1String(c.name)));
    }
    qInstallMessageHandler(previous);
    EXPECT_TRUE(sheetWarnings().isEmpty()) << sheetWarnings().join(u'\n').toStdString();
}
