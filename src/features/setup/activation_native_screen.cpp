#include "features/setup/activation_native_screen.h"

#include "core/crypto/recovery_phrase.h"
#include "core/session/app_session.h"
#include "design/components/brivo_field.h"
#include "design/components/brivo_text_label.h"
#include "design/components/brivo_toast.h"
#include "design/kit/brivo_haptique.h"
#include "design/kit/brivo_plateforme.h"
#include "design/kit/screen_task.h"
#include "design/theme/brivo_type.h"
#include "features/contrat/crochets_app.h"
#include "features/contrat/navigation_app.h"
#include "features/setup/arrivee/activation_vues.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace brivo::setup {

namespace {

bool connecte() { return AppSession::instance().user().has_value(); }

}  // namespace

ActivationNativeScreen::ActivationNativeScreen(DemandeActivation demande, QWidget *parent)
    : EcranArrivee(parent), demande_(std::move(demande))
{
    setObjectName(QStringLiteral("ActivationNativeScreen"));
    CadreAccueil::Options o;
    o.fermable = true;
    o.largeurContenu = 460;
    o.occupe = true;
    o.compacte.largeurMax = 460;
    o.compacte.centree = true;
    installer(std::move(o));
    cadre()->setRetenir([this]() { return !fermable(); });
    motDePasse_ = garder(new BrivoField(
        {.label = QStringLiteral("Mot de passe"),
         .onSubmitted = [this](const QString &) { confirmation_->input()->setFocus(); },
         .obscure = true}));
    confirmation_ =
        garder(new BrivoField({.label = QStringLiteral("Confirme-le"),
                               .onSubmitted = [this](const QString &) { poserMotDePasse(); },
                               .obscure = true,
                               .revealable = false}));
    chiffrement_ = garder(new BrivoField(
        {.label = QStringLiteral("Mot de passe de chiffrement"),
         .onSubmitted = [this](const QString &) { chiffrementConfirmation_->input()->setFocus(); },
         .obscure = true}));
    chiffrementConfirmation_ =
        garder(new BrivoField({.label = QStringLiteral("Confirme-le"),
                               .onSubmitted = [this](const QString &) { creerCle(); },
                               .obscure = true,
                               .revealable = false}));
    reconstruire();
    launch(this, charger());
}

ActivationNativeScreen::~ActivationNativeScreen()
{
    // The passwords held for the encryption step go with the screen.
    motDePasseConnexion_.fill(QLatin1Char(' '));
    motDePasseConnexion_.clear();
}

void ActivationNativeScreen::setOccupe(bool occupe)
{
    occupe_ = occupe;
    cadre()->setOccupe(occupe || etape_ == EtapeActivation::chargement);
    for (BrivoField *f : {motDePasse_, confirmation_, chiffrement_, chiffrementConfirmation_})
        f->setEnabled(!occupe);
}

QCoro::Task<void> ActivationNativeScreen::charger()
{
    ScreenGuard guard(this);
    etape_ = EtapeActivation::chargement;
    refus_.reset();
    setOccupe(false);
    reconstruire();
    std::optional<RefusActivation> refus;
    try {
        const InstanceVerifiee instance =
            co_await guard(LiaisonService::verifierInstance(demande_.adresse));
        if (!demande_.jeton) {
            const SessionActivation session = co_await guard(
                ActivationApi::reprendre(instance.url, demande_.email.value_or(QString()),
                                         demande_.motDePasse.value_or(QString())));
            motDePasseConnexion_ = demande_.motDePasse.value_or(QString());
            instance_ = instance;
            session_ = session;
            InfosActivation infos;
            infos.email = session.email;
            infos.espace = instance.name;
            infos_ = infos;
            etape_ = EtapeActivation::chiffrement;
        } else {
            const InfosActivation infos =
                co_await guard(ActivationApi::consulter(instance.url, *demande_.jeton));
            instance_ = instance;
            infos_ = infos;
            etape_ = EtapeActivation::bienvenue;
        }
    } catch (const ScreenGone &) {
        throw;
    } catch (...) {
        refus = RefusActivation::depuis(std::current_exception());
    }
    if (refus) {
        refus_ = refus;
        etape_ = EtapeActivation::refus;
    }
    setOccupe(false);
    reconstruire();
}

