#include "features/setup/invitation_screen.h"

#include "core/adresses/server_address.h"
#include "core/session/app_session.h"
#include "design/components/brivo_confirm.h"
#include "design/components/brivo_field.h"
#include "design/components/brivo_toast.h"
#include "design/kit/screen_task.h"
#include "features/contrat/crochets_app.h"
#include "features/contrat/navigation_app.h"
#include "features/setup/espaces/bascule_espace.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace brivo::setup {

namespace {

bool connecte() { return AppSession::instance().user().has_value(); }

void remplir(BrivoField *f, const QString &texte)
{
    if (auto *e = qobject_cast<QLineEdit *>(f->input()))
        e->setText(texte);
}

}  // namespace

InvitationScreen::InvitationScreen(DemandeInvitation demande, QWidget *parent)
    : EcranArrivee(parent), demande_(std::move(demande))
{
    setObjectName(QStringLiteral("InvitationScreen"));
    CadreAccueil::Options o;
    o.fermable = true;
    o.largeurContenu = 460;
    o.occupe = true;
    o.compacte = {.cotes = 28, .haut = 24, .bas = 24, .largeurMax = 440, .centree = true};
    installer(std::move(o));
    cadre()->setRetenir([this]() { return etape_ == EtapeInvitation::envoi; });
    prenom_ = garder(new BrivoField({.label = QStringLiteral("Prénom")}));
    nom_ = garder(new BrivoField({.label = QStringLiteral("Nom")}));
    motDePasse_ =
        garder(new BrivoField({.label = QStringLiteral("Mot de passe"), .obscure = true}));
    confirmation_ = garder(new BrivoField({.label = QStringLiteral("Confirmer le mot de passe"),
                                           .onSubmitted = [this](const QString &) { envoyer(); },
                                           .obscure = true,
                                           .revealable = false}));
    reconstruire();
    launch(this, charger());
}

BrivoField *InvitationScreen::champ(const QString &nom) const
{
    if (nom == QLatin1String("prenom"))
        return prenom_;
    if (nom == QLatin1String("nom"))
        return nom_;
    if (nom == QLatin1String("motDePasse"))
        return motDePasse_;
    return confirmation_;
}

QString InvitationScreen::nomEspace() const
{
    if (infos_ && !infos_->espace.isEmpty())
        return infos_->espace;
    return instance_ ? instance_->name : QString();
}

QString InvitationScreen::phrase(const InfosInvitation &i)
{
    QString s = i.inviteur.isEmpty() ? QStringLiteral("Tu es invité(e)")
                                     : i.inviteur + QStringLiteral(" t’invite");
    QStringList details;
    if (i.role && !i.role->isEmpty())
        details << QStringLiteral("comme ") + *i.role;
    if (!i.projets.isEmpty())
        details << QStringLiteral("dans ") + i.projets.join(QStringLiteral(", "));
    if (!details.isEmpty())
        s += QLatin1Char(' ') + details.join(QLatin1Char(' '));
    return s + QStringLiteral(". Choisis ton mot de passe : tu seras connecté(e) aussitôt.");
}

QCoro::Task<void> InvitationScreen::charger()
{
    ScreenGuard guard(this);
    etape_ = EtapeInvitation::chargement;
    refus_.reset();
    cadre()->setOccupe(true);
    reconstruire();
    std::optional<RefusInvitation> refus;
    try {
        const InstanceVerifiee instance =
            co_await guard(LiaisonService::verifierInstance(demande_.origine));
        const InfosInvitation infos =
            co_await guard(InvitationService::consulter(instance.url, demande_.jeton));
        remplir(prenom_, infos.firstName);
        remplir(nom_, infos.lastName);
        instance_ = instance;
        infos_ = infos;
        etape_ = infos.ndaRequis ? EtapeInvitation::nda : EtapeInvitation::formulaire;
    } catch (const ScreenGone &) {
        throw;
    } catch (const RefusLiaison &r) {
        refus = RefusInvitation(r.message(), QStringLiteral("reseau"));
    } catch (...) {
        refus = RefusInvitation::depuis(std::current_exception());
    }
    if (refus) {
        refus_ = refus;
        etape_ = EtapeInvitation::refus;
    }
    cadre()->setOccupe(false);
    reconstruire();
}

