#include "features/onboarding/rangee_onboarding.h"

#include "design/components/brivo_icon.h"
#include "design/components/brivo_text_label.h"
#include "design/theme/brivo_theme.h"
#include "design/theme/brivo_type.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace brivo::onboarding {

RangeeEtape::RangeeEtape(Marque marque, QString rang, const QString &titre,
                         const QString &sousTitre, bool chevron, std::function<void()> ouvrir,
                         QWidget *tete, QWidget *parent)
    : QWidget(parent),
      marque_(marque),
      rang_(std::move(rang)),
      chevron_(chevron),
      ouvrir_(std::move(ouvrir))
{
    const BrivoTokens t = BrivoTokens::of(this);
    const BrivoType type(t);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(titre);
    auto *h = new QHBoxLayout(this);
    h->setContentsMargins(tete ? 12 : 56, 10, 36, 10);
    h->setSpacing(12);
    if (tete)
        h->addWidget(tete, 0, Qt::AlignVCenter);
    auto *col = new QVBoxLayout;
    col->setSpacing(2);
    col->addWidget(new BrivoTextLabel(titre, type.body(t.text, 1.0, 600), 2));
    if (!sousTitre.isEmpty())
        col->addWidget(new BrivoTextLabel(sousTitre, type.body(t.text2, 0.86), 1));
    h->addLayout(col, 1);
}

void RangeeEtape::paintEvent(QPaintEvent *)
{
    const BrivoTokens t = BrivoTokens::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (marque_ != Marque::widget) {
        const QRectF disque(12, (height() - 32) / 2.0, 32, 32);
        QColor fond = t.fill;
        QColor encre = t.text2;
        if (marque_ == Marque::faite) {
            fond = t.success;
            encre = t.onSuccess;
        } else if (marque_ == Marque::courante) {
            fond = t.brand;
            encre = t.onBrand;
        }
        p.setPen(Qt::NoPen);
        p.setBrush(fond);
        p.drawEllipse(disque);
        if (marque_ == Marque::faite) {
            BrivoIcon::paintSymbol(p, disque.adjusted(7, 7, -7, -7), BrivoSymbole::Check,
                                   BrivoColor::from(encre));
        } else {
            p.setFont(BrivoType(t).body(t.text, 0.9, 700).font());
            p.setPen(encre);
            p.drawText(disque, Qt::AlignCenter, rang_);
        }
    }
    if (chevron_) {
        p.setPen(QPen(QColor(t.text3), 1.6));
        const double x = width() - 20, y = height() / 2.0;
        p.drawPolyline(
            QPolygonF({QPointF(x - 3, y - 5), QPointF(x + 2, y), QPointF(x - 3, y + 5)}));
    }
    const double gauche = marque_ == Marque::widget ? 12 : 56;
    p.fillRect(QRectF(gauche, height() - t.hairline(), width() - gauche, t.hairline()),
               QColor(t.line));
}

void RangeeEtape::mouseReleaseEvent(QMouseEvent *)
{
    if (ouvrir_)
        ouvrir_();
}

void RangeeEtape::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Space) && ouvrir_)
        ouvrir_();
    else
        QWidget::keyPressEvent(event);
}

}  // namespace brivo::onboarding
