#include "features/auth/login_screen.h"

#include "design/components/brivo_avatar.h"
#include "design/components/brivo_button.h"
#include "design/components/brivo_field.h"
#include "design/components/brivo_orb.h"
#include "design/components/brivo_text_label.h"
#include "design/kit/brivo_motion.h"
#include "design/kit/screen_task.h"
#include "design/theme/brivo_type.h"
#include "features/auth/login_controller.h"
#include "features/contrat/navigation_app.h"
#include "features/setup/controles/cadre_accueil.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace brivo::auth {

namespace {

const QString kEmail = QStringLiteral("Adresse e-mail");
const QString kExempleEmail = QStringLiteral("prenom.nom@exemple.fr");
const QString kMotDePasse = QStringLiteral("Mot de passe");
const QString kOublie = QStringLiteral("Mot de passe oublié ?");
const QString kSeConnecter = QStringLiteral("Se connecter");
const QString kAvecCle = QStringLiteral("Se connecter avec une clé d’accès");
const QString kReessayer = QStringLiteral("Réessayer");
const QString kChanger = QStringLiteral("Changer d’espace");
const QString kVisio = QStringLiteral("Visio en invité");

QString hoteDe(const QString &url)
{
    const QString h = QUrl(url).host();
    return h.isEmpty() ? url : h;
}

}  // namespace

LoginScreen::LoginScreen(std::optional<SavedServer> serveur, QWidget *parent)
    : QWidget(parent), controller_(new LoginController(std::move(serveur), this))
{
    controller_->setEcran(this);
    connect(&defile_, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        if (QScrollArea *zone = cadre_ ? cadre_->defilement() : nullptr)
            zone->verticalScrollBar()->setValue(v.toInt());
    });
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    setup::CadreAccueil::Options o;
    o.contenu = [this](bool) { return construire(); };
    o.largeurContenu = 440;
    o.compacte = {.cotes = 24, .haut = 24, .bas = 24, .largeurMax = 420};
    cadre_ = new setup::CadreAccueil(o, this);
    cadre_->setRetenir([this] { return controller_->etat().occupe; });
    col->addWidget(cadre_);
    connect(controller_, &LoginController::changed, this, &LoginScreen::appliquer);
    connect(controller_, &LoginController::focusMotDePasse, this,
            [this] { motDePasse_->input()->setFocus(Qt::OtherFocusReason); });
    appliquer();
}