bool InvitationScreen::valider()
{
    bool ok = true;
    const auto requis = [&ok](BrivoField *f, const QString &message) {
        const bool vide = f->text().trimmed().isEmpty();
        f->setError(vide ? std::optional(message) : std::nullopt);
        ok = ok && !vide;
    };
    requis(prenom_, QStringLiteral("Indique ton prénom."));
    requis(nom_, QStringLiteral("Indique ton nom."));
    const int min = infos_ ? infos_->motDePasseMin : 8;
    const bool court = motDePasse_->text().size() < min;
    motDePasse_->setError(
        court ? std::optional(QStringLiteral("Choisis un mot de passe d’au moins ")
                              + QString::number(min) + QStringLiteral(" caractères."))
              : std::nullopt);
    const bool differents = confirmation_->text() != motDePasse_->text();
    confirmation_->setError(
        differents ? std::optional(QStringLiteral("Les deux mots de passe ne correspondent pas."))
                   : std::nullopt);
    return ok && !court && !differents;
}

void InvitationScreen::envoyer()
{
    if (etape_ != EtapeInvitation::formulaire || !valider())
        return;
    launch(this, creer());
}

QCoro::Task<void> InvitationScreen::creer()
{
    ScreenGuard guard(this);
    const std::optional<SavedServer> actif = AppPreferences::getActiveServer();
    const std::optional<UserModel> actuel = AppSession::instance().user();
    if (actuel && actif && normalizeServerUrl(actif->url) == normalizeServerUrl(instance_->url)) {
        BrivoConfirmOptions o;
        o.title = QStringLiteral("Changer de compte ?");
        o.confirmLabel = QStringLiteral("Remplacer");
        const bool oui = co_await guard(
            brivoConfirm(this,
                         QStringLiteral("Cette app est connectée à ") + instance_->name
                             + QStringLiteral(" en tant que ") + actuel->email
                             + QStringLiteral(". Créer le compte de ") + infos_->email
                             + QStringLiteral(" remplacera cette session."),
                         o));
        if (!oui)
            co_return;
    }
    etape_ = EtapeInvitation::envoi;
    erreur_.reset();
    cadre()->setOccupe(true);
    reconstruire();
    std::optional<RefusInvitation> refus;
    std::optional<std::pair<IssueAdoption, SavedServer>> issue;
    try {
        const PaireJetons jetons = co_await guard(
            InvitationService::accepter(instance_->url, demande_.jeton, motDePasse_->text(),
                                        nom_->text().trimmed(), prenom_->text().trimmed()));
        std::shared_ptr<HttpClient> porteur =
            LiaisonService::clientPour(instance_->url, jetons.access);
        const UserModel user = co_await guard(LiaisonService::moi(porteur));
        issue = co_await guard(InvitationService::adopter(*instance_, jetons, user));
    } catch (const ScreenGone &) {
        throw;
    } catch (const RefusLiaison &r) {
        refus = RefusInvitation(r.message(), QStringLiteral("reseau"));
    } catch (...) {
        refus = RefusInvitation::depuis(std::current_exception());
    }
    cadre()->setOccupe(false);
    if (refus) {
        if (refus->final()) {
            refus_ = refus;
            etape_ = EtapeInvitation::refus;
        } else {
            erreur_ = refus->message();
            etape_ = EtapeInvitation::formulaire;
        }
        reconstruire();
        co_return;
    }
    if (issue->first == IssueAdoption::Ajoute) {
        // The active space stays; the new one is offered for switching.
        QPointer<QWidget> ou = NavigationApp::rootContext() ? NavigationApp::rootContext()
                                                            : static_cast<QWidget *>(this);
        fermer();
        co_await proposerOuvertureEspace(ou, issue->second);
        co_return;
    }
    NavigationApp::goTab(QStringLiteral("/bienvenue"));
}

void InvitationScreen::fermer()
{
    if (etape_ == EtapeInvitation::envoi && cadre()->occupe())
        return;
    if (NavigationApp::pop())
        return;
    NavigationApp::goTab(connecte() ? QStringLiteral("/accueil") : QStringLiteral("/installation"));
}

