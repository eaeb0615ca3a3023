#include "app/racine/transition_theme.h"

#include "design/kit/brivo_interpolation.h"
#include "design/kit/brivo_motion.h"

#include <QPainter>

namespace brivo {

void TransitionTheme::appliquer(QWidget *fenetre, const std::function<void()> &changer)
{
    const int duree = BrivoMotion::of(kDureeMs);
    if (!fenetre || !fenetre->isVisible() || duree == 0) {
        changer();
        return;
    }
    // A change during a running fade starts from what is on screen now.
    for (TransitionTheme *t : fenetre->findChildren<TransitionTheme *>(Qt::FindDirectChildrenOnly))
        delete t;
    QPixmap avant = fenetre->grab();
    changer();
    auto *t = new TransitionTheme(fenetre, std::move(avant));
    t->progression_->start(duree, QEasingCurve(QEasingCurve::InOutQuad));
}

TransitionTheme::TransitionTheme(QWidget *fenetre, QPixmap avant)
    : QWidget(fenetre), avant_(std::move(avant))
{
    setObjectName(QStringLiteral("transition-theme"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(fenetre->rect());
    progression_ = new BrivoInterpolation(
        [this]() {
            update();
            if (!progression_->isRunning())
                deleteLater();
        },
        this);
    raise();
    show();
}

double TransitionTheme::opacite() const { return 1.0 - progression_->value(); }

void TransitionTheme::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setOpacity(opacite());
    p.drawPixmap(rect(), avant_);
}

}  // namespace brivo
