#include "design/theme/brivo_color.h"

#include <algorithm>
#include <cmath>

namespace brivo {

namespace {

// Ties go to even, as the reference 8-bit values of the palettes were computed.
int to8(double v) { return int(std::nearbyint(std::clamp(v, 0.0, 1.0) * 255.0)); }

double lin(double x) { return x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4); }

double unlin(double v)
{
    const double e = v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1.0 / 2.4) - 0.055;
    return std::clamp(e, 0.0, 1.0);
}

double cbrtSigned(double x) { return x < 0 ? -std::cbrt(-x) : std::cbrt(x); }

}  // namespace

BrivoColor BrivoColor::from(const QColor &c)
{
    const QColor s = c.toRgb();
    return {s.alphaF(), s.redF(), s.greenF(), s.blueF()};
}

unsigned int BrivoColor::argb32() const
{
    return (unsigned(to8(a)) << 24) | (unsigned(to8(r)) << 16) | (unsigned(to8(g)) << 8)
           | unsigned(to8(b));
}

QColor BrivoColor::qcolor() const
{
    return QColor::fromRgbF(float(std::clamp(r, 0.0, 1.0)), float(std::clamp(g, 0.0, 1.0)),
                            float(std::clamp(b, 0.0, 1.0)), float(std::clamp(a, 0.0, 1.0)));
}

QString BrivoColor::hex() const
{
    return QStringLiteral("#%1").arg(argb32(), 8, 16, QLatin1Char('0')).toUpper();
}

BrivoColor colorMix(const BrivoColor &a, const BrivoColor &b, double percent)
{
    const double x = percent / 100.0;
    const double alpha = a.a * x + b.a * (1.0 - x);
    if (alpha == 0.0)
        return kTransparent;
    auto ch = [&](double ca, double cb) { return (ca * a.a * x + cb * b.a * (1.0 - x)) / alpha; };
    return {alpha, ch(a.r, b.r), ch(a.g, b.g), ch(a.b, b.b)};
}

OkLab oklab(const BrivoColor &c)
{
    const double r = lin(c.r), g = lin(c.g), b = lin(c.b);
    const double l = cbrtSigned(0.4122214708 * r + 0.5363325363 * g + 0.0514459929 * b);
    const double m = cbrtSigned(0.2119034982 * r + 0.6806995451 * g + 0.1073969566 * b);
    const double s = cbrtSigned(0.0883024619 * r + 0.2817188376 * g + 0.6299787005 * b);
    return {0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s,
            1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s,
            0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s};
}

BrivoColor avecClarte(const BrivoColor &c, double lightness)
{
    const OkLab lab = oklab(c);
    const double L = lightness;
    const double l_ = L + 0.3963377774 * lab.a + 0.2158037573 * lab.b;
    const double m_ = L - 0.1055613458 * lab.a - 0.0638541728 * lab.b;
    const double s_ = L - 0.0894841775 * lab.a - 1.2914855480 * lab.b;
    const double l = l_ * l_ * l_, m = m_ * m_ * m_, s = s_ * s_ * s_;
    return {1.0, unlin(4.0767416621 * l - 3.3077115913 * m + 0.2309699292 * s),
            unlin(-1.2684380046 * l + 2.6097574011 * m - 0.3413193965 * s),
            unlin(-0.0041960863 * l - 0.7034186147 * m + 1.7076147010 * s)};
}

BrivoColor marqueEcrite(const BrivoColor &c, Brightness brightness)
{
    const double L = oklab(c).L;
    if (brightness == Brightness::Dark)
        return L >= 0.74 ? c : avecClarte(c, 0.74);
    return L <= 0.48 ? c : avecClarte(c, 0.48);
}

BrivoColor encreSurMarque(const BrivoColor &c) { return oklab(c).L > 0.6 ? kBlack : kWhite; }

double relativeLuminance(const BrivoColor &c)
{
    auto ch = [](double v) {
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * ch(c.r) + 0.7152 * ch(c.g) + 0.0722 * ch(c.b);
}

double contrastRatio(const BrivoColor &a, const BrivoColor &b)
{
    const double la = relativeLuminance(a), lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

BrivoColor lisible(const BrivoColor &start, const BrivoColor &ink,
                   const std::vector<BrivoColor> &backgrounds)
{
    BrivoColor candidate = start;
    for (int x = 96;; x -= 4) {
        const bool readable =
            std::all_of(backgrounds.begin(), backgrounds.end(),
                        [&](const BrivoColor &bg) { return contrastRatio(candidate, bg) >= 4.5; });
        if (readable)
            return candidate;
        if (x < 0)
            return ink;
        candidate = colorMix(start, ink, x);
    }
}

std::optional<BrivoColor> parseHex(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    QString s = text->trimmed();
    const qsizetype hash = s.indexOf(QLatin1Char('#'));
    if (hash >= 0)
        s.remove(hash, 1);
    if (s.size() == 3)
        s = QString(s[0]) + s[0] + s[1] + s[1] + s[2] + s[2];
    if (s.size() != 6)
        return std::nullopt;
    bool ok = false;
    const uint v = s.toUInt(&ok, 16);
    // toUInt accepts a sign or "0x"; only six plain hex digits count.
    const bool plain = std::all_of(
        s.begin(), s.end(), [](QChar c) { return isxdigit(c.unicode()) && c.unicode() < 128; });
    if (!ok || !plain)
        return std::nullopt;
    return BrivoColor::argb(0xFF000000u | v);
}

BrivoColor inkOn(const BrivoColor &c)
{
    return relativeLuminance(c) > 0.45 ? BrivoColor::argb(0xFF111827) : kWhite;
}

BrivoColor lerpColor(const BrivoColor &a, const BrivoColor &b, double t)
{
    auto l = [t](double x, double y) { return x + (y - x) * t; };
    return {l(a.a, b.a), l(a.r, b.r), l(a.g, b.g), l(a.b, b.b)};
}

}  // namespace brivo