void InvitationScreen::ouvrirNavigateur()
{
    const QUrl page(demande_.pageNavigateur());
    const auto &ouvrir = CrochetsApp::instance().navigation.ouvrirNavigateur;
    const bool ouvert = ouvrir ? (ouvrir(page), true) : QDesktopServices::openUrl(page);
    if (!ouvert)
        BrivoToast::error(this, QStringLiteral("Le navigateur ne s’est pas ouvert. Rouvre le lien "
                                               "de l’e-mail depuis ton ordinateur."));
}

void InvitationScreen::construire(QVBoxLayout *c)
{
    const bool actif = etape_ == EtapeInvitation::chargement || etape_ == EtapeInvitation::envoi;
    orbe(c, 88, actif);
    switch (etape_) {
    case EtapeInvitation::chargement: texte(c, QStringLiteral("Ouverture de l’invitation…")); break;
    case EtapeInvitation::nda:
        titre(c, QStringLiteral("Rejoindre ") + nomEspace());
        texte(c, (infos_ && !infos_->inviteur.isEmpty() ? infos_->inviteur : QStringLiteral("On"))
                     + QStringLiteral(" t’invite à signer un accord de confidentialité avant de "
                                      "créer ton compte. La signature se fait dans ton "
                                      "navigateur ; reviens ensuite dans l’app pour te "
                                      "connecter."));
        bouton(c, QStringLiteral("Signer dans le navigateur"), BrivoButtonVariant::Primary,
               [this]() { ouvrirNavigateur(); });
        bouton(c, QStringLiteral("Plus tard"), BrivoButtonVariant::Ghost, [this]() { fermer(); });
        break;
    case EtapeInvitation::refus: {
        titre(c, QStringLiteral("Invitation"));
        const QString code = refus_ ? refus_->code() : QStringLiteral("reseau");
        alerte(c, refus_ ? refus_->message() : RefusInvitation::kEchec,
               code == QLatin1String("reseau") ? BrivoTone::Warning : BrivoTone::Danger);
        if (code == QLatin1String("reseau"))
            bouton(c, QStringLiteral("Réessayer"), BrivoButtonVariant::Primary,
                   [this]() { launch(this, charger()); });
        else if ((code == QLatin1String("deja_acceptee")
                  || code == QLatin1String("compte_existant"))
                 && !connecte())
            bouton(c, QStringLiteral("Se connecter"), BrivoButtonVariant::Primary,
                   []() { NavigationApp::goTab(QStringLiteral("/installation")); });
        bouton(c, QStringLiteral("Fermer"), BrivoButtonVariant::Ghost, [this]() { fermer(); });
        break;
    }
    case EtapeInvitation::formulaire:
    case EtapeInvitation::envoi: {
        const bool envoi = etape_ == EtapeInvitation::envoi;
        titre(c, QStringLiteral("Rejoindre ") + nomEspace());
        if (infos_)
            texte(c, phrase(*infos_));
        if (erreur_)
            alerte(c, *erreur_, BrivoTone::Danger);
        auto *email = new BrivoField({.label = QStringLiteral("E-mail"),
                                      .initial = infos_ ? infos_->email : QString(),
                                      .enabled = false});
        c->addWidget(email);
        auto *noms = new QWidget;
        auto *h = new QHBoxLayout(noms);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(12);
        h->addWidget(prenom_, 1, Qt::AlignTop);
        h->addWidget(nom_, 1, Qt::AlignTop);
        prenom_->show();
        nom_->show();
        c->addWidget(noms);
        const int min = infos_ ? infos_->motDePasseMin : 8;
        if (auto *e = qobject_cast<QLineEdit *>(motDePasse_->input()))
            e->setPlaceholderText(QString::number(min) + QStringLiteral(" caractères minimum"));
        c->addWidget(motDePasse_);
        c->addWidget(confirmation_);
        for (BrivoField *f : {prenom_, nom_, motDePasse_, confirmation_})
            f->setEnabled(!envoi);
        bouton(
            c, envoi ? QStringLiteral("Création du compte…") : QStringLiteral("Créer mon compte"),
            BrivoButtonVariant::Primary, envoi ? std::function<void()>() : [this]() { envoyer(); },
            true, envoi);
        break;
    }
    }
    c->addStretch(1);
}

}  // namespace brivo::setup