void ActivationNativeScreen::commencer()
{
    if (etape_ != EtapeActivation::bienvenue)
        return;
    etape_ = EtapeActivation::motDePasse;
    reconstruire();
    motDePasse_->input()->setFocus();
}

void ActivationNativeScreen::poserMotDePasse()
{
    if (occupe_ || etape_ != EtapeActivation::motDePasse)
        return;
    if (motDePasse_->text().isEmpty()) {
        erreur_ = kChoisis;
        reconstruire();
        return;
    }
    if (motDePasse_->text() != confirmation_->text()) {
        erreur_ = kDifferents;
        reconstruire();
        return;
    }
    launch(this, envoyerMotDePasse());
}

QCoro::Task<void> ActivationNativeScreen::envoyerMotDePasse()
{
    ScreenGuard guard(this);
    setOccupe(true);
    erreur_.reset();
    reconstruire();
    const QString mot = motDePasse_->text();
    std::optional<RefusActivation> refus;
    try {
        const SessionActivation session = co_await guard(ActivationApi::poserMotDePasse(
            instance_->url, demande_.jeton.value_or(QString()), mot, confirmation_->text()));
        motDePasseConnexion_ = mot;
        session_ = session;
        etape_ = EtapeActivation::chiffrement;
    } catch (const ScreenGone &) {
        throw;
    } catch (...) {
        refus = RefusActivation::depuis(std::current_exception());
    }
    if (refus && refus->definitif()) {
        refus_ = refus;
        etape_ = EtapeActivation::refus;
    } else if (refus) {
        erreur_ = refus->message();
    }
    setOccupe(false);
    reconstruire();
}

void ActivationNativeScreen::choisirMemeMotDePasse(bool meme)
{
    if (occupe_ || (meme && motDePasseConnexion_.isEmpty()))
        return;
    memeMotDePasse_ = meme;
    erreur_.reset();
    reconstruire();
}

void ActivationNativeScreen::creerCle()
{
    if (occupe_ || etape_ != EtapeActivation::chiffrement)
        return;
    const int min = infos_ ? infos_->chiffrementMin : 10;
    QString mot;
    if (memeMotDePasse_) {
        mot = motDePasseConnexion_;
    } else {
        if (chiffrement_->text().size() < min) {
            erreur_ = QString::number(min) + QStringLiteral(" caractères minimum.");
            reconstruire();
            return;
        }
        if (chiffrement_->text() != chiffrementConfirmation_->text()) {
            erreur_ = kDifferents;
            reconstruire();
            return;
        }
        mot = chiffrement_->text();
    }
    launch(this, preparer(mot));
}

QCoro::Task<void> ActivationNativeScreen::preparer(QString motDePasse)
{
    ScreenGuard guard(this);
    setOccupe(true);
    erreur_.reset();
    reconstruire();
    bool rate = false;
    try {
        ClesPreparees cles = co_await guard(E2eeKeyService::preparerCles(std::move(motDePasse)));
        cles_ = std::move(cles);
        secoursGarde_ = false;
        etape_ = EtapeActivation::secours;
    } catch (const ScreenGone &) {
        throw;
    } catch (...) {
        rate = true;
    }
    if (rate)
        erreur_ = kCleRatee;
    setOccupe(false);
    reconstruire();
}

void ActivationNativeScreen::confirmerSecours(bool fait)
{
    if (occupe_)
        return;
    secoursGarde_ = fait;
    reconstruire();
}

void ActivationNativeScreen::terminer()
{
    if (occupe_ || !secoursGarde_ || !cles_ || etape_ != EtapeActivation::secours)
        return;
    launch(this, finir());
}

QCoro::Task<void> ActivationNativeScreen::finir()
{
    ScreenGuard guard(this);
    setOccupe(true);
    erreur_.reset();
    reconstruire();
    std::optional<RefusActivation> refus;
    try {
        co_await guard(ActivationApi::terminer(*instance_, *session_, *cles_));
    } catch (const ScreenGone &) {
        throw;
    } catch (...) {
        refus = RefusActivation::depuis(std::current_exception());
    }
    setOccupe(false);
    if (refus) {
        erreur_ = refus->message();
        reconstruire();
        co_return;
    }
    etape_ = EtapeActivation::secours;
    BrivoHaptique::succes();
    NavigationApp::entrerDansLApp();
    if (surFermeture_)
        surFermeture_();
}