QWidget *LoginScreen::construire()
{
    const BrivoTokens t = BrivoTokens::of(this);
    const BrivoType type(t);
    auto *w = new QWidget;
    auto *col = new QVBoxLayout(w);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(14);

    BrivoOrb *orbe = setup::CadreAccueil::orbeEcran(112, false, w);
    col->addWidget(orbe, 0, Qt::AlignHCenter);
    auto *titre = new BrivoTextLabel(kTitre, type.display(2.0), 1, w);
    titre->setAlignment(Qt::AlignHCenter);
    col->addWidget(titre);

    ligneServeur_ = new QWidget(w);
    colonneServeur_ = new QVBoxLayout(ligneServeur_);
    colonneServeur_->setContentsMargins(0, 0, 0, 6);
    col->addWidget(ligneServeur_);

    BrivoField::Options fe;
    fe.label = kEmail;
    fe.placeholder = kExempleEmail;
    fe.validation = &BrivoValidation::email();
    fe.onChanged = [this](const QString &v) { controller_->setEmail(v); };
    fe.onSubmitted = [this](const QString &) { motDePasse_->input()->setFocus(); };
    email_ = new BrivoField(fe, w);
    col->addWidget(email_);

    BrivoField::Options fp;
    fp.label = kMotDePasse;
    fp.obscure = true;
    fp.onChanged = [this](const QString &v) { controller_->setMotDePasse(v); };
    fp.onSubmitted = [this](const QString &) { controller_->login(); };
    motDePasse_ = new BrivoField(fp, w);
    // Either field taking the focus brings "Se connecter" into view.
    email_->input()->installEventFilter(this);
    motDePasse_->input()->installEventFilter(this);
    col->addWidget(motDePasse_);

    oublie_ = new BrivoButton(
        {.label = kOublie, .variant = BrivoButtonVariant::Ghost, .size = BrivoButtonSize::Sm},
        [this] { motDePasseOublie(); }, w);
    col->addWidget(oublie_, 0, Qt::AlignRight);

    blocErreur_ = new QWidget(w);
    auto *err = new QVBoxLayout(blocErreur_);
    err->setContentsMargins(0, 0, 0, 0);
    err->setSpacing(8);
    col->addWidget(blocErreur_);

    connexion_ = new BrivoButton(
        {.label = kSeConnecter,
         .variant = BrivoButtonVariant::Primary,
         .size = BrivoButtonSize::Lg,
         .expand = true},
        [this] { controller_->login(); }, w);
    col->addWidget(connexion_);
    if (!controller_->ajout()) {
        cle_ = new BrivoButton(
            {.label = kAvecCle,
             .variant = BrivoButtonVariant::Secondary,
             .size = BrivoButtonSize::Md,
             .expand = true},
            [this] { controller_->parCleAcces(); }, w);
        col->addWidget(cle_);
    }
    auto *rangee = new QHBoxLayout;
    rangee->addStretch(1);
    changer_ = new BrivoButton(
        {.label = kChanger, .variant = BrivoButtonVariant::Ghost, .size = BrivoButtonSize::Sm},
        [] { NavigationApp::goTab(QStringLiteral("/instances")); }, w);
    visio_ = new BrivoButton(
        {.label = kVisio,
         .variant = BrivoButtonVariant::Ghost,
         .size = BrivoButtonSize::Sm,
         .brivoIcon = QStringLiteral("visio")},
        [this] {
            launch(this, [](QPointer<QWidget>) -> QCoro::Task<void> {
                co_await NavigationApp::push(QStringLiteral("/visio-invite/0"));
            }(this));
        },
        w);
    rangee->addWidget(changer_);
    rangee->addWidget(visio_);
    rangee->addStretch(1);
    col->addLayout(rangee);
    return w;
}

QString LoginScreen::erreurAffichee() const
{
    return controller_->etat().erreur.value_or(QString());
}

