#include "app/demarrage/ouverture_splash.h"

#include "app/demarrage/splash_mark.h"

#include <QConicalGradient>
#include <QEasingCurve>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include <algorithm>
#include <cmath>

namespace brivo {

OuvertureSplash *OuvertureSplash::inserer(QWidget *racine, double secondes)
{
    auto *o = new OuvertureSplash(secondes, racine);
    o->setGeometry(racine->rect());
    racine->installEventFilter(o);
    o->raise();
    o->show();
    connect(o, &OuvertureSplash::fini, o, &QObject::deleteLater);
    return o;
}

bool OuvertureSplash::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parent() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    // Stay above what the root adds later (its overlay layer included).
    if (watched == parent() && event->type() == QEvent::ChildAdded)
        raise();
    return QWidget::eventFilter(watched, event);
}

OuvertureSplash::OuvertureSplash(double secondes, QWidget *parent)
    : QWidget(parent), secondes_(secondes), debutMs_(Clock::instance().elapsedMs())
{
    setObjectName(QStringLiteral("ouverture-splash"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    QPointer<OuvertureSplash> self(this);
    tick_.startPeriodic(16, [self]() {
        if (!self)
            return;
        self->update();
        if (self->valeur() >= 1.0) {
            self->tick_.stop();
            emit self->fini();
        }
    });
}

double OuvertureSplash::valeur() const
{
    return std::clamp(double(Clock::instance().elapsedMs() - debutMs_) / double(kDureeMs), 0.0,
                      1.0);
}

void OuvertureSplash::peindreVoile(QPainter &p, const QRectF &zone, double ouverture,
                                   const QColor &couleur)
{
    const QPointF c = zone.center();
    const double coin = std::hypot(zone.width() / 2, zone.height() / 2);
    const double r = (coin + 2) * ouverture;
    QPainterPath voile;
    voile.addRect(zone);
    QPainterPath disque;
    disque.addEllipse(c, r, r);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(voile.subtracted(disque), couleur);
    if (ouverture > 0.0 && ouverture < 1.0) {
        QConicalGradient anneau(c, 0);
        const QRgb couleurs[] = {0xA9DCFF, 0xCBB9FF, 0xFFC4E2, 0xB6FFD8, 0xA9DCFF};
        for (int i = 0; i < 5; ++i) {
            QColor k = QColor::fromRgb(couleurs[i]);
            k.setAlpha(0xCC);
            anneau.setColorAt(i / 4.0, k);
        }
        const double largeur = (1 - ouverture) * 18 + 3;
        // A few widening passes stand in for the ring's blur.
        for (int passe = 3; passe >= 0; --passe) {
            p.setOpacity((1 - ouverture) * (passe == 0 ? 1.0 : 0.18));
            p.setPen(QPen(QBrush(anneau), largeur + passe * 8.0));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(c, r, r);
        }
    }
    p.restore();
}

void OuvertureSplash::paintEvent(QPaintEvent *)
{
    const double v = valeur();
    const double o = QEasingCurve(QEasingCurve::InOutCubic)
                         .valueForProgress(std::clamp((v - 0.22) / 0.78, 0.0, 1.0));
    const double f =
        QEasingCurve(QEasingCurve::InCubic).valueForProgress(std::clamp(v / 0.7, 0.0, 1.0));
    QPainter p(this);
    peindreVoile(p, rect(), o, kFond);
    const double opacite = std::clamp(1 - f, 0.0, 1.0);
    if (opacite > 0.0)
        SplashMark{secondes_ + v, 1 - f}.peindre(p, QRectF(rect()).center(), 1 + 2.4 * f, opacite);
}

}  // namespace brivo
