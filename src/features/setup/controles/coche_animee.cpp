#include "features/setup/controles/coche_animee.h"

#include "design/kit/brivo_motion.h"
#include "design/theme/brivo_color.h"
#include "design/theme/brivo_theme.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace brivo::setup {

CocheAnimee::CocheAnimee(int taille, QWidget *parent) : QWidget(parent), taille_(taille)
{
    setFixedSize(taille, taille);
    setAttribute(Qt::WA_TranslucentBackground);
    animation_.setStartValue(0.0);
    animation_.setEndValue(1.0);
    animation_.setDuration(kDureeMs);
    connect(&animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        const double t = v.toDouble();
        if (t != t_) {
            t_ = t;
            update();
        }
    });
    connect(&BrivoTheme::instance(), &BrivoTheme::changed, this, [this] { update(); });
}

double CocheAnimee::echelle(double t)
{
    return QEasingCurve(QEasingCurve::OutElastic).valueForProgress(std::clamp(t, 0.0, 1.0));
}

double CocheAnimee::trace(double t)
{
    const double local = std::clamp((t - 0.25) / 0.75, 0.0, 1.0);
    return QEasingCurve(QEasingCurve::OutCubic).valueForProgress(local);
}

QPolygonF CocheAnimee::chemin(const QSizeF &s)
{
    return QPolygonF({QPointF(0.26 * s.width(), 0.52 * s.height()),
                      QPointF(0.44 * s.width(), 0.68 * s.height()),
                      QPointF(0.74 * s.width(), 0.36 * s.height())});
}

void CocheAnimee::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (lancee_)
        return;
    lancee_ = true;
    if (BrivoMotion::reduced()) {
        t_ = 1.0;
        update();
        return;
    }
    animation_.start();
}

void CocheAnimee::paintEvent(QPaintEvent *)
{
    const BrivoTokens t = BrivoTokens::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect());
    const double s = echelle(t_);
    if (s > 0) {
        p.save();
        p.translate(box.center());
        p.scale(s, s);
        p.translate(-box.center());
        const BrivoColor fond = colorMix(t.success, t.surface, 12);
        const BrivoColor bord = colorMix(t.success, t.surface, 40);
        p.setPen(QPen(bord.qcolor(), 2));
        p.setBrush(fond.qcolor());
        p.drawEllipse(box.adjusted(1, 1, -1, -1));
        p.restore();
    }
    const double part = trace(t_);
    if (part <= 0)
        return;
    const QPolygonF pts = chemin(box.size());
    QPainterPath path;
    path.moveTo(pts[0]);
    path.lineTo(pts[1]);
    path.lineTo(pts[2]);
    const double longueur = path.length();
    QPainterPath partiel;
    partiel.moveTo(pts[0]);
    const double l1 = QLineF(pts[0], pts[1]).length();
    const double voulu = part * longueur;
    if (voulu <= l1) {
        partiel.lineTo(QLineF(pts[0], pts[1]).pointAt(voulu / l1));
    } else {
        partiel.lineTo(pts[1]);
        const QLineF second(pts[1], pts[2]);
        partiel.lineTo(second.pointAt(std::min(1.0, (voulu - l1) / second.length())));
    }
    QPen pen(t.success.qcolor(), 3.5);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawPath(partiel);
}

}  // namespace brivo::setup
