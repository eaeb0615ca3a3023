// How the splash page looks in each state: plain background, first-launch logo scene, the
// chooser's entrance, and the offline block.
#include "app/demarrage/splash_mark.h"
#include "app/demarrage/splash_page.h"

#include "design/components/brivo_button.h"
#include "design/components/brivo_text_label.h"
#include "design/kit/brivo_motion.h"
#include "design/theme/brivo_app_theme.h"
#include "design/theme/brivo_theme.h"
#include "design/theme/brivo_type.h"

#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace brivo {

namespace {

const QColor kFondScene(0x0D, 0x10, 0x20);
const QColor kTexteScene(0xF2, 0xF3, 0xFA);
constexpr int kLargeurChoix = 520;

double easeOut(double t)
{
    return QEasingCurve(QEasingCurve::OutCubic).valueForProgress(std::clamp(t, 0.0, 1.0));
}

// Progress of an animation of durationMs started at debut, 1 when reduced motion zeroes it.
double progres(std::optional<std::int64_t> debut, std::int64_t dureeMs)
{
    if (!debut)
        return 0.0;
    const int d = BrivoMotion::of(int(dureeMs));
    if (d <= 0)
        return 1.0;
    return std::clamp(double(Clock::instance().elapsedMs() - *debut) / d, 0.0, 1.0);
}

}  // namespace

double SplashPage::halo() const { return 0.55 + 0.45 * easeOut(entree()); }

void SplashPage::tick()
{
    update();
    placer();
}

void SplashPage::construireBlocHorsLigne()
{
    auto *bloc = new QWidget(this);
    bloc->setObjectName(QStringLiteral("bloc-hors-ligne"));
    auto *col = new QVBoxLayout(bloc);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    const BrivoTokens t = BrivoTheme::instance().tokens();
    blocTitre_ = new BrivoTextLabel(QString(), BrivoType(t).body(t.text, 1.0, 600), 2, bloc);
    blocTitre_->setAlignment(Qt::AlignHCenter);
    blocTitre_->setObjectName(QStringLiteral("hors-ligne-titre"));
    blocTexte_ = new BrivoTextLabel(QString(), BrivoType(t).body(t.text2, 0.88), 3, bloc);
    blocTexte_->setAlignment(Qt::AlignHCenter);
    blocTexte_->setObjectName(QStringLiteral("hors-ligne-texte"));
    col->addWidget(blocTitre_);
    col->addSpacing(4);
    col->addWidget(blocTexte_);
    col->addSpacing(16);
    auto *reessayer = new BrivoButton(
        BrivoButton::State{.label = QStringLiteral("Réessayer"),
                           .variant = BrivoButtonVariant::Primary,
                           .size = BrivoButtonSize::Md},
        [this]() { this->reessayer(); }, bloc);
    reessayer->setObjectName(QStringLiteral("reessayer"));
    col->addWidget(reessayer, 0, Qt::AlignHCenter);
    col->addSpacing(8);
    auto *effacer = new BrivoButton(BrivoButton::State{.label = QStringLiteral("Tout effacer"),
                                                       .variant = BrivoButtonVariant::Ghost,
                                                       .size = BrivoButtonSize::Md},
                                    {}, bloc);
    QPointer<BrivoButton> ancre(effacer);
    effacer->setOnPressed([this, ancre]() { toutEffacer(ancre); });
    effacer->setObjectName(QStringLiteral("tout-effacer"));
    col->addWidget(effacer, 0, Qt::AlignHCenter);
    bloc->hide();
    bloc_ = bloc;
}

void SplashPage::construireChoix()
{
    if (!choix_) {
        if (choixVue_)
            choixVue_->deleteLater();
        return;
    }
    if (choixVue_)
        return;
    const BrivoTokens t = BrivoTheme::instance().tokens();
    auto *vue = new QWidget(this);
    vue->setObjectName(QStringLiteral("choix-lancement"));
    // The chooser stands on the scene's dark background whatever the appearance.
    BrivoTheme::setSubtreeTokens(vue, AppTheme::tokens(Brightness::Dark));
    auto *col = new QVBoxLayout(vue);
    col->setContentsMargins(0, 104, 0, 24);
    col->setSpacing(10);
    auto *titre =
        new BrivoTextLabel(QStringLiteral("Quel espace ouvrir ?"),
                           BrivoType(t).display(1.3, BrivoColor::from(kTexteScene), 700), 1, vue);
    titre->setAlignment(Qt::AlignHCenter);
    col->addWidget(titre);
    col->addSpacing(10);
    for (const SavedServer &s : *choix_) {
        const QString hote = QUrl(s.url).host();
        auto *bouton = new BrivoButton(
            BrivoButton::State{
                .label = hote.isEmpty() ? s.name : s.name + QStringLiteral(" · ") + hote,
                .variant = BrivoButtonVariant::Secondary,
                .size = BrivoButtonSize::Lg,
                .expand = true},
            [this, s]() { choisir(s); }, vue);
        bouton->setObjectName(QStringLiteral("espace-") + s.id);
        col->addWidget(bouton);
    }
    col->addStretch(1);
    auto *effet = new QGraphicsOpacityEffect(vue);
    effet->setOpacity(0.0);
    vue->setGraphicsEffect(effet);
    vue->show();
    choixVue_ = vue;
}