void ActivationNativeScreen::fermer()
{
    if (!fermable())
        return;
    if (surFermeture_) {
        surFermeture_();
        return;
    }
    if (NavigationApp::pop())
        return;
    NavigationApp::goTab(connecte() ? QStringLiteral("/accueil") : QStringLiteral("/installation"));
}

void ActivationNativeScreen::ouvrirNavigateur()
{
    const std::optional<QString> page = demande_.pageNavigateur();
    if (!page)
        return;
    const auto &ouvrir = CrochetsApp::instance().navigation.ouvrirNavigateur;
    const bool ouvert =
        ouvrir ? (ouvrir(QUrl(*page)), true) : QDesktopServices::openUrl(QUrl(*page));
    if (!ouvert)
        BrivoToast::error(this, kNavigateur);
}

void ActivationNativeScreen::copierCode()
{
    if (!cles_)
        return;
    BrivoPlateforme::instance().copierLocal(sequenceLisible(cles_->recoverySequence));
    BrivoHaptique::selection();
    BrivoToast::success(this, QStringLiteral("Code copié — effacé du presse-papiers dans 1 minute"),
                        true);
}

// --- views ---

void ActivationNativeScreen::construire(QVBoxLayout *c)
{
    if (etape_ == EtapeActivation::chargement || etape_ == EtapeActivation::bienvenue
        || etape_ == EtapeActivation::refus)
        orbe(c, 80, etape_ == EtapeActivation::chargement);
    switch (etape_) {
    case EtapeActivation::chargement: texte(c, kChargement); break;
    case EtapeActivation::refus: vueRefus(c); break;
    case EtapeActivation::bienvenue: vueBienvenue(c); break;
    case EtapeActivation::motDePasse: vueMotDePasse(c); break;
    case EtapeActivation::chiffrement: vueChiffrement(c); break;
    case EtapeActivation::secours: vueSecours(c); break;
    }
    c->addStretch(1);
}

void ActivationNativeScreen::frise(QVBoxLayout *c, int n)
{
    c->addWidget(new FriseEtapes(n));
    legende(c, QStringLiteral("Étape %1 sur 3 · Sécurité").arg(n));
}

void ActivationNativeScreen::vueRefus(QVBoxLayout *c)
{
    titre(c, QStringLiteral("Activer ton espace"));
    const bool reseau = refus_ && refus_->code() == QLatin1String("reseau");
    alerte(c, refus_ ? refus_->message() : RefusActivation::kEchec,
           reseau ? BrivoTone::Warning : BrivoTone::Danger);
    if (reseau)
        bouton(c, QStringLiteral("Réessayer"), BrivoButtonVariant::Primary,
               [this]() { launch(this, charger()); });
    else if (!connecte())
        bouton(c, QStringLiteral("Se connecter"), BrivoButtonVariant::Primary,
               []() { NavigationApp::goTab(QStringLiteral("/installation")); });
    if (demande_.pageNavigateur() && !reseau && refus_
        && refus_->code() != QLatin1String("deja_active"))
        bouton(
            c, QStringLiteral("Ouvrir dans le navigateur"), BrivoButtonVariant::Secondary,
            [this]() { ouvrirNavigateur(); }, true, false);
    bouton(c, QStringLiteral("Fermer"), BrivoButtonVariant::Ghost, [this]() { fermer(); });
}

