#include "features/setup/liaison_screen.h"

#include "features/setup/controles/fondu_enchaine.h"

#include "core/adresses/server_address.h"
#include "core/api/api_client.h"
#include "core/crypto/e2ee_key_service.h"
#include "core/espaces/espaces_appareil.h"
#include "core/espaces/resumes_espaces.h"
#include "core/liaison/passages_arrivee.h"
#include "core/liaison/reception_cle.h"
#include "core/notifications/notification_service.h"
#include "core/session/app_session.h"
#include "core/storage/secure_storage.h"
#include "design/components/brivo_avatar.h"
#include "design/components/brivo_confirm.h"
#include "design/components/brivo_spinner.h"
#include "design/components/brivo_text_label.h"
#include "design/kit/brivo_haptique.h"
#include "design/kit/screen_task.h"
#include "design/theme/brivo_type.h"
#include "features/contrat/navigation_app.h"
#include "features/setup/arrivee/adoption_commune.h"
#include "features/setup/espaces/bascule_espace.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace brivo::setup {

namespace {

QString nomDe(const UserModel &u)
{
    const QString nom =
        (u.firstName.value_or(QString()) + QLatin1Char(' ') + u.lastName.value_or(QString()))
            .trimmed();
    return nom.isEmpty() ? u.email : nom;
}

// One emoji of the check, on a square card.
class CarteEmoji final : public QWidget {
public:
    explicit CarteEmoji(QString emoji, QWidget *parent = nullptr)
        : QWidget(parent), emoji_(std::move(emoji))
    {
        setMinimumSize(56, 72);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setAccessibleName(emoji_);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const BrivoTokens t = BrivoTokens::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(t.line), t.hairline()));
        p.setBrush(QColor(t.surface));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
        QFont f = BrivoType(t).body(t.text).font();
        f.setPixelSize(40);
        p.setFont(f);
        p.setPen(QColor(t.text));
        p.drawText(rect(), Qt::AlignCenter, emoji_);
    }

private:
    QString emoji_;
};

}  // namespace

LiaisonScreen::LiaisonScreen(DemandeLiaison demande, QWidget *parent)
    : EcranArrivee(parent), demande_(std::move(demande))
{
    setObjectName(QStringLiteral("LiaisonScreen"));
    const QUrl u(demande_.adresse);
    libelle_ = u.host().isEmpty() ? demande_.adresse : u.host();
    titre_ = QStringLiteral("Connexion à ") + libelle_ + QStringLiteral("…");
    CadreAccueil::Options o;
    o.fermable = false;
    o.largeurContenu = 460;
    o.occupe = true;
    o.compacte.largeurMax = 440;
    o.compacte.centree = true;
    installer(std::move(o));
    cadre()->setRetenir([this]() { return !retourPermis(); });
    reconstruire();
    QTimer::singleShot(0, this, [this]() { launch(this, derouler()); });
}

LiaisonScreen::~LiaisonScreen()
{
    // The link's secret goes with the screen.
    demande_.secret.reset();
}

void LiaisonScreen::setEtape(EtapeLiaison etape)
{
    const bool change = etape != etape_;
    etape_ = etape;
    cadre()->setOccupe(etape == EtapeLiaison::connexion || etape == EtapeLiaison::cle);
    if (!change) {
        reconstruire();
        return;
    }
    if (!fonduEtapes_)
        fonduEtapes_ = new FonduEnchaine(corps(), kFonduEtapesMs, this);
    fonduEtapes_->setCible(corps());
    fonduEtapes_->changer([this]() { reconstruire(); });
}