void SplashPage::placer()
{
    const bool sombre = scene_ || choix_.has_value();
    const BrivoTokens t = BrivoTokens::of(this);
    const BrivoColor couleur = sombre ? BrivoColor::from(kTexteScene) : t.text;
    if (bloc_) {
        bloc_->setVisible(horsLigne_);
        if (horsLigne_) {
            blocTitre_->setText(
                trousseauRefuse_ ? QStringLiteral("Ta session n’a pas été déverrouillée.")
                                 : QStringLiteral("Impossible de joindre ton espace Brivo DAV."));
            blocTexte_->setText(trousseauRefuse_
                                    ? QStringLiteral("Ta session est gardée : réessaie et autorise "
                                                     "l’accès quand le système le demande.")
                                    : QStringLiteral("Ta session est gardée : vérifie ta connexion "
                                                     "à internet, ou réessaie dans un instant."));
            blocTitre_->setStyle(BrivoType(t).body(couleur, 1.0, 600));
            blocTexte_->setStyle(BrivoType(t).body(couleur.withAlpha(couleur.a * 0.7), 0.88));
            const int largeur = width() - 48;
            const int hauteur = bloc_->layout()->heightForWidth(largeur) > 0
                                    ? bloc_->layout()->heightForWidth(largeur)
                                    : bloc_->sizeHint().height();
            bloc_->setGeometry(24, height() - 48 - hauteur, largeur, hauteur);
            bloc_->raise();
        }
    }
    if (choixVue_) {
        const double p = easeOut(progres(choixDebutMs_, kChoixFonduMs));
        const int largeur = std::min(kLargeurChoix, width() - 48);
        choixVue_->setGeometry((width() - largeur) / 2, int((1 - p) * 24), largeur, height());
        if (auto *effet = qobject_cast<QGraphicsOpacityEffect *>(choixVue_->graphicsEffect()))
            effet->setOpacity(p);
    }
}

void SplashPage::resizeEvent(QResizeEvent *) { placer(); }

void SplashPage::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (!scene_ && !choix_) {
        p.fillRect(rect(), BrivoTokens::of(this).bg.qcolor());
        return;
    }
    p.fillRect(rect(), kFondScene);
    peindreScene(p);
}

void SplashPage::peindreScene(QPainter &p)
{
    const double w = width();
    const double h = height();
    // The big orb glides from the centre to the chooser's header and shrinks as it goes.
    const double g = choix_ ? easeOut(progres(choixDebutMs_, kGlisseMs)) : 0.0;
    const double yChoix = h <= SplashMark::kCote
                              ? (1 - 0.93) / 2 * (h - SplashMark::kCote) + SplashMark::kCote / 2
                              : 50.0;
    const QPointF centre(w / 2, h / 2 + (yChoix - h / 2) * g);
    const double echelle = 1 + (0.42 - 1) * g;
    SplashMark{secondes(), halo()}.peindre(p, centre, echelle, 1.0);

    if (choix_)
        return;
    // The wordmark, 130 points below the centre, rising in with the entrance.
    const double e = easeOut(entree());
    const double u = easeOut((entree() - 0.35) / 0.65);
    const BrivoTokens t = BrivoTokens::of(this);
    BrivoTextStyle style = BrivoType(t).display(1.9, BrivoColor::from(kTexteScene));
    style.letterSpacing = (1 - e) * 6 + 0.2;
    const QFont police = style.font();
    const QFontMetricsF fm(police);
    const double hauteurTexte = fm.height();
    const double hauteurColonne = hauteurTexte + 12 + 2;
    const double haut = h / 2 + 130 - hauteurColonne / 2 + (1 - e) * 14;
    p.save();
    p.setOpacity(e);
    p.setFont(police);
    p.setPen(kTexteScene);
    p.drawText(QRectF(0, haut, w, hauteurTexte), Qt::AlignHCenter | Qt::AlignVCenter,
               QStringLiteral("Brivo DAV"));
    const double barre = u * 46;
    if (barre > 0) {
        QLinearGradient degrade(w / 2 - barre / 2, 0, w / 2 + barre / 2, 0);
        degrade.setColorAt(0, QColor(0xA9, 0xDC, 0xFF));
        degrade.setColorAt(0.5, QColor(0xCB, 0xB9, 0xFF));
        degrade.setColorAt(1, QColor(0xFF, 0xC4, 0xE2));
        QPainterPath path;
        path.addRoundedRect(QRectF(w / 2 - barre / 2, haut + hauteurTexte + 12, barre, 2), 2, 2);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(path, degrade);
    }
    p.restore();
}

}  // namespace brivo
