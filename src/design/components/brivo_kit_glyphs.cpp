#include "design/components/brivo_kit_glyphs.h"

#include "design/components/brivo_icon.h"

#include <QPainter>

#include <cmath>

namespace brivo::glyphe {

QString loupe()
{
    return QStringLiteral(
        "M10.5 3a7.5 7.5 0 1 0 0 15a7.5 7.5 0 1 0 0 -15zM10.5 5.2a5.3 5.3 0 1 1 0 10.6a5.3 5.3 0 1 "
        "1 "
        "0 -10.6zM15.6 17.2L17.2 15.6L21.7 20.1L20.1 21.7z");
}

QString effacer()
{
    return QStringLiteral(
        "M12 2a10 10 0 1 0 0 20a10 10 0 1 0 0 -20zM8.2 7L12 10.8L15.8 7L17 8.2L13.2 12L17 "
        "15.8L15.8 "
        "17L12 13.2L8.2 17L7 15.8L10.8 12L7 8.2z");
}

QString chevronDroite()
{
    return QStringLiteral("M8.6 4.4L10.2 2.8L19.4 12L10.2 21.2L8.6 19.6L16.2 12z");
}

QString chevronBas()
{
    return QStringLiteral("M4.4 8.6L2.8 10.2L12 19.4L21.2 10.2L19.6 8.6L12 16.2z");
}

QString chevronGauche()
{
    return QStringLiteral("M15.4 4.4L13.8 2.8L4.6 12L13.8 21.2L15.4 19.6L7.8 12z");
}

QString ellipse()
{
    return QStringLiteral(
        "M3.5 12a2 2 0 1 0 4 0a2 2 0 1 0 -4 0zM10 12a2 2 0 1 0 4 0a2 2 0 1 0 -4 0zM16.5 12a2 2 0 1 "
        "0 4 "
        "0a2 2 0 1 0 -4 0z");
}

QString aide()
{
    return QStringLiteral(
        "M12 2a10 10 0 1 0 0 20a10 10 0 1 0 0 -20zM12 3.8a8.2 8.2 0 1 1 0 16.4a8.2 8.2 0 1 1 0 "
        "-16.4zM12 6.2c-2.1 0 -3.6 1.3 -3.7 3.2h1.9c0.1 -0.9 0.8 -1.5 1.8 -1.5c1 0 1.7 0.6 1.7 "
        "1.4c0 "
        "0.7 -0.3 1.1 -1.2 1.7c-1 0.6 -1.5 1.3 -1.4 2.5v0.5h1.8v-0.4c0 -0.8 0.3 -1.1 1.2 -1.7c1 "
        "-0.6 "
        "1.6 -1.4 1.6 -2.6c0 -1.8 -1.5 -3.1 -3.7 -3.1zM10.8 16.6a1.2 1.2 0 1 0 2.4 0a1.2 1.2 0 1 0 "
        "-2.4 "
        "0z");
}

QString barreLaterale()
{
    return QStringLiteral(
        "M5 4h14a3 3 0 0 1 3 3v10a3 3 0 0 1 -3 3h-14a3 3 0 0 1 -3 -3v-10a3 3 0 0 1 3 -3zM5 5.8a1.2 "
        "1.2 "
        "0 0 0 -1.2 1.2v10a1.2 1.2 0 0 0 1.2 1.2h3.2v-12.4zM10 5.8v12.4h9a1.2 1.2 0 0 0 1.2 "
        "-1.2v-10a1.2 "
        "1.2 0 0 0 -1.2 -1.2z");
}

QString nuageBarre()
{
    return QStringLiteral(
        "M7 19h10.5a4.5 4.5 0 0 0 0.9 -8.9a6 6 0 0 0 -11.3 -1.2a5 5 0 0 0 -0.1 10.1zM7 17.2a3.2 "
        "3.2 0 "
        "0 1 -0.1 -6.4l0.7 0l0.3 -0.7a4.2 4.2 0 0 1 8.1 1l0.1 0.8l0.8 0.1a2.7 2.7 0 0 1 -0.4 "
        "5.2zM3.3 "
        "4.6L4.6 3.3L20.7 19.4L19.4 20.7z");
}

QString coche() { return QStringLiteral("M3.5 12.5L5 11L9.5 15.5L19 6L20.5 7.5L9.5 18.5z"); }

QString plus() { return QStringLiteral("M11 4h2v7h7v2h-7v7h-2v-7h-7v-2h7z"); }

void dessiner(QPainter &p, const QRectF &rect, const QString &path, const BrivoColor &color)
{
    const double side = std::min(rect.width(), rect.height());
    if (side <= 0)
        return;
    const double dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    const int px = std::max(1, static_cast<int>(std::lround(side * dpr)));
    QImage img = BrivoIcon::render(path, px, color);
    img.setDevicePixelRatio(dpr);
    const QRectF target(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
    p.drawImage(target, img);
}

}  // namespace brivo::glyphe
