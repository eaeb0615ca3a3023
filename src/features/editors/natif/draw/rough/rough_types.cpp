#include "features/editors/natif/draw/rough/rough_types.h"

#include <random>

#include "features/editors/natif/draw/rough/js_num.h"

namespace brivo::draw {

double RoughRandom::next()
{
    if (state == 0)
        return repli();
    const std::uint32_t bas = static_cast<std::uint32_t>(static_cast<std::uint64_t>(state));
    const std::uint32_t produit = bas * 48271u;
    const std::int32_t signe = static_cast<std::int32_t>(produit);
    state = signe;
    return static_cast<double>(signe & 0x7fffffff) / 2147483648.0;
}

double RoughRandom::repli()
{
    static std::mt19937_64 moteur{std::random_device{}()};
    static std::uniform_real_distribution<double> loi(0.0, 1.0);
    return loi(moteur);
}

RoughOptions RoughOptions::copie() const
{
    RoughOptions o;
    o.roughness = roughness;
    o.stroke = stroke;
    o.strokeWidth = strokeWidth;
    o.curveFit = curveFit;
    o.fillStyle = fillStyle;
    o.fillLineWidth = fillLineWidth;
    o.hachureAngle = hachureAngle;
    o.hachureGap = hachureGap;
    o.seed = seed;
    o.singleStroke = singleStroke;
    o.keepVertices = keepVertices;
    o.fill = fill;
    o.dashPattern = dashPattern;
    o.random = random;
    return o;
}

const char *Op::nom() const
{
    switch (kind) {
    case OpKind::move: return "move";
    case OpKind::bcurveTo: return "bcurveTo";
    case OpKind::lineTo: return "lineTo";
    }
    return "";
}

std::string Op::texte() const
{
    std::string s = nom();
    s += '[';
    for (int i = 0; i < taille(); ++i) {
        if (i)
            s += ", ";
        ajouterJsNum(s, data[std::size_t(i)]);
    }
    s += ']';
    return s;
}

const char *OpSet::nom() const
{
    switch (kind) {
    case OpSetKind::path: return "path";
    case OpSetKind::fillPath: return "fillPath";
    case OpSetKind::fillSketch: return "fillSketch";
    }
    return "";
}

}  // namespace brivo::draw
