#include "design/theme/brivo_app_theme.h"

#include "core/session/theme_controller.h"

namespace brivo {

namespace {

QString css(const BrivoColor &c)
{
    const QColor q = c.qcolor();
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(q.red())
        .arg(q.green())
        .arg(q.blue())
        .arg(QString::number(q.alphaF(), 'f', 3));
}

QString px(double v) { return QString::number(v, 'g', 4) + QStringLiteral("px"); }

// Font declarations of a text style for a style sheet rule.
QString font(const BrivoTextStyle &s)
{
    return QStringLiteral("font-family: \"%1\"; font-size: %2; font-weight: %3;")
        .arg(s.families.value(0), QString::number(s.size, 'g', 4) + QStringLiteral("px"))
        .arg(s.weight);
}

BrivoColorScheme scheme(const BrivoTokens &t)
{
    BrivoColorScheme s;
    s.primary = s.secondary = s.tertiary = s.inversePrimary = t.brand;
    s.onPrimary = s.onSecondary = s.onTertiary = s.onError = t.onBrand;
    s.error = s.onErrorContainer = t.danger;
    s.errorContainer = t.dangerTint;
    s.surface = s.surfaceBright = s.onInverseSurface = t.surface;
    s.onSurface = s.inverseSurface = t.text;
    s.primaryContainer = t.brandTint;
    s.onPrimaryContainer = t.brandDeep;
    s.secondaryContainer = t.brandSoft;
    s.onSecondaryContainer = t.brandText;
    s.surfaceDim = s.surfaceContainerLowest = t.bg;
    s.surfaceContainerLow = s.surfaceContainer = t.fill;
    s.surfaceContainerHigh = s.surfaceContainerHighest = t.fill2;
    s.onSurfaceVariant = t.text2;
    s.outline = t.line2;
    s.outlineVariant = t.line;
    s.shadow = kBlack;
    s.scrim = t.scrim;
    s.surfaceTint = kTransparent;
    return s;
}

BrivoTextTheme textTheme(const BrivoTokens &t)
{
    using N = BrivoTexte::Nom;
    const BrivoTexte x(t);
    BrivoTextTheme s;
    s.displayLarge = s.displayMedium = x.largeTitle();
    s.displaySmall = s.headlineLarge = x.title1();
    s.headlineMedium = x.title2();
    s.headlineSmall = s.titleLarge = x.title3();
    s.titleMedium = x.headline();
    s.titleSmall = x.style(N::Subheadline, 500).withColor(t.text2);
    s.bodyLarge = x.body();
    s.bodyMedium = x.callout();
    s.bodySmall = x.footnote().withColor(t.text2);
    s.labelLarge = x.style(N::Callout, 600);
    s.labelMedium = x.style(N::Footnote, 500).withColor(t.text2);
    s.labelSmall = x.caption1().withColor(t.text3);
    return s;
}

// The stock widgets drawn as the component themes say: pills, hairline borders, token colours.
QString styleSheet(const BrivoTokens &t, const BrivoTextTheme &x)
{
    const double h = t.hairline();
    const BrivoTextStyle textButton = BrivoTexte(t).style(BrivoTexte::Nom::Callout, 500);
    const BrivoTextStyle menuText = textButton;
    QString s;
    s += QStringLiteral(
             "QPushButton { background: %1; color: %2; border: %3 solid %1; border-radius: 14px;"
             " min-height: 28px; min-width: 28px; padding: 0 12px; %4 }\n"
             "QPushButton:hover { background: %5; }\n"
             "QPushButton:flat { background: transparent; color: %6; border: none;"
             " padding: 11px 14px; %7 }\n"
             "QPushButton:disabled { color: %8; background: %9; border-color: %9; }\n")
             .arg(css(t.brand), css(t.onBrand), px(h), font(x.labelLarge),
                  css(colorMix(t.text, t.brand, 8)), css(t.brand), font(textButton), css(t.text3),
                  css(t.fill));
    s += QStringLiteral(
             "QToolButton { color: %1; min-width: 28px; min-height: 28px; border: none;"
             " background: transparent; }\n")
             .arg(css(t.text2));
    s += QStringLiteral(
             "QLineEdit, QPlainTextEdit, QTextEdit, QSpinBox, QDoubleSpinBox, QComboBox,"
             " QDateEdit, QTimeEdit { background: %1; color: %2; border: %3 solid %4;"
             " border-radius: 10px; padding: 9px 14px; selection-background-color: %5; %6 }\n"
             "QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus, QSpinBox:focus,"
             " QDoubleSpinBox:focus, QComboBox:focus { border: %7 solid %8; }\n"
             "QLineEdit:disabled, QPlainTextEdit:disabled, QTextEdit:disabled,"
             " QComboBox:disabled { border-color: %9; }\n")
             .arg(css(t.fieldBg()), css(t.text), px(h), css(t.fieldLine()), css(t.brandSelection),
                  font(x.bodyMedium), px(h + 0.5), css(t.brandLine), css(t.line));
    s += QStringLiteral(
             "QListView::item, QTreeView::item { border-radius: 14px; padding: 2px 16px;"
             " color: %1; background: transparent; }\n"
             "QListView::item:selected, QTreeView::item:selected { background: %2; color: %3; }\n")
             .arg(css(t.text), css(t.brandSoft), css(t.brandText));
    s += QStringLiteral(
             "QMenu { background: %1; border: %2 solid %3; border-radius: 14px; padding: 4px;"
             " %4 }\n"
             "QMenu::item { color: %5; padding: 6px 14px; border-radius: 8px; }\n"
             "QMenu::item:selected { background: %6; }\n"
             "QMenu::item:disabled { color: %7; }\n"
             "QMenu::item:disabled:selected { background: transparent; }\n"
             "QMenuBar::item:disabled { color: %7; }\n"
             "QMenu::separator { height: 1px; background: %3; margin: 4px 0; }\n")
             .arg(css(t.surface), px(h), css(t.line), font(menuText), css(t.text),
                  css(t.text.withAlpha(0.07)), css(t.text3));
    s += QStringLiteral(
             "QDialog { background: %1; }\n"
             "QTabBar::tab { color: %2; padding: 8px 14px; background: transparent;"
             " border: none; border-bottom: 2px solid transparent; %3 }\n"
             "QTabBar::tab:selected { color: %4; border-bottom: 2px solid %5; %6 }\n"
             "QTabWidget::pane { border-top: 1px solid %7; }\n")
             .arg(css(t.surface), css(t.text2), font(textButton), css(t.brandText), css(t.brand),
                  font(x.labelLarge), css(t.line));
    s += QStringLiteral(
             "QProgressBar { background: %1; border: none; border-radius: 3px; color: %2;"
             " text-align: center; }\n"
             "QProgressBar::chunk { background: %3; border-radius: 3px; }\n"
             "QSlider::groove:horizontal { height: 4px; background: %1; border-radius: 2px; }\n"
             "QSlider::sub-page:horizontal { background: %3; border-radius: 2px; }\n"
             "QSlider::handle:horizontal { background: %3; width: 16px; margin: -6px 0;"
             " border-radius: 8px; }\n")
             .arg(css(t.fill), css(t.text), css(t.brand));
    // Check box and radio indicators and scroll bars are drawn by the application style
    // (BrivoAppStyle): a style-sheet indicator would lose its check mark, and a style-sheet
    // scroll bar cannot widen its thumb under the pointer.
    s += QStringLiteral(
             "QToolBar { background: %1; border: none; spacing: 4px; qproperty-iconSize: 22px "
             "22px; }\n"
             "QToolBar QToolButton { color: %2; %6 }\n"
             "QCheckBox, QRadioButton { color: %2; spacing: 8px; %7 }\n"
             "QCalendarWidget QWidget { background: %3; color: %2;"
             " selection-background-color: %4; selection-color: %5; }\n")
             .arg(css(t.bg), css(t.text), css(t.surface), css(t.brand), css(t.onBrand),
                  font(textButton), font(x.bodyMedium));
    const BrivoTextStyle tip = BrivoType(t).body(t.text, 0.82, 400, 1.2);
    s += QStringLiteral(
             "QToolTip { background: %1; color: %2; border: 0.6px solid %3; border-radius: 6px;"
             " padding: 4px 8px; %4 }\n")
             .arg(css(t.surface), css(t.text), css(t.line), font(tip));
    return s;
}

}  // namespace

BrivoThemeData BrivoTheme::build(const BrivoTokens &t)
{
    BrivoThemeData d;
    d.tokens = t;
    d.fontFamily = QStringLiteral("Plus Jakarta Sans");
    d.background = t.bg;
    d.hoverColor = t.text.withAlpha(0.05);
    d.highlightColor = t.text.withAlpha(0.07);
    d.splashColor = t.brandSelection;
    d.scheme = scheme(t);
    d.text = textTheme(t);
    d.palette = palette(t);
    d.styleSheet = styleSheet(t, d.text);
    return d;
}

BrivoTokens AppTheme::tokens(Brightness brightness, bool contrasteEleve, bool gras)
{
    const std::optional<Argb> brand = ThemeController::instance().brand();
    std::optional<BrivoColor> colour;
    if (brand)
        colour = BrivoColor::argb(*brand);
    return BrivoTokens::resolve(brightness, BrivoTokens::doux(), colour, contrasteEleve, gras);
}

BrivoThemeData AppTheme::build(Brightness brightness, bool contrasteEleve, bool gras)
{
    return BrivoTheme::build(tokens(brightness, contrasteEleve, gras));
}

}  // namespace brivo