void ActivationNativeScreen::vueBienvenue(QVBoxLayout *c)
{
    const QString prenom = infos_ ? infos_->prenom : QString();
    const QString espace = infos_ && !infos_->espace.isEmpty()
                               ? infos_->espace
                               : (instance_ ? instance_->name : QString());
    legende(c, QStringLiteral("Avant d’entrer"), true);
    titre(c,
          prenom.isEmpty() ? QStringLiteral("Bienvenue") : QStringLiteral("Bienvenue, ") + prenom);
    texte(c, QStringLiteral("L’espace ") + espace
                 + QStringLiteral(" est installé et n’attend plus que toi. Avant d’entrer, trois "
                                  "réglages de sécurité — puis tu choisis par quoi commencer."));
    c->addWidget(new LigneSecurite(QStringLiteral("key"), QStringLiteral("Ton mot de passe"),
                                   QStringLiteral("pour te connecter.")));
    c->addWidget(new LigneSecurite(
        QStringLiteral("lock"), QStringLiteral("Ton mot de passe de chiffrement"),
        QStringLiteral("pour que tes messages et fichiers ne soient lisibles que par toi. "
                       "Différent ou le même, c’est toi qui choisis.")));
    c->addWidget(new LigneSecurite(
        QStringLiteral("flag"), QStringLiteral("Ton code de secours"),
        QStringLiteral("au cas où tu oublierais le mot de passe de chiffrement.")));
    legende(c, QStringLiteral("Environ 2 minutes. Ta photo et ton style t’attendront ensuite sur "
                              "l’accueil."));
    bouton(c, QStringLiteral("Commencer"), BrivoButtonVariant::Primary, [this]() { commencer(); });
}

void ActivationNativeScreen::vueMotDePasse(QVBoxLayout *c)
{
    frise(c, 1);
    titre(c, QStringLiteral("Choisis ton mot de passe"), false);
    texte(c,
          QStringLiteral("C’est lui que tu taperas pour te connecter, dans l’app comme sur "
                         "ordinateur, avec l’adresse ")
              + (infos_ ? infos_->email : QString()) + QStringLiteral("."),
          false);
    if (erreur_)
        alerte(c, *erreur_, BrivoTone::Danger);
    c->addWidget(motDePasse_);
    c->addWidget(confirmation_);
    if (infos_)
        for (const QString &aide : infos_->aidesMotDePasse)
            legende(c, QStringLiteral("• ") + aide);
    bouton(
        c, QStringLiteral("Enregistrer mon mot de passe"), BrivoButtonVariant::Primary,
        occupe_ ? std::function<void()>() : [this]() { poserMotDePasse(); }, true, occupe_);
}

void ActivationNativeScreen::vueChiffrement(QVBoxLayout *c)
{
    const int min = infos_ ? infos_->chiffrementMin : 10;
    frise(c, 2);
    titre(c, QStringLiteral("Choisis ton mot de passe de chiffrement"), false);
    texte(
        c,
        QStringLiteral("Tes messages, fichiers et documents sont chiffrés sur ton appareil, avant "
                       "d’être envoyés. Un mot de passe protège la clé qui les ouvre : un "
                       "nouveau, ou celui que tu viens de choisir."),
        false);
    c->addWidget(new CarteChoix(
        QStringLiteral("Un mot de passe différent"),
        QStringLiteral("Il ne quitte jamais ton appareil : même nous, nous ne pourrions jamais "
                       "lire tes données."),
        QStringLiteral("Le plus sûr"), !memeMotDePasse_,
        [this]() { choisirMemeMotDePasse(false); }));
    if (!motDePasseConnexion_.isEmpty())
        c->addWidget(new CarteChoix(
            QStringLiteral("Le même que pour me connecter"),
            QStringLiteral("Un seul mot de passe à retenir. Tes données restent chiffrées sur ton "
                           "appareil."),
            QString(), memeMotDePasse_, [this]() { choisirMemeMotDePasse(true); }));
    c->addWidget(
        memeMotDePasse_
            ? new EncartInfo(
                QStringLiteral("Un seul mot de passe, à savoir"),
                {QStringLiteral("Tes messages et fichiers restent chiffrés sur ton appareil. "
                                "Mais nos serveurs voient passer ton mot de passe de "
                                "connexion à chaque connexion : la protection contre "
                                "quelqu’un qui accéderait à nos serveurs est donc moins "
                                "forte qu’avec deux mots de passe."),
                 QStringLiteral("Si tu changes un jour ton mot de passe de connexion, ton mot "
                                "de passe de chiffrement, lui, ne change pas : garde l’ancien "
                                "en tête, ou ton code de secours.")})
            : new EncartInfo(
                QStringLiteral("Pourquoi un second mot de passe ?"),
                {QStringLiteral("Ton mot de passe de connexion prouve qui tu es à nos "
                                "serveurs : nous savons donc le vérifier, et le réinitialiser "
                                "si tu l’oublies. Celui-ci ne quitte jamais ton appareil — ni "
                                "nous ni personne ne pouvons le lire. C’est ce qui garantit "
                                "que même quelqu’un qui accéderait à nos serveurs ne pourrait "
                                "pas lire tes données."),
                 QStringLiteral("Ce que tu perds sans lui : l’accès à tes messages, fichiers "
                                "et documents chiffrés. Nous ne pouvons pas le retrouver pour "
                                "toi ; seul ton code de secours (étape suivante) le "
                                "remplace.")}));
    if (erreur_)
        alerte(c, *erreur_, BrivoTone::Danger);
    if (memeMotDePasse_) {
        legende(c, QStringLiteral("Ton mot de passe de connexion, choisi à l’étape précédente, "
                                  "servira aussi au chiffrement."));
    } else {
        if (auto *e = qobject_cast<QLineEdit *>(chiffrement_->input()))
            e->setPlaceholderText(QString::number(min) + QStringLiteral(" caractères minimum"));
        c->addWidget(chiffrement_);
        c->addWidget(chiffrementConfirmation_);
    }
    bouton(
        c,
        occupe_ ? QStringLiteral("Création de ta clé sur cet appareil…")
                : QStringLiteral("Créer ma clé"),
        BrivoButtonVariant::Primary, occupe_ ? std::function<void()>() : [this]() { creerCle(); },
        true, occupe_);
}

