#include "features/setup/suite_guidee_screen.h"

#include "features/setup/controles/fondu_enchaine.h"

#include "core/liaison/passages_arrivee.h"
#include "design/components/brivo_avatar.h"
#include "design/components/brivo_text_label.h"
#include "design/kit/brivo_motion.h"
#include "design/kit/screen_task.h"
#include "design/theme/brivo_type.h"
#include "features/contrat/navigation_app.h"
#include "features/setup/controles/coche_animee.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace brivo::setup {

PointsEtapes::PointsEtapes(int n, int courant, int depuis, QWidget *parent)
    : QWidget(parent), n_(n), courant_(courant), depuis_(depuis < 0 ? courant : depuis)
{
    setFixedSize(n * 13 + 15 + 6, 7);
    setAccessibleName(QStringLiteral("Étape %1 sur %2").arg(courant + 1).arg(n));
    animation_.setStartValue(0.0);
    animation_.setEndValue(1.0);
    connect(&animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        t_ = v.toDouble();
        update();
    });
    animer();
}

void PointsEtapes::setCourant(int courant)
{
    if (courant == courant_)
        return;
    depuis_ = courant_;
    courant_ = courant;
    setAccessibleName(QStringLiteral("Étape %1 sur %2").arg(courant + 1).arg(n_));
    animer();
}

void PointsEtapes::animer()
{
    animation_.stop();
    const int duree = BrivoMotion::of(kMs);
    if (depuis_ == courant_ || duree <= 0) {
        t_ = 1.0;
        update();
        return;
    }
    t_ = 0.0;
    animation_.setDuration(duree);
    animation_.start();
}

double PointsEtapes::largeur(int i) const
{
    const double de = i == depuis_ ? 22 : 7;
    const double a = i == courant_ ? 22 : 7;
    return de + (a - de) * t_;
}

void PointsEtapes::paintEvent(QPaintEvent *)
{
    const BrivoTokens t = BrivoTokens::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    double x = 3;
    for (int i = 0; i < n_; ++i) {
        const double w = largeur(i);
        // The colour follows the width: brand when long, neutral when short.
        const double part = (w - 7) / 15;
        p.setBrush(lerpColor(t.line2, t.brand, std::clamp(part, 0.0, 1.0)).qcolor());
        p.drawRoundedRect(QRectF(x, 0, w, 7), 3.5, 3.5);
        x += w + 6;
    }
}

PermissionMicro &PermissionMicro::instance()
{
    static PermissionMicro p;
    return p;
}

PointsEtapes *SuiteGuideeScreen::points() const
{
    return cadre()->compact() ? pointsCorps_.data() : pointsBandeau_.data();
}

bool SuiteGuideeScreen::peutAppeler(const UserModel &user)
{
    return user.isSuperuser || user.hasPerm(QStringLiteral("messagerie"))
           || user.hasPerm(QStringLiteral("visioconferences"));
}

SuiteGuideeScreen::SuiteGuideeScreen(UserModel user, QWidget *parent)
    : EcranArrivee(parent), user_(std::move(user))
{
    setObjectName(QStringLiteral("SuiteGuideeScreen"));
    note_ = PassagesArrivee::prendreNoteSuiteGuidee();
    if (peutAppeler(user_)
        && PermissionMicro::instance().etat() == PermissionMicro::Etat::aDemander)
        pas_.push_back(PasSuite::micro);
    serveur_ = AppPreferences::getActiveServer();
    CadreAccueil::Options o;
    o.fermable = false;
    o.largeurContenu = 460;
    o.actionPrincipale = [this]() { actionPrincipale(); };
    o.compacte = {.cotes = 28, .haut = 24, .bas = 24, .largeurMax = 440, .centree = true};
    if (pas_.size() > 1) {
        const int n = int(pas_.size());
        o.bandeau = [this, n]() {
            pointsBandeau_ = new PointsEtapes(n, index_);
            return pointsBandeau_.data();
        };
    }
    installer(std::move(o));
    cadre()->setRetenir([]() { return true; });
    reconstruire();
}

