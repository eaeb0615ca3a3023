#include "features/home/visite_guidee.h"

#include "core/erreurs/launch.h"
#include "core/services/clock.h"
#include "core/visites/brivo_astuces.h"
#include "design/components/brivo_button.h"
#include "design/components/brivo_icon.h"
#include "design/components/brivo_text_label.h"
#include "design/kit/brivo_visite.h"
#include "design/theme/brivo_theme.h"
#include "design/theme/brivo_type.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace brivo::home {

QPointF placementBulle(const QRectF &rect, const QSizeF &fenetre, const QMargins &insets,
                       const QSizeF &bulle, double ecart)
{
    double y = rect.bottom() + ecart;
    if (y + bulle.height() > fenetre.height() - insets.bottom() - 12)
        y = std::max(insets.top() + 12.0, rect.top() - ecart - bulle.height());
    const double x = std::clamp(rect.center().x() - bulle.width() / 2, 16.0,
                                std::max(16.0, fenetre.width() - bulle.width() - 16));
    return {x, y};
}

TourVisite::TourVisite(QWidget *fenetre, std::vector<EtapeVisite> etapes, std::function<void()> fin)
    : QWidget(fenetre), etapes_(std::move(etapes)), fin_(std::move(fin))
{
    setObjectName(QStringLiteral("visite-guidee"));
    setAccessibleName(QStringLiteral("visite-guidee"));
    setFocusPolicy(Qt::StrongFocus);
    setGeometry(fenetre->rect());
    fenetre->installEventFilter(this);
    show();
    raise();
    setFocus();
    poser();
}

bool TourVisite::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parent() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        poser();
    }
    return false;
}

void TourVisite::poser()
{
    while (index_ < int(etapes_.size())) {
        const auto zone = AncreVisite::zone(etapes_[std::size_t(index_)].ancre);
        if (zone) {
            anneau_ = QRectF(mapFromGlobal(zone->topLeft()), zone->size());
            construireBulle();
            update();
            return;
        }
        ++index_;  // a step whose anchor is gone is skipped
    }
    terminer();
}

void TourVisite::construireBulle()
{
    delete bulle_;
    const EtapeVisite &e = etapes_[std::size_t(index_)];
    const BrivoTokens t = BrivoTokens::of(this);
    const int n = int(etapes_.size());
    const bool derniere = index_ == n - 1;
    bulle_ = new QWidget(this);
    bulle_->setObjectName(QStringLiteral("bulle-visite"));
    bulle_->setAccessibleName(
        QStringLiteral("Visite guidée, étape %1 sur %2").arg(index_ + 1).arg(n));
    auto *col = new QVBoxLayout(bulle_);
    col->setContentsMargins(18, 16, 18, 14);
    col->setSpacing(8);
    col->addWidget(new BrivoTextLabel(e.titre, BrivoType(t).body(t.text, 1.0, 700), 2));
    col->addWidget(new BrivoTextLabel(e.texte, BrivoType(t).body(t.text2, 0.92, 400, 1.4), 5));
    auto *row = new QHBoxLayout;
    auto *compteur = new BrivoTextLabel(QStringLiteral("%1 / %2").arg(index_ + 1).arg(n),
                                        BrivoType(t).body(t.text3, 0.8));
    row->addWidget(compteur);
    row->addStretch(1);
    if (!derniere)
        row->addWidget(new BrivoButton(
            {QStringLiteral("Passer"), BrivoButtonVariant::Ghost, BrivoButtonSize::Sm},
            [this]() { terminer(); }));
    row->addWidget(
        new BrivoButton({derniere ? QStringLiteral("Terminer") : QStringLiteral("Suivant"),
                         BrivoButtonVariant::Primary, BrivoButtonSize::Sm},
                        [this]() { suivant(); }));
    col->addLayout(row);
    const int largeur = int(std::min(320.0, width() - 32.0));
    bulle_->setFixedWidth(largeur);
    bulle_->adjustSize();
    const QPointF pos = placementBulle(anneau_, size(), {}, bulle_->size(), 14);
    bulle_->move(pos.toPoint());
    bulle_->show();
}

void TourVisite::suivant()
{
    if (fini_)
        return;
    if (index_ + 1 < int(etapes_.size())) {
        ++index_;
        anneau_ = {};
        poser();
    } else {
        terminer();
    }
}

void TourVisite::terminer()
{
    if (fini_)
        return;
    fini_ = true;
    if (fin_)
        fin_();
}

void TourVisite::paintEvent(QPaintEvent *)
{
    if (anneau_.isNull())
        return;
    const BrivoTokens t = BrivoTokens::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = anneau_.adjusted(-6, -6, 6, 6);
    p.setPen(QPen(t.brand.withAlpha(0.25).qcolor(), 6));
    p.drawRoundedRect(r, 14, 14);
    p.setPen(QPen(t.brand.qcolor(), 2));
    p.drawRoundedRect(r, 14, 14);
    if (bulle_) {
        const QRectF b = QRectF(bulle_->geometry());
        QPainterPath forme;
        forme.addRoundedRect(b, 18, 18);
        p.fillPath(forme.translated(0, 3), QColor(0, 0, 0, t.dark() ? 90 : 28));
        p.fillPath(forme, t.surface.qcolor());
        p.setPen(QPen(t.line.qcolor(), 1));
        p.drawPath(forme);
    }
}

void TourVisite::mouseReleaseEvent(QMouseEvent *) { suivant(); }

