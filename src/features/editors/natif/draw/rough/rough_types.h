#pragma once

// Types of the hand-drawn generator: options, the seeded random sequence, drawing operations.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace brivo::draw {

struct Pt {
    double x = 0;
    double y = 0;
};
using Polyligne = std::vector<Pt>;

// Park-Miller sequence on a 32-bit wrapping multiply; state 0 falls back to the process-wide
// unseeded source.
class RoughRandom final {
public:
    explicit RoughRandom(std::int64_t seed) : state(seed) {}
    double next();
    // The unseeded uniform source in [0, 1), created at its first use.
    static double repli();

    std::int64_t state;
};

struct RoughOptions {
    double maxOffset = 2;
    double roughness = 1;
    std::string stroke = "#000";
    double strokeWidth = 1;
    double curveFit = 0.95;
    double curveSteps = 9;
    std::string fillStyle = "hachure";
    double fillLineWidth = -1;
    double hachureAngle = -41;
    double hachureGap = -1;
    double dashLength = -1;
    double dashGap = -1;
    double zigzagStep = -1;
    std::int64_t seed = 0;
    bool singleStroke = false;
    bool singleStrokeFill = false;
    bool keepVertices = false;
    double solidFillRoughnessGain = 0.8;
    std::optional<std::string> fill;
    std::optional<std::vector<double>> dashPattern;
    // Shared by every copie taken once it exists.
    std::shared_ptr<RoughRandom> random;

    [[nodiscard]] bool aFill() const { return fill && !fill->empty(); }
    [[nodiscard]] RoughOptions copie() const;
    // hachureGap, or strokeWidth × 4 when negative.
    [[nodiscard]] double ecartEffectif() const
    {
        return hachureGap < 0 ? strokeWidth * 4 : hachureGap;
    }
};

enum class OpKind : std::uint8_t { move, bcurveTo, lineTo };

struct Op {
    OpKind kind = OpKind::move;
    std::array<double, 6> data{};
    [[nodiscard]] int taille() const { return kind == OpKind::bcurveTo ? 6 : 2; }
    [[nodiscard]] const char *nom() const;
    [[nodiscard]] std::string texte() const;
};

enum class OpSetKind : std::uint8_t { path, fillPath, fillSketch };

struct OpSet {
    OpSetKind kind = OpSetKind::path;
    std::vector<Op> ops;
    // Whatever a painter derives from these ops (its path), kept as long as the set lives.
    mutable std::shared_ptr<void> cache;
    [[nodiscard]] const char *nom() const;
};

struct Drawable {
    std::string shape;
    std::vector<OpSet> sets;
    RoughOptions options;
};

inline Op opMove(double x, double y) { return Op{OpKind::move, {x, y, 0, 0, 0, 0}}; }
inline Op opLine(double x, double y) { return Op{OpKind::lineTo, {x, y, 0, 0, 0, 0}}; }
inline Op opCurve(double a, double b, double c, double d, double e, double f)
{
    return Op{OpKind::bcurveTo, {a, b, c, d, e, f}};
}

}  // namespace brivo::draw
