#pragma once

#include <QColor>
#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace brivo {

// A colour as four doubles in sRGB (alpha, red, green, blue, each 0..1). Nothing is rounded to
// 8 bits until it is drawn.
struct BrivoColor {
    double a = 0.0;
    double r = 0.0;
    double g = 0.0;
    double b = 0.0;

    [[nodiscard]] static constexpr BrivoColor argb(unsigned int v)
    {
        return {((v >> 24) & 0xFF) / 255.0, ((v >> 16) & 0xFF) / 255.0, ((v >> 8) & 0xFF) / 255.0,
                (v & 0xFF) / 255.0};
    }
    [[nodiscard]] static BrivoColor from(const QColor &c);
    // 32-bit ARGB, each channel rounded to 8 bits.
    [[nodiscard]] unsigned int argb32() const;
    [[nodiscard]] QColor qcolor() const;
    // Painting code takes the tokens' colours as QColor.
    operator QColor() const { return qcolor(); }
    // The same colour with its alpha set to x (not multiplied).
    [[nodiscard]] BrivoColor withAlpha(double x) const { return {x, r, g, b}; }
    // "#AARRGGBB".
    [[nodiscard]] QString hex() const;

    bool operator==(const BrivoColor &) const = default;
};

inline constexpr BrivoColor kTransparent{0.0, 0.0, 0.0, 0.0};
inline constexpr BrivoColor kWhite{1.0, 1.0, 1.0, 1.0};
inline constexpr BrivoColor kBlack{1.0, 0.0, 0.0, 0.0};

// p percent of a and the rest of b, weighted by alpha; fully transparent when no alpha is left.
[[nodiscard]] BrivoColor colorMix(const BrivoColor &a, const BrivoColor &b, double percent);

struct OkLab {
    double L = 0.0;
    double a = 0.0;
    double b = 0.0;
};
[[nodiscard]] OkLab oklab(const BrivoColor &c);
// The colour with its OKLab lightness replaced; opaque, channels clamped to 0..1.
[[nodiscard]] BrivoColor avecClarte(const BrivoColor &c, double lightness);

enum class Brightness { Light, Dark };

// The brand colour made readable as text on its theme (OKLab lightness capped or raised).
[[nodiscard]] BrivoColor marqueEcrite(const BrivoColor &c, Brightness brightness);
// Black on light brands, white on dark ones.
[[nodiscard]] BrivoColor encreSurMarque(const BrivoColor &c);
// WCAG 2 relative luminance and contrast ratio.
[[nodiscard]] double relativeLuminance(const BrivoColor &c);
[[nodiscard]] double contrastRatio(const BrivoColor &a, const BrivoColor &b);
// The first mix of start into ink (100 %, 96 %, ... 0 %) readable (4.5:1) on every background.
[[nodiscard]] BrivoColor lisible(const BrivoColor &start, const BrivoColor &ink,
                                 const std::vector<BrivoColor> &backgrounds);
// "#abc", "abcdef", " #AABBCC " → opaque colour; anything else → none.
[[nodiscard]] std::optional<BrivoColor> parseHex(const std::optional<QString> &text);
// Dark ink (#111827) on light colours, white on dark ones.
[[nodiscard]] BrivoColor inkOn(const BrivoColor &c);
// Linear interpolation of every channel (t = 0 gives a).
[[nodiscard]] BrivoColor lerpColor(const BrivoColor &a, const BrivoColor &b, double t);

}  // namespace brivo
