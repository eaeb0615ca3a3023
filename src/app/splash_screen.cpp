#include "app/splash_screen.h"

#include <QPainter>
#include <QRadialGradient>

namespace brivo {

namespace {
constexpr qreal kMarkSide = 220;
constexpr qreal kOrbSide = 156;
}  // namespace

SplashScreen::SplashScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("splash"));
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void SplashScreen::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c = rect().center();

    // Halo: a soft radial glow filling the 220-point mark.
    QRadialGradient halo(c, kMarkSide * 0.7071);
    halo.setColorAt(0.0, QColor::fromRgba(0x297882DC));
    halo.setColorAt(0.46, QColor::fromRgba(0x1AC882C8));
    halo.setColorAt(0.7, Qt::transparent);
    p.setPen(Qt::NoPen);
    p.setBrush(halo);
    p.drawRect(QRectF(c.x() - kMarkSide / 2, c.y() - kMarkSide / 2, kMarkSide, kMarkSide));

    // Orb, lit from the upper left.
    const QRectF orb(c.x() - kOrbSide / 2, c.y() - kOrbSide / 2, kOrbSide, kOrbSide);
    QRadialGradient body(orb.center() + QPointF(-0.105 * kOrbSide, -0.12 * kOrbSide),
                         kOrbSide * 0.75);
    body.setColorAt(0.0, QColor::fromRgba(0xFFA9DCFF));
    body.setColorAt(0.45, QColor::fromRgba(0xFFCBB9FF));
    body.setColorAt(1.0, QColor::fromRgba(0xFF8F7BF0));
    p.setBrush(body);
    p.drawEllipse(orb);
}

}  // namespace brivo
