#include "app/demarrage/splash_mark.h"

#include "design/components/brivo_orb.h"

#include <QPainter>
#include <QRadialGradient>

#include <algorithm>

namespace brivo {

void SplashMark::peindre(QPainter &p, QPointF centre, double echelle, double opacite) const
{
    p.save();
    p.translate(centre);
    p.scale(echelle, echelle);
    p.setRenderHint(QPainter::Antialiasing);

    // Halo: one radial gradient filling a square that grows with the level.
    const double h = std::clamp(halo, 0.0, 1.0);
    const double cote = coteHalo(halo);
    if (h > 0.0) {
        p.setOpacity(opacite * h);
        QRadialGradient g(QPointF(0, 0), cote * 0.7071);
        g.setColorAt(0.0, QColor::fromRgba(0x297882DC));
        g.setColorAt(0.46, QColor::fromRgba(0x1AC882C8));
        g.setColorAt(0.7, QColor(0, 0, 0, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawRect(QRectF(-cote / 2, -cote / 2, cote, cote));
    }

    // The orb, always in its dark-background style.
    p.setOpacity(opacite);
    BrivoOrbPainter orbe;
    orbe.t = phase;
    orbe.strongGlow = false;
    orbe.dark = true;
    orbe.offset = QPointF(-0.105, -0.12);
    orbe.paint(p, QRectF(-kOrbe / 2, -kOrbe / 2, kOrbe, kOrbe));
    p.restore();
}

}  // namespace brivo