QCoro::Task<void> LiaisonScreen::derouler()
{
    ScreenGuard guard(this);
    std::optional<QString> echec;
    std::optional<SessionLiee> session;
    std::shared_ptr<HttpClient> client;
    try {
        const InstanceVerifiee instance =
            co_await guard(LiaisonService::verifierInstance(demande_.adresse));
        libelle_ = instance.name;
        titre_ = QStringLiteral("Connexion à ") + instance.name + QStringLiteral("…");
        reconstruire();
        std::shared_ptr<HttpClient> anonyme = LiaisonService::clientPour(instance.url);
        session = co_await guard(LiaisonAppareil::lier(anonyme, demande_.code, demande_.jeton));
        client = LiaisonService::clientPour(instance.url, session->access);
        const UserModel user = co_await guard(LiaisonService::moi(client));
        if (!user.isStaff) {
            co_await guard(LiaisonService::revoquer(client));
            throw RefusLiaison(QStringLiteral("staff"), kNonStaff);
        }
        const bool accepte = co_await guard(accepterRemplacement(instance, user));
        if (!accepte) {
            co_await guard(LiaisonService::revoquer(client));
            quitter();
            co_return;
        }
        user_ = user;
        co_await guard(adopter(instance, *session));
    } catch (const ScreenGone &) {
        throw;
    } catch (...) {
        echec = RefusLiaison::depuis(std::current_exception()).message();
    }
    if (echec) {
        erreur_ = *echec;
        BrivoHaptique::alerte();
        setEtape(EtapeLiaison::erreur);
        co_return;
    }

    ReceptionCle r;
    r.client = ajoute_ ? LiaisonService::clientPour(ajoute_->url, session->access) : client;
    r.session = *session;
    r.secret = demande_.secret;
    QPointer<LiaisonScreen> self(this);
    r.montre = [self]() { return self && !self->quitte_; };
    r.abandon = [self]() { return self && self->abandon_; };
    r.attente = attente_;
    r.etapeCle = [self](QString titre) {
        if (!self)
            return;
        self->titre_ = std::move(titre);
        self->setEtape(EtapeLiaison::cle);
    };
    r.etapeEmojis = [self](QStringList emojis) {
        if (!self)
            return;
        self->emojis_ = std::move(emojis);
        BrivoHaptique::succes();
        self->setEtape(EtapeLiaison::emojis);
    };
    r.garderCle = [self](SecretBytes cle) -> QCoro::Task<void> {
        if (self)
            co_await self->garderCle(std::move(cle));
    };
    r.couperPourSecurite = [self]() -> QCoro::Task<void> {
        if (self)
            co_await self->couperPourSecurite();
    };
    const IssueReception issue = co_await guard(recevoirCle(std::move(r)));
    note_ = issue.note;
    if (quitte_)
        co_return;
    if (issue.continuer) {
        if (!ajoute_) {
            AppSession::instance().setUser(*user_);
            co_await guard(demarrerNotifications());
            PassagesArrivee::setNoteSuiteGuidee(note_);
            NavigationApp::goTab(QStringLiteral("/bienvenue"));
        } else {
            const SavedServer ajoute = *ajoute_;
            try {
                co_await guard(NotificationService::instance().enregistrerAppareilPour(ajoute));
            } catch (const ScreenGone &) {
                throw;
            } catch (...) {
            }
            co_await guard(EspacesAppareil::instance().charger());
            try {
                co_await guard(ResumesEspaces::instance().rafraichir(ajoute));
            } catch (const ScreenGone &) {
                throw;
            } catch (...) {
            }
            setEtape(EtapeLiaison::ajoute);
        }
    } else if (ajoute_ && etape_ != EtapeLiaison::erreur) {
        erreur_ = QStringLiteral("La session sur ") + libelle_
                  + QStringLiteral(
                      " a pris fin pendant la connexion. Recommence depuis ton "
                      "ordinateur.");
        setEtape(EtapeLiaison::erreur);
    }
}

QCoro::Task<bool> LiaisonScreen::accepterRemplacement(InstanceVerifiee instance, UserModel user)
{
    const std::optional<UserModel> actuel = AppSession::instance().user();
    const std::optional<SavedServer> actif = AppPreferences::getActiveServer();
    if (!actuel || !actif || normalizeServerUrl(actif->url) != normalizeServerUrl(instance.url)
        || actuel->id == user.id)
        co_return true;
    QPointer<LiaisonScreen> self(this);
    BrivoConfirmOptions o;
    o.title = QStringLiteral("Changer de compte ?");
    o.confirmLabel = QStringLiteral("Remplacer");
    const bool oui =
        co_await brivoConfirm(this,
                              QStringLiteral("Cette app est connectée à ") + instance.name
                                  + QStringLiteral(" en tant que ") + nomDe(*actuel)
                                  + QStringLiteral(". Ce lien ouvre la session de ") + nomDe(user)
                                  + QStringLiteral(" : elle remplacera la session actuelle."),
                              o);
    co_return oui &&self;
}

