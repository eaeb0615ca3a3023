#include "design/theme/brivo_theme.h"

#include "design/theme/brivo_app_style.h"
#include "design/theme/brivo_app_theme.h"

#include <QApplication>
#include <QVariant>
#include <QWidget>

#include <algorithm>

namespace brivo {

namespace {

constexpr char kOverrideProperty[] = "brivoTokens";

BrivoColor c(unsigned int v) { return BrivoColor::argb(v); }

// Colours in the order of BrivoBaseTokens, one palette per column of the theme's table.
struct PaletteColours {
    unsigned int bg, surface, fill, fill2, line, line2, text, text2, text3, brand, onBrand, success,
        warning, danger, scrim, onDanger, onSuccess, onWarning;
};

BrivoBaseTokens palette(const PaletteColours &p, bool dark)
{
    BrivoBaseTokens t;
    t.bg = c(p.bg), t.surface = c(p.surface), t.fill = c(p.fill), t.fill2 = c(p.fill2);
    t.line = c(p.line), t.line2 = c(p.line2), t.text = c(p.text), t.text2 = c(p.text2);
    t.text3 = c(p.text3), t.brand = c(p.brand), t.onBrand = c(p.onBrand);
    t.success = c(p.success), t.warning = c(p.warning), t.danger = c(p.danger);
    t.scrim = c(p.scrim), t.onDanger = c(p.onDanger), t.onSuccess = c(p.onSuccess);
    t.onWarning = c(p.onWarning);
    t.shadow1 = {c(dark ? 0x59000000 : 0x0D111827), {0, 1}, 3};
    t.shadow2 = {c(dark ? 0x66000000 : 0x0F111827), {0, 2}, 10};
    t.shadow3 = {c(dark ? 0x80000000 : 0x14111827), {0, 10}, 28};
    t.shadow4 = {c(dark ? 0x9E000000 : 0x24111827), {0, 24}, 56};
    return t;
}

BrivoThemeSpec makeDoux()
{
    BrivoThemeSpec s;
    s.id = QStringLiteral("doux");
    s.light = palette({0xFFF4F6FB, 0xFFFFFFFF, 0xFFEEF1F7, 0xFFF2F4F9, 0xFFE3E8F0, 0xFFC8D0DD,
                       0xFF111827, 0xFF4B5563, 0xFF666D7A, 0xFF5B5BD6, 0xFFFFFFFF, 0xFF16A34A,
                       0xFFD97706, 0xFFE11D48, 0x61111827, 0xFFFFFFFF, 0xFF111827, 0xFF111827},
                      false);
    s.dark = palette({0xFF0D1020, 0xFF151A2E, 0xFF1B2138, 0xFF20273F, 0xFF262D47, 0xFF3A4363,
                      0xFFEEF1F8, 0xFFAAB2C8, 0xFF828BA3, 0xFF8989E1, 0xFF0D1020, 0xFF4ADE80,
                      0xFFFBBF24, 0xFFFB7185, 0xB803050E, 0xFF0D1020, 0xFF0D1020, 0xFF0D1020},
                     true);
    s.lightHc = palette({0xFFFFFFFF, 0xFFFFFFFF, 0xFFF1F3F7, 0xFFE8EBF1, 0xFF8C96A8, 0xFF5B6577,
                         0xFF000000, 0xFF1F2937, 0xFF374151, 0xFF3F3FB8, 0xFFFFFFFF, 0xFF15803D,
                         0xFFB45309, 0xFFBE123C, 0x8C000000, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF},
                        false);
    s.darkHc = palette({0xFF000000, 0xFF0B0D14, 0xFF161A24, 0xFF1F2430, 0xFF8A93A6, 0xFFC0C7D4,
                        0xFFFFFFFF, 0xFFE5E7EB, 0xFFCBD2DC, 0xFFB4B6FF, 0xFF000000, 0xFF4ADE80,
                        0xFFFBBF24, 0xFFFB7185, 0xCC000000, 0xFF000000, 0xFF000000, 0xFF000000},
                       true);
    s.light.backdrop = {
        std::nullopt,
        {{0.5, 0.2, 1.2, 0.9, {{c(0xFFF8F9FE), 0}, {c(0xFFEFF2F9), 0.6}, {c(0xFFE9EDF6), 1}}}}};
    s.light.halo =
        BrivoDecorSpec{std::nullopt,
                       {{0.5,
                         0.5,
                         0.7071,
                         0.7071,
                         {{c(0x47B4BEFF), 0}, {c(0x24FFC8EB), 0.45}, {c(0x00FFFFFF), 0.68}}}}};
    s.dark.backdrop = {c(0xFF0D1020), {}};
    s.dark.halo =
        BrivoDecorSpec{std::nullopt,
                       {{0.5,
                         0.5,
                         0.7071,
                         0.7071,
                         {{c(0x297882DC), 0}, {c(0x1AC882C8), 0.46}, {kTransparent, 0.7}}}}};
    s.lightHc.backdrop = {c(0xFFFFFFFF), {}};
    s.darkHc.backdrop = {c(0xFF000000), {}};
    return s;
}

}  // namespace

const BrivoThemeSpec &BrivoTokens::doux()
{
    static const std::vector<BrivoThemeSpec> specs{makeDoux()};
    const auto it = std::find_if(specs.begin(), specs.end(),
                                 [](const BrivoThemeSpec &s) { return s.id == u"doux"; });
    return it != specs.end() ? *it : specs.front();
}

BrivoTokens BrivoTokens::resolve(Brightness brightness, const BrivoThemeSpec &spec,
                                 std::optional<BrivoColor> brand, bool contrasteEleve, bool gras)
{
    const bool dark = brightness == Brightness::Dark;
    const BrivoBaseTokens &p =
        contrasteEleve ? (dark ? spec.darkHc : spec.lightHc) : (dark ? spec.dark : spec.light);
    // The default primary colours of saved servers mean "no brand of its own".
    if (brand && (brand->argb32() == 0xFF24B4B1u || brand->argb32() == 0xFF2B5FD9u))
        brand.reset();

    BrivoTokens t;
    t.spec = spec;
    t.brightness = brightness;
    t.base = p;
    t.contrasteEleve = contrasteEleve;
    t.gras = gras;
    t.bg = p.bg, t.surface = p.surface, t.fill = p.fill, t.fill2 = p.fill2;
    t.line = p.line, t.line2 = p.line2, t.text = p.text, t.text2 = p.text2, t.text3 = p.text3;
    t.success = p.success, t.warning = p.warning, t.danger = p.danger, t.scrim = p.scrim;
    t.onDanger = p.onDanger, t.onSuccess = p.onSuccess, t.onWarning = p.onWarning;
    t.brand = !brand ? p.brand : dark ? colorMix(*brand, kWhite, 72) : *brand;
    t.onBrand = brand ? encreSurMarque(t.brand) : p.onBrand;
    t.brandMuted = colorMix(t.brand, t.bg, 86);
    t.brandTint = colorMix(t.brand, t.surface, 10);
    t.brandWash = colorMix(t.brand, t.surface, 5);
    t.brandDeep = colorMix(t.brand, t.text, 78);
    t.successTint = colorMix(t.success, t.surface, 12);
    t.warningTint = colorMix(t.warning, t.surface, 13);
    t.dangerTint = colorMix(t.danger, t.surface, 11);
    t.brandSoft = colorMix(t.brand, t.surface, 9);
    t.brandLine = colorMix(t.brand, t.line, 38);
    t.textSoft = colorMix(t.text, t.surface, 86);
    t.lineMid = colorMix(t.line, t.line2, 55);
    t.brandSelection = colorMix(t.brand, kTransparent, 20);
    const BrivoColor start = brand ? marqueEcrite(t.brand, brightness) : t.brandDeep;
    t.brandText = lisible(start, p.text, {t.brandSoft, t.surface, t.bg});
    return t;
}

BrivoTokens BrivoTokens::fallback(Brightness brightness, bool contrasteEleve)
{
    return resolve(brightness, doux(), std::nullopt, contrasteEleve, false);
}

std::optional<BrivoColor> BrivoTokens::moduleColor(const QString &hex)
{
    if (hex == u"gradient")
        return std::nullopt;
    return parseHex(hex).value_or(BrivoColor::argb(0xFF7C7C82));
}

BrivoShadow BrivoTokens::focusRing() const
{
    return {colorMix(brand, kTransparent, dark() ? 22 : 14), {0, 0}, 0, 3};
}

BrivoToneColors BrivoTokens::tone(BrivoTone tone) const
{
    switch (tone) {
    case BrivoTone::Neutral: return {fill, text2, text3};
    case BrivoTone::Primary: return {brandTint, brandText, brand};
    case BrivoTone::Success: return {successTint, colorMix(success, text, 82), success};
    case BrivoTone::Warning: return {warningTint, colorMix(warning, text, 82), warning};
    case BrivoTone::Danger: return {dangerTint, colorMix(danger, text, 82), danger};
    }
    return {fill, text2, text3};
}

BrivoColor BrivoTokens::moduleTile(const BrivoColor &colour) const
{
    return colorMix(colour, surface, 14);
}

BrivoCardDecoration BrivoTokens::carte(bool active, std::optional<double> rayon) const
{
    BrivoCardDecoration d{
        surface, active ? brandLine : line, hairline(), rayon.value_or(18), {base.shadow1}};
    if (active)
        d.shadows.push_back(focusRing());
    return d;
}

BrivoTokens BrivoTokens::of(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        const QVariant value = w->property(kOverrideProperty);
        if (value.isValid() && value.canConvert<BrivoTokens>())
            return value.value<BrivoTokens>();
    }
    return BrivoTheme::instance().tokens();
}