void LoginScreen::appliquer()
{
    const LoginController::Etat &e = controller_->etat();
    const BrivoTokens t = BrivoTokens::of(this);
    const BrivoType type(t);

    if (e.serveur != serveurAffiche_ || colonneServeur_->count() == 0) {
        serveurAffiche_ = e.serveur;
        while (QLayoutItem *item = colonneServeur_->takeAt(0)) {
            if (QLayout *l = item->layout())
                while (QLayoutItem *sous = l->takeAt(0)) {
                    delete sous->widget();
                    delete sous;
                }
            delete item->widget();
            delete item;
        }
        if (!e.serveur) {
            auto *l = new BrivoTextLabel(kSansServeur, type.body(t.text2), 2, ligneServeur_);
            l->setAlignment(Qt::AlignHCenter);
            colonneServeur_->addWidget(l);
        } else {
            auto *haut = new QHBoxLayout;
            haut->addStretch(1);
            haut->addWidget(new BrivoAvatar({.name = e.serveur->name,
                                             .photoUrl = e.serveur->logoUrl.value_or(QString()),
                                             .size = 22,
                                             .square = true},
                                            ligneServeur_));
            haut->addWidget(
                new BrivoTextLabel(e.serveur->name, type.body(t.text, 1.0, 600), 1, ligneServeur_));
            haut->addStretch(1);
            colonneServeur_->addLayout(haut);
            auto *hote =
                new BrivoTextLabel(hoteDe(e.serveur->url), type.mono(t.text2), 1, ligneServeur_);
            hote->setAlignment(Qt::AlignHCenter);
            colonneServeur_->addWidget(hote);
        }
    }
    if (email_->text() != e.email)
        email_->setText(e.email);
    if (motDePasse_->text() != e.motDePasse)
        motDePasse_->setText(e.motDePasse);
    email_->setError(e.erreurEmail);
    motDePasse_->setError(e.erreurMotDePasse);

    // The error block: the message, and "Réessayer" when offered.
    auto *err = static_cast<QVBoxLayout *>(blocErreur_->layout());
    while (QLayoutItem *item = err->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    reessayer_ = nullptr;
    texteErreur_ = nullptr;
    if (e.erreur) {
        auto *alerte =
            new BrivoAlert(*e.erreur, BrivoTone::Danger, {}, {}, nullptr, {}, blocErreur_);
        err->addWidget(alerte);
        if (e.reessayer) {
            reessayer_ = new BrivoButton(
                {.label = kReessayer,
                 .variant = BrivoButtonVariant::Secondary,
                 .size = BrivoButtonSize::Md,
                 .expand = true},
                [this] { controller_->login(); }, blocErreur_);
            err->addWidget(reessayer_);
        }
    }
    blocErreur_->setVisible(e.erreur.has_value());

    const bool libre = !e.occupe;
    BrivoButton::State s = connexion_->state();
    s.loading = e.occupe;
    connexion_->setState(s);
    for (BrivoButton *b : {cle_, oublie_, changer_, visio_, reessayer_})
        if (b)
            b->setEnabled(libre);
}

void LoginScreen::motDePasseOublie()
{
    if (controller_->etat().occupe)
        return;
    QString email = controller_->etat().email;
    email.remove(QLatin1Char(' '));
    launch(this, [](QPointer<LoginScreen> self, QString e) -> QCoro::Task<void> {
        const QVariant retour =
            co_await NavigationApp::push(QStringLiteral("/mot-de-passe-oublie?email=")
                                         + QString::fromUtf8(QUrl::toPercentEncoding(e)));
        if (self && retour.typeId() == QMetaType::QString && !retour.toString().isEmpty())
            self->controller_->emailRetrouve(retour.toString());
    }(this, email));
}

void LoginScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (ouvert_)
        return;
    ouvert_ = true;
    launch(this, [](QPointer<LoginScreen> self) -> QCoro::Task<void> {
        co_await self->controller_->ouvrir();
        if (!self)
            co_return;
        const LoginController::Etat &e = self->controller_->etat();
        if (e.identifiantsMemorises) {
            if (!self->biometrieLancee_) {
                self->biometrieLancee_ = true;
                self->controller_->loginWithBiometrics();
            }
        } else if (!e.email.isEmpty()) {
            self->motDePasse_->input()->setFocus(Qt::OtherFocusReason);
        } else {
            self->email_->input()->setFocus(Qt::OtherFocusReason);
        }
    }(this));
}

void LoginScreen::resizeEvent(QResizeEvent *event) { QWidget::resizeEvent(event); }

bool LoginScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn
        && (watched == email_->input() || watched == motDePasse_->input())) {
        QTimer::singleShot(0, this, [this] { amenerConnexion(); });
    }
    return QWidget::eventFilter(watched, event);
}

void LoginScreen::amenerConnexion()
{
    QScrollArea *zone = cadre_->defilement();
    if (!zone || !zone->widget() || !connexion_)
        return;
    QScrollBar *barre = zone->verticalScrollBar();
    // Aligned so that the button stays in view at the bottom, 16 points clear of the edge.
    const QRect r(connexion_->mapTo(zone->widget(), QPoint(0, 0)), connexion_->size());
    const int vue = zone->viewport()->height();
    int cible = barre->value();
    if (r.bottom() + 16 > barre->value() + vue)
        cible = r.bottom() + 16 - vue;
    else if (r.top() - 16 < barre->value())
        cible = r.top() - 16;
    cible = std::clamp(cible, barre->minimum(), barre->maximum());
    defile_.stop();
    const int duree = BrivoMotion::of(kDefilementMs);
    if (cible == barre->value() || duree <= 0) {
        barre->setValue(cible);
        return;
    }
    defile_.setDuration(duree);
    defile_.setEasingCurve(QEasingCurve::OutCubic);
    defile_.setStartValue(barre->value());
    defile_.setEndValue(cible);
    defile_.start();
}

}  // namespace brivo::auth
