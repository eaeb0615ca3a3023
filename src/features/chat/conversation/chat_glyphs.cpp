#include "features/chat/conversation/chat_glyphs.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace brivo::conversation {

namespace {

QPainterPath chemin(Glyphe g, bool &rempli)
{
    QPainterPath p;
    rempli = false;
    switch (g) {
    case Glyphe::repondre:
        p.moveTo(9, 5);
        p.lineTo(4, 10);
        p.lineTo(9, 15);
        p.moveTo(4, 10);
        p.cubicTo(14, 10, 20, 12, 20, 19);
        break;
    case Glyphe::transferer:
        p.moveTo(15, 5);
        p.lineTo(20, 10);
        p.lineTo(15, 15);
        p.moveTo(20, 10);
        p.cubicTo(10, 10, 4, 12, 4, 19);
        break;
    case Glyphe::copier:
        p.addRoundedRect(8, 8, 12, 12, 2, 2);
        p.moveTo(16, 8);
        p.lineTo(16, 5);
        p.quadTo(16, 4, 15, 4);
        p.lineTo(5, 4);
        p.quadTo(4, 4, 4, 5);
        p.lineTo(4, 15);
        p.quadTo(4, 16, 5, 16);
        p.lineTo(8, 16);
        break;
    case Glyphe::modifier:
        p.moveTo(4, 20);
        p.lineTo(5, 15);
        p.lineTo(16, 4);
        p.lineTo(20, 8);
        p.lineTo(9, 19);
        p.closeSubpath();
        p.moveTo(13, 7);
        p.lineTo(17, 11);
        break;
    case Glyphe::epingle:
        p.moveTo(9, 4);
        p.lineTo(15, 4);
        p.moveTo(10, 4);
        p.lineTo(10, 10);
        p.lineTo(7, 14);
        p.lineTo(17, 14);
        p.lineTo(14, 10);
        p.lineTo(14, 4);
        p.moveTo(12, 14);
        p.lineTo(12, 20);
        break;
    case Glyphe::etoile: {
        for (int i = 0; i < 10; ++i) {
            const double r = i % 2 ? 4 : 8.5;
            const double a = -M_PI / 2 + i * M_PI / 5;
            const QPointF pt(12 + r * std::cos(a), 12.5 + r * std::sin(a));
            i ? p.lineTo(pt) : p.moveTo(pt);
        }
        p.closeSubpath();
        break;
    }
    case Glyphe::corbeille:
        p.moveTo(4, 7);
        p.lineTo(20, 7);
        p.moveTo(9, 7);
        p.lineTo(9, 4);
        p.lineTo(15, 4);
        p.lineTo(15, 7);
        p.moveTo(6, 7);
        p.lineTo(7, 20);
        p.lineTo(17, 20);
        p.lineTo(18, 7);
        p.moveTo(10, 11);
        p.lineTo(10, 16);
        p.moveTo(14, 11);
        p.lineTo(14, 16);
        break;
    case Glyphe::info:
        p.addEllipse(QPointF(12, 12), 8.5, 8.5);
        p.moveTo(12, 11);
        p.lineTo(12, 16.5);
        p.moveTo(12, 7.6);
        p.lineTo(12, 8);
        break;
    case Glyphe::selection:
        p.addEllipse(QPointF(12, 12), 8.5, 8.5);
        p.moveTo(8, 12);
        p.lineTo(11, 15);
        p.lineTo(16, 9);
        break;
    case Glyphe::cadenas:
        p.addRoundedRect(5, 10.5, 14, 10, 2, 2);
        p.moveTo(8, 10.5);
        p.lineTo(8, 8);
        p.arcTo(8, 3.5, 8, 9, 180, -180);
        p.lineTo(16, 10.5);
        break;
    case Glyphe::lecture:
        p.moveTo(8, 5);
        p.lineTo(19, 12);
        p.lineTo(8, 19);
        p.closeSubpath();
        rempli = true;
        break;
    case Glyphe::pause:
        p.addRoundedRect(6.5, 5, 4, 14, 1, 1);
        p.addRoundedRect(13.5, 5, 4, 14, 1, 1);
        rempli = true;
        break;
    case Glyphe::fichier:
    case Glyphe::document:
        p.moveTo(14, 3.5);
        p.lineTo(6, 3.5);
        p.lineTo(6, 20.5);
        p.lineTo(18, 20.5);
        p.lineTo(18, 7.5);
        p.closeSubpath();
        p.moveTo(14, 3.5);
        p.lineTo(14, 7.5);
        p.lineTo(18, 7.5);
        if (g == Glyphe::document) {
            p.moveTo(9, 12);
            p.lineTo(15, 12);
            p.moveTo(9, 16);
            p.lineTo(15, 16);
        }
        break;
    case Glyphe::micro:
        p.addRoundedRect(9, 3.5, 6, 11, 3, 3);
        p.moveTo(6, 11);
        p.cubicTo(6, 19, 18, 19, 18, 11);
        p.moveTo(12, 17.5);
        p.lineTo(12, 21);
        break;
    case Glyphe::telephone:
        p.moveTo(6, 4);
        p.lineTo(9.5, 4);
        p.lineTo(11, 8.5);
        p.lineTo(8.8, 10);
        p.cubicTo(10, 12.5, 11.5, 14, 14, 15.2);
        p.lineTo(15.5, 13);
        p.lineTo(20, 14.5);
        p.lineTo(20, 18);
        p.cubicTo(20, 19.5, 18.5, 20.2, 17, 20);
        p.cubicTo(10, 19, 5, 14, 4, 7);
        p.cubicTo(3.8, 5.5, 4.5, 4, 6, 4);
        break;
    case Glyphe::camera:
        p.addRoundedRect(3.5, 7, 12, 10, 2, 2);
        p.moveTo(15.5, 10.5);
        p.lineTo(20.5, 7.5);
        p.lineTo(20.5, 16.5);
        p.lineTo(15.5, 13.5);
        break;
    case Glyphe::lieu:
        p.moveTo(12, 21);
        p.cubicTo(6, 14, 5, 12, 5, 9.5);
        p.arcTo(5, 2.5, 14, 14, 180, -180);
        p.cubicTo(19, 12, 18, 14, 12, 21);
        p.addEllipse(QPointF(12, 9.5), 2.5, 2.5);
        break;
    case Glyphe::basFleche:
        p.moveTo(12, 4);
        p.lineTo(12, 19);
        p.moveTo(6, 13);
        p.lineTo(12, 19);
        p.lineTo(18, 13);
        break;
    case Glyphe::envoyer:
        p.moveTo(12, 20);
        p.lineTo(12, 5);
        p.moveTo(6, 11);
        p.lineTo(12, 5);
        p.lineTo(18, 11);
        break;
    case Glyphe::sourire:
        p.addEllipse(QPointF(12, 12), 8.5, 8.5);
        p.moveTo(8.5, 14);
        p.cubicTo(10, 16.5, 14, 16.5, 15.5, 14);
        p.moveTo(9.5, 9.5);
        p.lineTo(9.5, 10);
        p.moveTo(14.5, 9.5);
        p.lineTo(14.5, 10);
        break;
    case Glyphe::loupe:
        p.addEllipse(QPointF(10.5, 10.5), 6, 6);
        p.moveTo(15, 15);
        p.lineTo(20, 20);
        break;
    case Glyphe::plus:
        p.moveTo(12, 5);
        p.lineTo(12, 19);
        p.moveTo(5, 12);
        p.lineTo(19, 12);
        break;
    case Glyphe::fermer:
        p.moveTo(6, 6);
        p.lineTo(18, 18);
        p.moveTo(18, 6);
        p.lineTo(6, 18);
        break;
    case Glyphe::retour:
    case Glyphe::gauche:
        p.moveTo(15, 5);
        p.lineTo(8, 12);
        p.lineTo(15, 19);
        break;
    case Glyphe::droite:
        p.moveTo(9, 5);
        p.lineTo(16, 12);
        p.lineTo(9, 19);
        break;
    case Glyphe::chrono:
        p.addEllipse(QPointF(12, 13), 7.5, 7.5);
        p.moveTo(12, 13);
        p.lineTo(12, 9);
        p.moveTo(10, 3.5);
        p.lineTo(14, 3.5);
        break;
    case Glyphe::sourdine:
        p.moveTo(4, 9.5);
        p.lineTo(7.5, 9.5);
        p.lineTo(12, 5.5);
        p.lineTo(12, 18.5);
        p.lineTo(7.5, 14.5);
        p.lineTo(4, 14.5);
        p.closeSubpath();
        p.moveTo(15.5, 9.5);
        p.lineTo(20.5, 14.5);
        p.moveTo(20.5, 9.5);
        p.lineTo(15.5, 14.5);
        break;
    case Glyphe::interdit:
        p.addEllipse(QPointF(12, 12), 8.5, 8.5);
        p.moveTo(6, 18);
        p.lineTo(18, 6);
        break;
    case Glyphe::exclamation:
        p.addEllipse(QPointF(12, 12), 8.5, 8.5);
        p.moveTo(12, 7.5);
        p.lineTo(12, 13);
        p.moveTo(12, 16);
        p.lineTo(12, 16.4);
        break;
    case Glyphe::etincelles:
        p.moveTo(10, 4);
        p.cubicTo(10.5, 9, 11, 9.5, 16, 10);
        p.cubicTo(11, 10.5, 10.5, 11, 10, 16);
        p.cubicTo(9.5, 11, 9, 10.5, 4, 10);
        p.cubicTo(9, 9.5, 9.5, 9, 10, 4);
        p.moveTo(17, 14);
        p.cubicTo(17.3, 16.5, 17.5, 16.7, 20, 17);
        p.cubicTo(17.5, 17.3, 17.3, 17.5, 17, 20);
        p.cubicTo(16.7, 17.5, 16.5, 17.3, 14, 17);
        p.cubicTo(16.5, 16.7, 16.7, 16.5, 17, 14);
        break;
    }
    return p;
}

}  // namespace

void dessinerGlyphe(QPainter &p, const QRectF &rect, Glyphe glyphe, const QColor &color,
                    double stroke)
{
    bool rempli = false;
    const QPainterPath path = chemin(glyphe, rempli);
    const double side = std::min(rect.width(), rect.height());
    const double s = side / 24.0;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(rect.center().x() - side / 2, rect.center().y() - side / 2);
    p.scale(s, s);
    if (rempli) {
        p.setPen(Qt::NoPen);
        p.setBrush(color);
    } else {
        QPen pen(color, stroke);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
    }
    p.drawPath(path);
    p.restore();
}

}  // namespace brivo::conversation