QCoro::Task<void> LiaisonScreen::adopter(InstanceVerifiee instance, SessionLiee session)
{
    const std::optional<SavedServer> actif = AppPreferences::getActiveServer();
    const std::optional<UserModel> connecte = AppSession::instance().user();
    const SavedServer saved = LiaisonService::enregistrerInstance(instance);
    if (connecte && actif && actif->id != saved.id) {
        QString access = session.access, refresh = session.refresh;
        std::optional<QString> id = saved.id;
        co_await SecureStorage::saveTokens(std::move(access), std::move(refresh), std::move(id));
        ajoute_ = saved;
        co_return;
    }
    if (connecte) {
        co_await arreterNotifications();
        E2eeKeyService::lock();
    }
    if (actif && actif->id == saved.id) {
        std::optional<QString> id = saved.id;
        const std::optional<QString> ancienRefresh = co_await SecureStorage::getRefreshToken(id);
        const std::optional<QString> ancienAccess = co_await SecureStorage::getAccessToken(id);
        if (ancienAccess && ancienRefresh
            && ancienRefresh->startsWith(ApiClient::kDeviceTokenPrefix)) {
            std::shared_ptr<HttpClient> ancien =
                LiaisonService::clientPour(saved.url, ancienAccess);
            co_await LiaisonService::revoquer(std::move(ancien));
        }
    }
    if (connecte && user_ && connecte->id != user_->id) {
        QString id = saved.id;
        co_await SecureStorage::deleteChatPrivKeysForServer(std::move(id));
    }
    QString id = saved.id, url = saved.url, access = session.access, refresh = session.refresh;
    co_await activerServeur(std::move(id), std::move(url), std::move(access), std::move(refresh));
    actif_ = saved;
    if (connecte)
        AppSession::instance().setUser(std::nullopt);
}

QCoro::Task<void> LiaisonScreen::garderCle(SecretBytes cle)
{
    if (!user_)
        co_return;
    const std::int64_t userId = user_->id;
    if (ajoute_) {
        QString id = ajoute_->id;
        QString b64 = QString::fromLatin1(cle.view().toByteArray().toBase64());
        co_await SecureStorage::saveChatPrivKeyPour(std::move(id), userId, std::move(b64));
        co_return;
    }
    co_await E2eeKeyService::_loadSession(userId, std::move(cle));
}

QCoro::Task<void> LiaisonScreen::couperPourSecurite()
{
    std::optional<QString> id;
    if (ajoute_) {
        id = ajoute_->id;
        std::optional<QString> access = co_await SecureStorage::getAccessToken(id);
        std::shared_ptr<HttpClient> client = LiaisonService::clientPour(ajoute_->url, access);
        co_await LiaisonService::revoquer(std::move(client));
    } else {
        id = actif_ ? std::optional(actif_->id) : AppPreferences::getActiveServerId();
        co_await LiaisonService::deconnecterAppareil();
    }
    co_await SecureStorage::clearTokens(std::move(id));
    note_.reset();
    erreur_ = kCoupure;
    setEtape(EtapeLiaison::erreur);
}

void LiaisonScreen::recommencer()
{
    if (demande_.parCode()) {
        quitter(erreur_);
        return;
    }
    emit navigateurDemande();
}

void LiaisonScreen::quitter(std::optional<QString> resultat)
{
    if (quitte_)
        return;
    quitte_ = true;
    if (NavigationApp::pop(resultat ? QVariant(*resultat) : QVariant()))
        return;
    if (!AppSession::instance().user())
        NavigationApp::goTab(QStringLiteral("/installation"));
    else
        NavigationApp::goTab(QStringLiteral("/accueil"));
}

void LiaisonScreen::ouvrirAjoute()
{
    const std::optional<SavedServer> ajoute = ajoute_;
    // The switch runs from the root, which outlives this screen.
    QPointer<QWidget> racine = NavigationApp::rootContext();
    if (!racine)
        racine = window();
    quitter();
    if (ajoute && racine)
        launch(racine, BasculeEspace::basculer(racine, *ajoute));
}

