#pragma once

#include "design/theme/brivo_theme.h"

#include <QFont>
#include <QString>
#include <QStringList>

#include <optional>

namespace brivo {

// One finished text style: what a label or a painter needs to draw text.
struct BrivoTextStyle {
    double size = 14.0;
    double height = 1.45;        // line height as a factor of the size
    int weight = 400;            // 100..900
    double letterSpacing = 0.0;  // absolute, in points
    BrivoColor color;
    QStringList families;  // the family, then the emoji fallbacks
    bool tabular = false;  // tabular figures
    bool operator==(const BrivoTextStyle &) const = default;

    [[nodiscard]] QFont font() const;
    [[nodiscard]] double lineHeight() const { return size * height; }
    [[nodiscard]] BrivoTextStyle withColor(const BrivoColor &c) const
    {
        BrivoTextStyle s = *this;
        s.color = c;
        return s;
    }
};

// Free-form styles scaled from one body unit (13.44), with the bold-text flag applied.
class BrivoType final {
public:
    explicit BrivoType(BrivoTokens tokens) : t_(std::move(tokens)) {}

    static constexpr double mobileScale = 0.96;
    [[nodiscard]] static double unit() { return 14.0 * mobileScale; }

    [[nodiscard]] BrivoTextStyle body(std::optional<BrivoColor> color = {}, double size = 1.0,
                                      int weight = 400, double height = 1.45) const;
    [[nodiscard]] BrivoTextStyle display(double size, std::optional<BrivoColor> color = {},
                                         int weight = 700, double height = 1.2) const;
    [[nodiscard]] BrivoTextStyle mono(std::optional<BrivoColor> color = {}, double size = 0.9,
                                      int weight = 400) const;
    [[nodiscard]] BrivoTextStyle number(double size, std::optional<BrivoColor> color = {}) const;
    [[nodiscard]] BrivoTextStyle eyebrow(double size = 0.72) const;
    [[nodiscard]] static BrivoTextStyle tabulaire(BrivoTextStyle style);
    // Clamped to 100..900, rounded down to a hundred.
    [[nodiscard]] static int weight(int value);
    // The weight raised when bold text is requested.
    [[nodiscard]] int poids(int weight) const;
    // The family followed by the emoji fallbacks.
    [[nodiscard]] static QStringList police(
        const QString &famille = QStringLiteral("Plus Jakarta Sans"));

private:
    BrivoTextStyle font(BrivoTextStyle s, const QString &famille) const;
    BrivoTokens t_;
};

// The named styles of the fixed size scale.
class BrivoTexte final {
public:
    enum class Nom {
        LargeTitle,
        Title1,
        Title2,
        Title3,
        Headline,
        Body,
        Callout,
        Subheadline,
        Footnote,
        Caption1,
        Caption2
    };
    explicit BrivoTexte(BrivoTokens tokens) : t_(std::move(tokens)) {}

    [[nodiscard]] BrivoTextStyle largeTitle() const { return style(Nom::LargeTitle, 700, true); }
    [[nodiscard]] BrivoTextStyle title1() const { return style(Nom::Title1, 700, true); }
    [[nodiscard]] BrivoTextStyle title2() const { return style(Nom::Title2, 700, true); }
    [[nodiscard]] BrivoTextStyle title3() const { return style(Nom::Title3, 600, true); }
    [[nodiscard]] BrivoTextStyle headline() const { return style(Nom::Headline, 600); }
    [[nodiscard]] BrivoTextStyle body() const { return style(Nom::Body, 400); }
    [[nodiscard]] BrivoTextStyle callout() const { return style(Nom::Callout, 400); }
    [[nodiscard]] BrivoTextStyle subheadline() const { return style(Nom::Subheadline, 400); }
    [[nodiscard]] BrivoTextStyle footnote() const { return style(Nom::Footnote, 400); }
    [[nodiscard]] BrivoTextStyle caption1() const { return style(Nom::Caption1, 500); }
    [[nodiscard]] BrivoTextStyle style(Nom nom, int weight, bool titre = false) const;

private:
    BrivoTokens t_;
};

// True when the text scale turns 10 points into more than 13.5.
[[nodiscard]] bool brivoGrandeTaille(double textScale);

}  // namespace brivo