void ActivationNativeScreen::vueSecours(QVBoxLayout *c)
{
    frise(c, 3);
    titre(c, QStringLiteral("Garde ton code de secours"), false);
    texte(c,
          QStringLiteral("Ces 20 émojis rouvrent tes données si tu oublies ton mot de passe de "
                         "chiffrement. C’est la seule solution de secours : sans eux, personne — "
                         "nous compris — ne pourrait les récupérer."),
          false);
    c->addWidget(new GrilleSecours(cles_ ? cles_->recoverySequence : QStringList()));
    auto *rangee = new QWidget;
    auto *h = new QHBoxLayout(rangee);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(10);
    BrivoButton::State copier{.label = QStringLiteral("Copier"),
                              .variant = BrivoButtonVariant::Secondary,
                              .expand = true};
    h->addWidget(new BrivoButton(copier, [this]() { copierCode(); }));
    BrivoButton::State enregistrer{.label = QStringLiteral("Enregistrer…"),
                                   .variant = BrivoButtonVariant::Secondary,
                                   .expand = true};
    h->addWidget(new BrivoButton(enregistrer, [this]() {
        enregistrerCodeSecours(this, infos_ ? infos_->email : QString(),
                               cles_ ? cles_->recoverySequence : QStringList());
    }));
    c->addWidget(rangee);
    legende(c,
            QStringLiteral("Range-le dans un gestionnaire de mots de passe, ou imprime-le. Ne le "
                           "partage avec personne."));
    auto *case_ =
        new QCheckBox(QStringLiteral("J’ai mis mon code de secours en lieu sûr. Je "
                                     "comprends que sans lui, mes données chiffrées "
                                     "seraient irrécupérables."));
    case_->setChecked(secoursGarde_);
    case_->setEnabled(!occupe_);
    QFont f = case_->font();
    f.setWeight(QFont::DemiBold);
    case_->setFont(f);
    case_->setObjectName(QStringLiteral("CaseSecours"));
    connect(case_, &QCheckBox::toggled, this,
            [this](bool v) { QTimer::singleShot(0, this, [this, v]() { confirmerSecours(v); }); });
    c->addWidget(case_);
    if (erreur_)
        alerte(c, *erreur_, BrivoTone::Danger);
    bouton(
        c, QStringLiteral("Terminer la sécurisation"), BrivoButtonVariant::Primary,
        (occupe_ || !secoursGarde_) ? std::function<void()>() : [this]() { terminer(); }, true,
        occupe_);
}

}  // namespace brivo::setup
