#pragma once

#include <QColor>
#include <QMetaType>
#include <QObject>

#include <optional>

class QWidget;

namespace brivo {

enum class Brightness { Light, Dark };

// The design tokens every widget draws with. A plain value: resolved once per theme, read by
// widgets through BrivoTokens::of(widget). The set grows with the design system.
struct BrivoTokens {
    Brightness brightness = Brightness::Light;
    bool contrasteEleve = false;  // high contrast requested
    bool gras = false;            // bold text requested

    QColor bg;       // page background
    QColor surface;  // cards, sheets, toasts
    QColor line;     // hairline borders
    QColor text;     // primary text
    QColor text2;    // secondary text
    QColor brand;    // primary (brand) colour
    QColor onBrand;  // ink on brand
    QColor scrim;    // veil under modal surfaces

    qreal hairline = 1.0;  // border width of cards, fields, buttons and glass surfaces

    // The built-in palette for a brightness, without a server brand.
    [[nodiscard]] static BrivoTokens fallback(Brightness brightness, bool contrasteEleve = false);
    // The tokens that apply to widget: the nearest subtree override above it, else the
    // current theme's.
    [[nodiscard]] static BrivoTokens of(const QWidget *widget);

    bool operator==(const BrivoTokens &) const = default;
};

// The veil colour under sheets and dialogs: the scrim, denser under high contrast.
[[nodiscard]] QColor brivoVoile(const BrivoTokens &tokens);

// The process-wide current theme. Widgets that draw with tokens repaint on changed().
class BrivoTheme final : public QObject {
    Q_OBJECT
public:
    static BrivoTheme &instance();

    [[nodiscard]] const BrivoTokens &tokens() const { return tokens_; }
    void setTokens(const BrivoTokens &tokens);

    // Gives a subtree its own tokens (e.g. a dark panel inside a light window); nullopt
    // removes the override. Emits changed() so the subtree repaints.
    static void setSubtreeTokens(QWidget *root, std::optional<BrivoTokens> tokens);

signals:
    void changed();

private:
    BrivoTheme();
    BrivoTokens tokens_;
};

}  // namespace brivo

Q_DECLARE_METATYPE(brivo::BrivoTokens)
