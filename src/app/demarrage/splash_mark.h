#pragma once

#include <QPointF>

class QPainter;

namespace brivo {

// The animated brand mark of the splash: the assistant orb on a soft coloured halo, in a
// 220-point square. Stateless: drawn anew on every frame with a phase and a halo level.
struct SplashMark {
    static constexpr double kCote = 220.0;
    static constexpr double kOrbe = 156.0;

    double phase = 10.2;  // the orb's time, in seconds
    double halo = 1.0;    // 0 invisible .. 1 full

    // The side of the halo's square: 202.4 at level 0, 220 at level 1.
    [[nodiscard]] static double coteHalo(double halo) { return (0.92 + 0.08 * halo) * kCote; }
    // Draws the mark centred on centre, scaled about it.
    void peindre(QPainter &p, QPointF centre, double echelle = 1.0, double opacite = 1.0) const;
};

}  // namespace brivo
