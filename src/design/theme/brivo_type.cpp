#include "design/theme/brivo_type.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace brivo {

namespace {

struct Taille {
    double size, line;
};

Taille taille(BrivoTexte::Nom nom)
{
    using N = BrivoTexte::Nom;
    switch (nom) {
    case N::LargeTitle: return {28, 34};
    case N::Title1: return {24, 30};
    case N::Title2: return {18, 24};
    case N::Title3: return {16, 22};
    case N::Headline: return {14, 20};
    case N::Body: return {14, 20};
    case N::Callout: return {13, 18};
    case N::Subheadline: return {12, 16};
    case N::Footnote: return {11, 14};
    case N::Caption1: return {11, 14};
    case N::Caption2: return {11, 14};
    }
    return {14, 20};
}

int raise(int weight, bool gras)
{
    if (!gras)
        return weight;
    if (weight < 600)
        return 600;
    if (weight < 700)
        return 700;
    if (weight < 800)
        return 800;
    return 900;
}

}  // namespace

QFont BrivoTextStyle::font() const
{
    QFont f;
    f.setFamilies(families);
    // Sizes are device-independent pixels; Qt sizes fonts in points of the logical DPI.
    const QScreen *screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
    f.setPointSizeF(size * 72.0 / (dpi > 0 ? dpi : 96.0));
    f.setWeight(QFont::Weight(weight));
    f.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return f;
}

QStringList BrivoType::police(const QString &famille)
{
    // A text family of the system comes before the emoji fonts: where the brand family is
    // missing, colour-emoji fonts would otherwise draw digits and spaces.
    const bool mono = famille.contains(QLatin1String("Mono"));
    return {famille, mono ? QStringLiteral("DejaVu Sans Mono") : QStringLiteral("Noto Sans"),
            QStringLiteral("Apple Color Emoji"), QStringLiteral("Noto Color Emoji"),
            QStringLiteral("Segoe UI Emoji")};
}

int BrivoType::weight(int value) { return std::clamp(value, 100, 900) / 100 * 100; }

int BrivoType::poids(int w) const { return raise(w, t_.gras); }

BrivoTextStyle BrivoType::font(BrivoTextStyle s, const QString &famille) const
{
    s.weight = poids(s.weight);
    s.families = police(famille);
    return s;
}

BrivoTextStyle BrivoType::body(std::optional<BrivoColor> color, double size, int weight,
                               double height) const
{
    BrivoTextStyle s;
    s.size = std::max(11.0, size * unit());
    s.color = color.value_or(t_.text);
    s.height = height;
    s.weight = weight;
    return font(s, QStringLiteral("Plus Jakarta Sans"));
}

BrivoTextStyle BrivoType::display(double size, std::optional<BrivoColor> color, int weight,
                                  double height) const
{
    BrivoTextStyle s;
    s.size = std::max(11.0, size * unit());
    s.weight = weight;
    s.letterSpacing = -0.01 * s.size;
    s.color = color.value_or(t_.text);
    s.height = height;
    return font(s, QStringLiteral("Plus Jakarta Sans"));
}

BrivoTextStyle BrivoType::mono(std::optional<BrivoColor> color, double size, int weight) const
{
    BrivoTextStyle s;
    s.size = std::max(11.0, size * unit());
    s.color = color.value_or(t_.text);
    s.weight = weight;
    return font(s, QStringLiteral("Geist Mono"));
}

BrivoTextStyle BrivoType::number(double size, std::optional<BrivoColor> color) const
{
    return tabulaire(display(size, color, 700, 0.95));
}

BrivoTextStyle BrivoType::eyebrow(double size) const
{
    BrivoTextStyle s = body(t_.text3, size, 600);
    s.letterSpacing = size * 0.06 * unit();
    return s;
}

BrivoTextStyle BrivoType::tabulaire(BrivoTextStyle style)
{
    style.tabular = true;
    return style;
}

BrivoTextStyle BrivoTexte::style(Nom nom, int weight, bool titre) const
{
    const Taille t = taille(nom);
    BrivoTextStyle s;
    s.size = t.size;
    s.height = t.line / t.size;
    s.weight = raise(weight, t_.gras);
    s.letterSpacing = titre ? -0.01 * t.size : 0.0;
    s.color = t_.text;
    s.families = BrivoType::police();
    return s;
}

bool brivoGrandeTaille(double textScale) { return 10.0 * textScale > 13.5; }

}  // namespace brivo