// --- views ---

void LiaisonScreen::construire(QVBoxLayout *c)
{
    c->addStretch(1);
    switch (etape_) {
    case EtapeLiaison::connexion:
    case EtapeLiaison::cle:
        orbe(c, 104, true);
        titre(c, titre_);
        texte(c, etape_ == EtapeLiaison::cle
                     ? QStringLiteral("Garde la page ouverte dans ton navigateur : il transmet ta "
                                      "clé de chiffrement à cette app, sans que le serveur puisse "
                                      "la lire.")
                     : QStringLiteral("Quelques secondes."));
        if (etape_ == EtapeLiaison::cle)
            bouton(
                c, QStringLiteral("Continuer sans mes messages chiffrés"),
                BrivoButtonVariant::Ghost, [this]() { abandonner(); }, false);
        break;
    case EtapeLiaison::emojis: {
        titre(c, QStringLiteral("Vérifie les emojis"));
        texte(c, QStringLiteral("Vérifie que ton ordinateur affiche les mêmes emojis, puis "
                                "confirme-le sur l’ordinateur."));
        auto *rangee = new QWidget;
        auto *h = new QHBoxLayout(rangee);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(10);
        for (const QString &e : emojis_)
            h->addWidget(new CarteEmoji(e));
        c->addWidget(rangee);
        auto *attente = new QWidget;
        auto *ha = new QHBoxLayout(attente);
        ha->setContentsMargins(0, 0, 0, 0);
        ha->setSpacing(8);
        ha->addStretch(1);
        auto *spinner = new BrivoSpinner(std::nullopt, BrivoTokens::of(this).brand);
        spinner->setFixedSize(16, 16);
        ha->addWidget(spinner);
        ha->addWidget(new BrivoTextLabel(
            QStringLiteral("En attente de ta confirmation…"),
            BrivoType(BrivoTokens::of(this)).body(BrivoTokens::of(this).text2, 0.9), 1));
        ha->addStretch(1);
        c->addWidget(attente);
        alerte(c,
               QStringLiteral("Les emojis sont différents ? Refuse sur l’ordinateur : la connexion "
                              "sera annulée."),
               BrivoTone::Warning);
        break;
    }
    case EtapeLiaison::erreur:
        titre(c, QStringLiteral("Connexion impossible"));
        alerte(c, erreur_.isEmpty() ? QStringLiteral("Une erreur est survenue.") : erreur_,
               BrivoTone::Danger);
        bouton(c,
               demande_.parCode() ? QStringLiteral("Ressaisir le code")
                                  : QStringLiteral("Recommencer depuis mon navigateur"),
               BrivoButtonVariant::Primary, [this]() { recommencer(); });
        bouton(c, QStringLiteral("Retour"), BrivoButtonVariant::Ghost, [this]() { quitter(); });
        break;
    case EtapeLiaison::ajoute: {
        const std::optional<SavedServer> actif = AppPreferences::getActiveServer();
        const QString nom = ajoute_ ? ajoute_->name : libelle_;
        c->addWidget(
            new BrivoAvatar({.name = nom,
                             .photoUrl = ajoute_ ? ajoute_->logoUrl.value_or(QString()) : QString(),
                             .size = 76,
                             .square = true}),
            0, Qt::AlignHCenter);
        titre(c, nom + QStringLiteral(" est relié"));
        texte(c, actif ? QStringLiteral("Tu le retrouves en touchant ") + actif->name
                             + QStringLiteral(", en haut à gauche. Ses notifications arrivent dès "
                                              "maintenant.")
                       : QStringLiteral("Tu le retrouves dans la liste de tes espaces."));
        if (note_)
            alerte(c, *note_, BrivoTone::Neutral);
        bouton(c, QStringLiteral("Ouvrir ") + nom + QStringLiteral(" maintenant"),
               BrivoButtonVariant::Primary, [this]() { ouvrirAjoute(); });
        bouton(c,
               actif ? QStringLiteral("Plus tard, rester dans ") + actif->name
                     : QStringLiteral("Plus tard"),
               BrivoButtonVariant::Ghost, [this]() { quitter(); });
        break;
    }
    }
    c->addStretch(1);
}

}  // namespace brivo::setup