namespace {
// Text roles first: a colour shared by two roles is taken as text.
constexpr BrivoColor BrivoTokens::*kRoles[] = {
    &BrivoTokens::text,          &BrivoTokens::text2,
    &BrivoTokens::text3,         &BrivoTokens::textSoft,
    &BrivoTokens::brandText,     &BrivoTokens::onBrand,
    &BrivoTokens::onDanger,      &BrivoTokens::onSuccess,
    &BrivoTokens::onWarning,     &BrivoTokens::bg,
    &BrivoTokens::surface,       &BrivoTokens::fill,
    &BrivoTokens::fill2,         &BrivoTokens::line,
    &BrivoTokens::line2,         &BrivoTokens::lineMid,
    &BrivoTokens::brand,         &BrivoTokens::success,
    &BrivoTokens::warning,       &BrivoTokens::danger,
    &BrivoTokens::scrim,         &BrivoTokens::brandMuted,
    &BrivoTokens::brandTint,     &BrivoTokens::brandWash,
    &BrivoTokens::brandDeep,     &BrivoTokens::successTint,
    &BrivoTokens::warningTint,   &BrivoTokens::dangerTint,
    &BrivoTokens::brandSoft,     &BrivoTokens::brandLine,
    &BrivoTokens::brandSelection};
}  // namespace