void TourVisite::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape)
        terminer();
    else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        suivant();
    else
        QWidget::keyPressEvent(event);
}

LanceurVisite::LanceurVisite(QWidget *ecran, QString cle)
    : QObject(ecran), ecran_(ecran), cle_(std::move(cle))
{
    if (VisitesGuidees::actives())
        programmer(kPremierEssaiMs);
}

LanceurVisite::~LanceurVisite()
{
    if (minuterie_ && horloge_ == &Clock::instance())
        horloge_->cancel(minuterie_);
    retirer(false);
}

void LanceurVisite::programmer(std::int64_t ms)
{
    if (minuterie_ && horloge_ == &Clock::instance())
        horloge_->cancel(minuterie_);
    horloge_ = &Clock::instance();
    QPointer<LanceurVisite> garde(this);
    minuterie_ = horloge_->schedule(ms, [garde]() {
        if (!garde)
            return;
        garde->minuterie_ = 0;
        launch(garde, garde->essayer());
    });
}

QCoro::Task<void> LanceurVisite::essayer()
{
    QPointer<LanceurVisite> garde(this);
    if (!ecran_ || joue_)
        co_return;
    VisitesGuidees &v = VisitesGuidees::instance();
    if (!v.revoirDemande())
        co_return;
    const std::map<QString, VisiteDef> catalogue = co_await v.catalogue();
    if (!garde || !ecran_)
        co_return;
    const auto def = catalogue.find(cle_);
    if (def == catalogue.end() || v.dejaVue(cle_))
        co_return;
    std::vector<EtapeVisite> jouables;
    if (ecran_->isVisible())
        for (const EtapeVisite &e : def->second.etapes)
            if (AncreVisite::zone(e.ancre))
                jouables.push_back(e);
    if (jouables.empty() || v.enCours) {
        if (++echecs_ < kEssaisMax)
            programmer(kEssaiSuivantMs);
        co_return;
    }
    QWidget *fenetre = ecran_->window();
    v.enCours = true;
    tour_ = new TourVisite(fenetre, std::move(jouables), [garde]() {
        if (garde) {
            VisitesGuidees::instance().marquerVue(garde->cle_);
            garde->retirer(true);
        }
    });
}

void LanceurVisite::retirer(bool vue)
{
    Q_UNUSED(vue);
    if (tour_) {
        joue_ = true;
        tour_->hide();
        tour_->deleteLater();
        tour_ = nullptr;
        VisitesGuidees::instance().enCours = false;
    }
}

BrivoAstuce::BrivoAstuce(QString titre, QString texte, std::function<void()> fermer, bool flottante,
                         QWidget *parent)
    : QWidget(parent), flottante_(flottante)
{
    setObjectName(QStringLiteral("astuce"));
    setAccessibleName(QStringLiteral("Astuce"));
    const BrivoTokens t = BrivoTokens::of(this);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 14, 10, 14);
    row->setSpacing(12);
    auto *glyphe = new BrivoTextLabel(QStringLiteral("💡"), BrivoType(t).body(t.brandText, 1.3));
    row->addWidget(glyphe, 0, Qt::AlignTop);
    auto *col = new QVBoxLayout;
    col->setSpacing(2);
    col->addWidget(new BrivoTextLabel(titre, BrivoTexte(t).headline(), 2));
    col->addWidget(new BrivoTextLabel(texte, BrivoTexte(t).subheadline().withColor(t.text2), 4));
    row->addLayout(col, 1);
    auto *croix =
        new BrivoButton({QString(), BrivoButtonVariant::Ghost, BrivoButtonSize::Sm, QString(),
                         BrivoSymbole::Croix, false, false, QStringLiteral("Fermer l’astuce")},
                        std::move(fermer));
    croix->setObjectName(QStringLiteral("fermer-astuce"));
    row->addWidget(croix, 0, Qt::AlignTop);
}

void BrivoAstuce::paintEvent(QPaintEvent *)
{
    const BrivoTokens t = BrivoTokens::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath forme;
    forme.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), flottante_ ? 14 : 18,
                         flottante_ ? 14 : 18);
    p.fillPath(forme, flottante_ ? t.surface.qcolor() : t.brandWash.qcolor());
    if (flottante_) {
        p.setPen(QPen(t.line.qcolor(), 1));
        p.drawPath(forme);
    }
}

BrivoAstuceEnLigne::BrivoAstuceEnLigne(QString id, QString titre, QString texte,
                                       std::function<bool()> condition, QString ecran,
                                       QWidget *parent)
    : QWidget(parent), id_(std::move(id))
{
    setObjectName(QStringLiteral("astuce-en-ligne"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(16, 0, 16, 12);
    carte_ = new BrivoAstuce(
        std::move(titre), std::move(texte), [this]() { _fermer(); }, false);
    carte_->setVisible(false);
    col->addWidget(carte_);
    setMaximumHeight(0);
    QPointer<BrivoAstuceEnLigne> garde(this);
    QTimer::singleShot(0, this, [garde, condition, ecran]() {
        if (!garde || !BrivoAstuces::peutMontrer(ecran, garde->id_, condition))
            return;
        BrivoAstuces::_noterMontree(ecran);
        garde->setMaximumHeight(QWIDGETSIZE_MAX);
        garde->carte_->setVisible(true);
    });
}

void BrivoAstuceEnLigne::_fermer()
{
    BrivoAstuces::marquerVue(id_);
    carte_->setVisible(false);
    setMaximumHeight(0);
}

}  // namespace brivo::home