void SuiteGuideeScreen::actionPrincipale()
{
    if (occupe_)
        return;
    if (pas_[std::size_t(index_)] == PasSuite::micro)
        launch(this, activerMicro());
    else
        suivant();
}

void SuiteGuideeScreen::suivant()
{
    if (index_ + 1 < int(pas_.size())) {
        if (!fonduEtapes_)
            fonduEtapes_ = new FonduEnchaine(corps(), kFonduEtapesMs, this);
        fonduEtapes_->setCible(corps());
        fonduEtapes_->changer([this]() {
            indexPrecedent_ = index_;
            ++index_;
            reconstruire();
        });
        if (pointsBandeau_)
            pointsBandeau_->setCourant(index_);
        return;
    }
    NavigationApp::entrerDansLApp();
}

QCoro::Task<void> SuiteGuideeScreen::activerMicro()
{
    ScreenGuard guard(this);
    occupe_ = true;
    reconstruire();
    try {
        co_await guard(PermissionMicro::instance().demander());
    } catch (const ScreenGone &) {
        throw;
    } catch (...) {
        // Granted or not, the follow-up goes on.
    }
    occupe_ = false;
    suivant();
}

void SuiteGuideeScreen::construire(QVBoxLayout *c)
{
    c->addStretch(1);
    if (pas_.size() > 1 && cadre()->compact()) {
        pointsCorps_ = new PointsEtapes(int(pas_.size()), index_, indexPrecedent_);
        indexPrecedent_ = index_;
        c->addWidget(pointsCorps_, 0, Qt::AlignHCenter);
    }
    const BrivoTokens t = BrivoTokens::of(this);
    const BrivoType type(t);
    if (pas_[std::size_t(index_)] == PasSuite::bonjour) {
        c->addWidget(new CocheAnimee(104), 0, Qt::AlignHCenter);
        const QString prenom = user_.firstName.value_or(QString()).trimmed();
        auto *b = new BrivoTextLabel(
            prenom.isEmpty() ? QStringLiteral("Bonjour") : QStringLiteral("Bonjour ") + prenom,
            type.display(1.9, t.brandText), 2);
        b->setAlignment(Qt::AlignHCenter);
        c->addWidget(b);
        if (serveur_) {
            auto *rangee = new QWidget;
            auto *h = new QHBoxLayout(rangee);
            h->setContentsMargins(0, 0, 0, 0);
            h->setSpacing(8);
            h->addStretch(1);
            h->addWidget(new BrivoAvatar({.name = serveur_->name,
                                          .photoUrl = serveur_->logoUrl.value_or(QString()),
                                          .size = 26}));
            h->addWidget(new BrivoTextLabel(serveur_->name, type.body(t.text, 1.0, 600), 1));
            h->addStretch(1);
            c->addWidget(rangee);
        }
        texte(c,
              QStringLiteral("Ton Mac est connecté. Tout ton espace Brivo DAV est maintenant dans "
                             "cette app, messagerie chiffrée comprise."));
        if (note_)
            alerte(c, *note_, BrivoTone::Warning);
        bouton(c, QStringLiteral("Continuer"), BrivoButtonVariant::Primary,
               [this]() { suivant(); });
    } else {
        titre(c, QStringLiteral("Prêt à décrocher"));
        texte(c, QStringLiteral("Pour que tes collègues t’entendent quand tu les appelles ou "
                                "décroches. Le micro n’est utilisé que pendant un appel ou une "
                                "visio."));
        bouton(
            c, QStringLiteral("Continuer"), BrivoButtonVariant::Primary,
            occupe_ ? std::function<void()>() : [this]() { launch(this, activerMicro()); }, true,
            occupe_);
    }
    c->addStretch(1);
}

}  // namespace brivo::setup