int BrivoTokens::role(const BrivoColor &color) const
{
    for (int i = 0; i < int(std::size(kRoles)); ++i)
        if (this->*kRoles[i] == color)
            return i;
    return -1;
}

BrivoColor BrivoTokens::ofRole(int role) const
{
    return role >= 0 && role < int(std::size(kRoles)) ? this->*kRoles[role] : BrivoColor{};
}

BrivoTheme::BrivoTheme() : tokens_(BrivoTokens::fallback(Brightness::Light)) {}

BrivoTheme &BrivoTheme::instance()
{
    static BrivoTheme theme;
    return theme;
}

QPalette BrivoTheme::palette(const BrivoTokens &t)
{
    QPalette p;
    auto set = [&p](QPalette::ColorRole role, const BrivoColor &colour) {
        p.setColor(QPalette::All, role, colour.qcolor());
    };
    set(QPalette::Window, t.bg);
    set(QPalette::WindowText, t.text);
    set(QPalette::Base, t.fieldBg());
    set(QPalette::AlternateBase, t.fill);
    set(QPalette::Text, t.text);
    set(QPalette::PlaceholderText, t.text3);
    set(QPalette::Button, t.surface);
    set(QPalette::ButtonText, t.text);
    set(QPalette::BrightText, t.onBrand);
    set(QPalette::Highlight, t.brandSelection);
    set(QPalette::HighlightedText, t.text);
    set(QPalette::Link, t.brandText);
    set(QPalette::ToolTipBase, t.surface);
    set(QPalette::ToolTipText, t.text);
    set(QPalette::Mid, t.line);
    set(QPalette::Dark, t.line2);
    set(QPalette::Light, t.surface);
    set(QPalette::Shadow, kBlack);
    p.setColor(QPalette::Disabled, QPalette::Text, t.text3.qcolor());
    p.setColor(QPalette::Disabled, QPalette::WindowText, t.text3.qcolor());
    p.setColor(QPalette::Disabled, QPalette::ButtonText, t.text3.qcolor());
    return p;
}

void BrivoTheme::setTokens(const BrivoTokens &tokens)
{
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    // The start-up tokens are only installed by the first call.
    if (tokens == tokens_ && (installed_ || !app))
        return;
    tokens_ = tokens;
    if (app) {
        const BrivoThemeData theme = build(tokens_);
        BrivoAppStyle::installer();
        QApplication::setPalette(theme.palette);
        app->setStyleSheet(theme.styleSheet);
        installed_ = true;
    }
    emit changed();
}

void BrivoTheme::setSubtreeTokens(QWidget *root, std::optional<BrivoTokens> tokens)
{
    if (!root)
        return;
    root->setProperty(kOverrideProperty, tokens ? QVariant::fromValue(*tokens) : QVariant());
    root->update();
    emit instance().changed();
}

void brivoSuivreCouleur(QWidget *widget, const BrivoColor &color,
                        std::function<void(const BrivoColor &)> apply)
{
    apply(color);
    const int role = BrivoTokens::of(widget).role(color);
    if (role < 0)
        return;
    QObject::connect(&BrivoTheme::instance(), &BrivoTheme::changed, widget,
                     [widget, role, apply = std::move(apply)]() {
                         apply(BrivoTokens::of(widget).ofRole(role));
                     });
}

}  // namespace brivo
