#pragma once

#include "design/theme/brivo_color.h"

#include <QMetaType>
#include <QObject>
#include <QPalette>
#include <QPointF>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace brivo {

struct BrivoThemeData;

// One box shadow (spread 0 unless said otherwise).
struct BrivoShadow {
    BrivoColor color;
    QPointF offset;
    double blur = 0.0;
    double spread = 0.0;
    bool operator==(const BrivoShadow &) const = default;
};

struct BrivoGradientStop {
    BrivoColor color;
    double at = 0.0;
    bool operator==(const BrivoGradientStop &) const = default;
};

// A radial gradient as an ellipse: centre and radii as fractions of the box.
struct BrivoGradientSpec {
    double cx = 0.5, cy = 0.5, rx = 0.5, ry = 0.5;
    std::vector<BrivoGradientStop> stops;
    bool operator==(const BrivoGradientSpec &) const = default;
};

struct BrivoDecorSpec {
    std::optional<BrivoColor> color;
    std::vector<BrivoGradientSpec> gradients;
    bool operator==(const BrivoDecorSpec &) const = default;
};

// One palette of the theme.
struct BrivoBaseTokens {
    BrivoColor bg, surface, fill, fill2, line, line2, text, text2, text3, brand, onBrand, success,
        warning, danger, scrim, onDanger, onSuccess, onWarning;
    double rXs = 6, rSm = 10, rMd = 14, rLg = 18, rXl = 22;
    BrivoShadow shadow1, shadow2, shadow3, shadow4;
    QString fontText = QStringLiteral("Plus Jakarta Sans");
    QString fontDisplay = QStringLiteral("Plus Jakarta Sans");
    QString fontMono = QStringLiteral("Geist Mono");
    double baseSize = 14.0;
    int displayWeight = 700;
    double titleTracking = -0.01;  // letter spacing as a fraction of the font size
    double hairline = 1.0;
    BrivoDecorSpec backdrop;
    std::optional<BrivoDecorSpec> halo;
    bool operator==(const BrivoBaseTokens &) const = default;
};

// A named set of four palettes.
struct BrivoThemeSpec {
    QString id;
    BrivoBaseTokens light, dark, lightHc, darkHc;
    bool operator==(const BrivoThemeSpec &) const = default;
};

enum class BrivoTone { Neutral, Primary, Success, Warning, Danger };

struct BrivoToneColors {
    BrivoColor background, text, accent;
};

// How a card is drawn: fill, border and shadows.
struct BrivoCardDecoration {
    BrivoColor color, border;
    double borderWidth = 1.0;
    double radius = 18.0;
    std::vector<BrivoShadow> shadows;
};

// The design tokens every widget draws with: resolved once per theme from a palette, the
// active server's brand and the accessibility flags; read by widgets through of(widget).
struct BrivoTokens {
    BrivoThemeSpec spec;
    Brightness brightness = Brightness::Light;
    BrivoBaseTokens base;
    bool contrasteEleve = false;  // high contrast requested
    bool gras = false;            // bold text requested

    BrivoColor bg;                  // page background
    BrivoColor surface;             // cards, sheets, toasts
    BrivoColor fill, fill2;         // quiet fills: chips, skeletons, fields in dark themes
    BrivoColor line, line2;         // hairline borders, stronger outlines
    BrivoColor text, text2, text3;  // primary, secondary, tertiary text
    BrivoColor brand;               // resolved brand colour
    BrivoColor onBrand;             // ink on brand
    BrivoColor success, warning, danger;
    BrivoColor scrim;  // veil under modal surfaces
    BrivoColor onDanger, onSuccess, onWarning;
    BrivoColor brandMuted, brandTint, brandWash, brandDeep;
    BrivoColor successTint, warningTint, dangerTint;
    BrivoColor brandSoft;
    BrivoColor brandLine;  // focus borders, border of an active card
    BrivoColor brandText;  // the brand readable as text
    BrivoColor textSoft;   // long reading text
    BrivoColor lineMid;
    BrivoColor brandSelection;  // text selection, slider overlay

    [[nodiscard]] bool dark() const { return brightness == Brightness::Dark; }
    [[nodiscard]] double hairline() const { return base.hairline; }
    [[nodiscard]] static constexpr double rXs() { return 6; }
    [[nodiscard]] static constexpr double rMd() { return 14; }
    [[nodiscard]] static constexpr double rLg() { return 18; }
    [[nodiscard]] static constexpr double rXl() { return 22; }
    [[nodiscard]] static constexpr double rPill() { return 999; }
    [[nodiscard]] BrivoColor fieldBg() const { return dark() ? fill : surface; }
    [[nodiscard]] BrivoColor fieldLine() const { return dark() ? line2 : lineMid; }
    [[nodiscard]] BrivoShadow focusRing() const;
    [[nodiscard]] BrivoToneColors tone(BrivoTone tone) const;
    [[nodiscard]] BrivoColor moduleTile(const BrivoColor &c) const;
    [[nodiscard]] BrivoCardDecoration carte(bool active = false,
                                            std::optional<double> rayon = {}) const;

    [[nodiscard]] static BrivoTokens resolve(Brightness brightness, const BrivoThemeSpec &spec,
                                             std::optional<BrivoColor> brand = {},
                                             bool contrasteEleve = false, bool gras = false);
    // The built-in palette for a brightness, without a server brand.
    [[nodiscard]] static BrivoTokens fallback(Brightness brightness, bool contrasteEleve = false);
    [[nodiscard]] static const BrivoThemeSpec &doux();
    // The colour of a module from its hex text: none for "gradient", grey when unreadable.
    [[nodiscard]] static std::optional<BrivoColor> moduleColor(const QString &hex);
    // The tokens that apply to widget: the nearest subtree override above it, else the
    // current theme's.
    [[nodiscard]] static BrivoTokens of(const QWidget *widget);

    // The colour roles, for widgets that keep a colour across theme changes: the role a
    // colour plays in these tokens (-1 when none), and the colour of a role.
    [[nodiscard]] int role(const BrivoColor &color) const;
    [[nodiscard]] BrivoColor ofRole(int role) const;

    bool operator==(const BrivoTokens &) const = default;
};

// The process-wide current theme. Widgets that draw with tokens repaint on changed().
class BrivoTheme final : public QObject {
    Q_OBJECT
public:
    static BrivoTheme &instance();

    [[nodiscard]] const BrivoTokens &tokens() const { return tokens_; }
    // Installs the tokens and the application theme built from them (palette, font, style sheet).
    void setTokens(const BrivoTokens &tokens);

    // The complete theme of the stock controls (see brivo_app_theme.h). Pure.
    [[nodiscard]] static BrivoThemeData build(const BrivoTokens &tokens);
    // The palette of stock controls drawn from the tokens. Pure.
    [[nodiscard]] static QPalette palette(const BrivoTokens &tokens);

    // Gives a subtree its own tokens (e.g. a dark panel inside a light window); nullopt
    // removes the override. Emits changed() so the subtree repaints.
    static void setSubtreeTokens(QWidget *root, std::optional<BrivoTokens> tokens);

signals:
    void changed();

private:
    BrivoTheme();
    BrivoTokens tokens_;
    bool installed_ = false;  // the application theme has been set from tokens_
};

// For a widget that keeps a colour: applies color now and, while the widget lives, the colour
// of the same role each time the theme changes (a colour of no role is applied once).
void brivoSuivreCouleur(QWidget *widget, const BrivoColor &color,
                        std::function<void(const BrivoColor &)> apply);

}  // namespace brivo

Q_DECLARE_METATYPE(brivo::BrivoTokens)
