#include "shared/placement/outils_placement.h"

#include "core/placement/placement_fin.h"
#include "design/kit/brivo_haptique.h"
#include "design/theme/brivo_theme.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace brivo {

OutilPlacementBouton::OutilPlacementBouton(Glyphe glyphe, QWidget *parent)
    : QAbstractButton(parent), glyphe_(glyphe)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

void OutilPlacementBouton::setGlyphe(Glyphe glyphe)
{
    glyphe_ = glyphe;
    update();
}

QSize OutilPlacementBouton::sizeHint() const
{
    if (text().isEmpty())
        return {44, 44};
    return {std::max(44, 40 + QFontMetrics(font()).horizontalAdvance(text())), 44};
}

void OutilPlacementBouton::paintEvent(QPaintEvent *)
{
    const BrivoTokens t = BrivoTokens::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor encre = isChecked() ? QColor(t.brandText) : QColor(t.text2);
    if (isChecked() || isDown() || underMouse())
        p.fillPath(
            [this]() {
                QPainterPath r;
                r.addRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), BrivoTokens::rXs(),
                                 BrivoTokens::rXs());
                return r;
            }(),
            QColor(isChecked() ? t.brandWash : t.fill));
    const QRectF g(10, (height() - 20) / 2.0, 20, 20);
    p.setPen(QPen(encre, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QPointF c = g.center();
    const auto fleche = [&p, c](QPointF dir) {
        const QPointF bout = c + dir * 7;
        p.drawLine(c - dir * 7, bout);
        const QPointF perp(-dir.y(), dir.x());
        p.drawLine(bout, bout - dir * 5 + perp * 5);
        p.drawLine(bout, bout - dir * 5 - perp * 5);
    };
    switch (glyphe_) {
    case Glyphe::Gauche: fleche({-1, 0}); break;
    case Glyphe::Haut: fleche({0, -1}); break;
    case Glyphe::Bas: fleche({0, 1}); break;
    case Glyphe::Droite: fleche({1, 0}); break;
    case Glyphe::Loupe:
        p.drawEllipse(QRectF(g.left() + 1, g.top() + 1, 12, 12));
        p.drawLine(QPointF(g.left() + 11.5, g.top() + 11.5), g.bottomRight() - QPointF(2, 2));
        p.drawLine(QPointF(g.left() + 7, g.top() + 4.5), QPointF(g.left() + 7, g.top() + 9.5));
        p.drawLine(QPointF(g.left() + 4.5, g.top() + 7), QPointF(g.left() + 9.5, g.top() + 7));
        break;
    case Glyphe::PleinEcran:
        for (const QPointF &coin : {g.topLeft(), g.topRight(), g.bottomLeft(), g.bottomRight()}) {
            const double sx = coin.x() < c.x() ? 1 : -1, sy = coin.y() < c.y() ? 1 : -1;
            const QPointF o = coin + QPointF(2 * sx, 2 * sy);
            p.drawLine(o, o + QPointF(5 * sx, 0));
            p.drawLine(o, o + QPointF(0, 5 * sy));
        }
        break;
    case Glyphe::Grille:
        for (int i = 0; i <= 4; ++i) {
            const double d = g.left() + 2 + i * 4;
            p.drawLine(QPointF(d, g.top() + 2), QPointF(d, g.bottom() - 2));
            p.drawLine(QPointF(g.left() + 2, g.top() + 2 + i * 4),
                       QPointF(g.right() - 2, g.top() + 2 + i * 4));
        }
        break;
    }
    if (!text().isEmpty()) {
        p.setPen(QColor(t.text));
        p.drawText(QRectF(34, 0, width() - 38, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    }
    if (hasFocus()) {
        p.setPen(QPen(QColor(t.brandLine), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), BrivoTokens::rXs(),
                          BrivoTokens::rXs());
    }
}

PlacementFinBarre::PlacementFinBarre(Deplacer deplacer, double pasMm, QWidget *parent)
    : QWidget(parent)
{
    using G = OutilPlacementBouton::Glyphe;
    const std::array<G, 4> glyphes{G::Gauche, G::Haut, G::Bas, G::Droite};
    auto *ligne = new QHBoxLayout(this);
    ligne->setContentsMargins(0, 0, 0, 0);
    ligne->setSpacing(0);
    for (std::size_t i = 0; i < boutons_.size(); ++i) {
        const DirectionPlacement direction = directionsPlacement()[i];
        auto *b = new OutilPlacementBouton(glyphes[i], this);
        const QString infobulle = infobulleDeplacement(pasMm, direction);
        b->setToolTip(infobulle);
        b->setAccessibleName(infobulle);
        connect(b, &QAbstractButton::clicked, this, [deplacer, direction]() {
            BrivoHaptique::selection();
            if (deplacer)
                deplacer(direction.dx, direction.dy);
        });
        ligne->addWidget(b);
        boutons_[i] = b;
    }
}

ZoomBouton::ZoomBouton(double facteur, std::function<void(double)> changer, QWidget *parent)
    : QWidget(parent),
      bouton_(new OutilPlacementBouton(OutilPlacementBouton::Glyphe::PleinEcran, this)),
      changer_(std::move(changer))
{
    auto *ligne = new QHBoxLayout(this);
    ligne->setContentsMargins(0, 0, 0, 0);
    ligne->addWidget(bouton_);
    connect(bouton_, &QAbstractButton::clicked, this, [this]() {
        if (changer_)
            changer_(zoomSuivant(facteur_));
    });
    setFacteur(facteur);
}

void ZoomBouton::setFacteur(double facteur)
{
    facteur_ = facteur;
    bouton_->setText(texteZoom(facteur));
    bouton_->setGlyphe(facteur > 1 ? OutilPlacementBouton::Glyphe::Loupe
                                   : OutilPlacementBouton::Glyphe::PleinEcran);
    bouton_->setAccessibleName(libelleAccessibleZoom(facteur));
    bouton_->setAccessibleDescription(indiceAccessibleZoom(facteur));
    bouton_->updateGeometry();
}

AimantBouton::AimantBouton(bool actif, QString grille, std::function<void(bool)> changer,
                           QWidget *parent)
    : QWidget(parent),
      bouton_(new OutilPlacementBouton(OutilPlacementBouton::Glyphe::Grille, this)),
      grille_(std::move(grille)),
      changer_(std::move(changer))
{
    auto *ligne = new QHBoxLayout(this);
    ligne->setContentsMargins(0, 0, 0, 0);
    ligne->addWidget(bouton_);
    bouton_->setCheckable(true);
    // The editor owns the value: a press asks for the opposite and waits for setActif.
    connect(bouton_, &QAbstractButton::clicked, this, [this]() {
        const bool voulu = bouton_->isChecked();  // already toggled by the click
        bouton_->setChecked(!voulu);
        BrivoHaptique::selection();
        if (changer_)
            changer_(voulu);
    });
    setActif(actif);
}

void AimantBouton::setActif(bool actif)
{
    bouton_->setChecked(actif);
    const QString infobulle = infobulleAimant(actif, grille_);
    bouton_->setToolTip(infobulle);
    bouton_->setAccessibleName(infobulle);
}

}  // namespace brivo
