#include "features/auth/login_controller.h"

#include "core/api/api_client.h"
#include "core/api/brivo_api_error.h"
#include "core/crypto/liaison_service.h"
#include "core/erreurs/launch.h"
#include "core/espaces/espaces_appareil.h"
#include "core/espaces/ouverture_session.h"
#include "core/notifications/notification_service.h"
#include "core/session/app_session.h"
#include "core/storage/active_server_state.h"
#include "core/storage/secure_storage.h"
#include "core/vault/cles_acces_natives.h"
#include "core/vault/vault_service.h"
#include "core/vault/vault_storage.h"
#include "features/auth/echecs_connexion.h"
#include "features/contrat/crochets_app.h"
#include "features/contrat/navigation_app.h"
#include "features/setup/espaces/bascule_espace.h"

#include <QLoggingCategory>
#include <QWidget>

namespace brivo::auth {

Q_LOGGING_CATEGORY(lcConnexion, "brivo.connexion")

namespace {

const QString kLogin = QStringLiteral("/accounts/login/");
const QString kMe = QStringLiteral("/accounts/me/");
const QString kEnregistrer = QStringLiteral("/accounts/appareil/enregistrer/");

struct Jetons {
    QString access, refresh;
};

// "access" and "refresh" as texts; anything else is an unexpected answer.
Jetons jetonsDe(const HttpResponse &r)
{
    const std::optional<QString> a = r.json ? textOf(*r.json, "access") : std::nullopt;
    const std::optional<QString> f = r.json ? textOf(*r.json, "refresh") : std::nullopt;
    if (!a || !f)
        throw std::runtime_error("réponse de connexion sans jetons");
    return {*a, *f};
}

// Built outside the coroutines (GCC 12 and literals in initializer lists of a frame).
Json corpsLogin(const QString &email, const QString &motDePasse)
{
    return Json{{"email", ss(email.trimmed())}, {"password", ss(motDePasse)}};
}

UserModel utilisateurDe(const HttpResponse &r)
{
    const std::optional<UserModel> u = r.json ? UserModel::fromJson(*r.json) : std::nullopt;
    if (!u)
        throw std::runtime_error("réponse illisible de /accounts/me/");
    return *u;
}

}  // namespace

// The sign-in paths, run outside the screen's life: they hold the controller weakly.
struct Connexion {
    QPointer<LoginController> c;
    std::optional<SavedServer> serveur;

    void maj(const std::function<void(LoginController::Etat &)> &f) const
    {
        if (c)
            c->changer(f);
    }
    [[nodiscard]] bool ecranMontre() const { return c && c->ecran_ && c->ecran_->isVisible(); }

    // Each path takes its Connexion by value: it outlives the call that starts it.
    static QCoro::Task<void> doLogin(Connexion self, QString email, QString motDePasse);
    static QCoro::Task<void> relierEnPlus(Connexion self, QString email, QString motDePasse);
    static QCoro::Task<void> parCleAcces(Connexion self);
    static QCoro::Task<void> biometrie(Connexion self);
    static QCoro::Task<void> entrer(Connexion self, UserModel user);
};

QCoro::Task<void> Connexion::entrer(Connexion self, UserModel user)
{
    co_await bootstrapNotificationsForUser();
    if (!self.ecranMontre())
        co_return;
    AppSession::instance().setUser(user);
    NavigationApp::entrerDansLApp();
}

QCoro::Task<void> Connexion::doLogin(Connexion self, QString email, QString motDePasse)
{
    std::exception_ptr echec;
    try {
        const std::optional<QString> actif = ActiveServerState::instance().activeServerId();
        if (self.serveur && self.serveur->id != actif)
            ApiClient::updateBaseUrl(self.serveur->url, self.serveur->id);
        const std::shared_ptr<HttpClient> client = ApiClient::clientPrincipal();
        if (!client)
            throw std::runtime_error("aucun client principal");
        const Json corps = corpsLogin(email, motDePasse);
        const HttpResponse reponse = co_await client->post(kLogin, HttpBody(corps));
        const Jetons jetons = jetonsDe(reponse);
        const std::optional<QString> id = self.serveur
                                              ? std::optional(self.serveur->id)
                                              : ActiveServerState::instance().activeServerId();
        co_await SecureStorage::saveTokens(jetons.access, jetons.refresh, id);
        const HttpResponse moi = co_await client->get(kMe);
        const UserModel user = utilisateurDe(moi);
        if (!user.isStaff) {
            co_await SecureStorage::clearTokens();
            self.maj([](LoginController::Etat &e) {
                e.erreur = textes::kPasStaff;
                e.reessayer = false;
                e.occupe = false;
            });
            co_return;
        }
        co_await LiaisonService::convertirSessionMotDePasse(
            id.value_or(ActiveServerState::instance().activeServerId().value_or(QString())));
        co_await entrer(self, user);
    } catch (...) {
        echec = std::current_exception();
    }
    if (echec) {
        const EchecConnexion e = EchecConnexion::lire(echec);
        const MessageEchec m = messageConnexion(e, self.serveur.has_value());
        qCInfo(lcConnexion) << "connexion refusée, statut" << e.status.value_or(0);
        if (m.activation && self.serveur) {
            self.maj([](LoginController::Etat &s) { s.occupe = false; });
            const auto ouvrir = CrochetsApp::instance().connexion.activationATerminer;
            if (ouvrir && self.c && self.c->ecran_) {
                // Built before the co_await: GCC 12 destroys temporaries of the expression twice.
                DemandeActivationConnexion demande{self.serveur->url, email.trimmed(), motDePasse};
                QCoro::Task<void> activation = ouvrir(self.c->ecran_, std::move(demande));
                co_await std::move(activation);
            } else {
                self.maj([&e](LoginController::Etat &s) {
                    s.erreur = e.detailTexte().value_or(textes::kInattendue);
                });
            }
        } else {
            self.maj([&m](LoginController::Etat &s) {
                s.erreur = m.texte;
                s.reessayer = m.reessayer;
            });
        }
    }
    self.maj([](LoginController::Etat &e) { e.occupe = false; });
}

QCoro::Task<void> Connexion::relierEnPlus(Connexion self, QString email, QString motDePasse)
{
    const SavedServer s = *self.serveur;
    std::exception_ptr echec;
    try {
        const std::shared_ptr<HttpClient> client = LiaisonService::clientPour(s.url);
        const Json corps = corpsLogin(email, motDePasse);
        const HttpResponse reponse = co_await client->post(kLogin, HttpBody(corps));
        const Jetons jetons = jetonsDe(reponse);
        co_await SecureStorage::saveTokens(jetons.access, jetons.refresh, s.id);
        const HttpResponse moi = co_await ApiClient::pour(s)->get(kMe);
        const UserModel user = utilisateurDe(moi);
        if (!user.isStaff) {
            co_await SecureStorage::clearTokens(s.id);
            self.maj([](LoginController::Etat &e) {
                e.erreur = textes::kPasStaff;
                e.reessayer = false;
                e.occupe = false;
            });
            co_return;
        }
        try {
            const std::shared_ptr<HttpClient> appareil =
                LiaisonService::clientPour(s.url, jetons.access);
            const HttpResponse r =
                co_await appareil->post(kEnregistrer, HttpBody(AppareilInfo::lire()));
            const std::optional<QString> a = r.json ? textOf(*r.json, "access") : std::nullopt;
            const std::optional<QString> f = r.json ? textOf(*r.json, "refresh") : std::nullopt;
            if (a && f)
                co_await SecureStorage::saveTokens(*a, *f, s.id);
        } catch (const std::exception &e) {
            qCInfo(lcConnexion) << "session d’appareil non ouverte :" << e.what();
        }
        try {
            co_await NotificationService::instance().enregistrerAppareilPour(s);
        } catch (const std::exception &e) {
            qCInfo(lcConnexion) << "notifications de l’espace ajouté non inscrites :" << e.what();
        }
        co_await EspacesAppareil::instance().charger();
        if (self.ecranMontre()) {
            self.maj([](LoginController::Etat &e) { e.occupe = false; });
            QPointer<QWidget> ecran = self.c->ecran_;
            // Screens pushed without the linking routes close here; the offer closes the others.
            if (setup::RoutesRelier::ouvertes() == 0)
                NavigationApp::pop(QVariant(s.id));
            co_await setup::proposerOuvertureEspace(ecran, s);
        }
    } catch (...) {
        echec = std::current_exception();
    }
    if (echec) {
        const MessageEchec m = messageAjout(EchecConnexion::lire(echec), s.name);
        self.maj([&m](LoginController::Etat &e) {
            e.erreur = m.texte;
            e.reessayer = m.reessayer;
        });
    }
    self.maj([](LoginController::Etat &e) { e.occupe = false; });
}

QCoro::Task<void> Connexion::parCleAcces(Connexion self)
{
    std::exception_ptr echec;
    try {
        const std::optional<QString> actif = ActiveServerState::instance().activeServerId();
        if (self.serveur && self.serveur->id != actif)
            ApiClient::updateBaseUrl(self.serveur->url, self.serveur->id);
        const std::shared_ptr<HttpClient> client = ApiClient::clientPrincipal();
        if (!client)
            throw std::runtime_error("aucun client principal");
        const std::optional<Json> reponse = co_await ClesAccesNatives::connecter(client);
        if (!reponse) {
            self.maj([](LoginController::Etat &e) { e.occupe = false; });
            co_return;
        }
        const std::optional<QString> a = textOf(*reponse, "access");
        const std::optional<QString> f = textOf(*reponse, "refresh");
        if (!a || !f)
            throw std::runtime_error("réponse de clé d’accès sans jetons");
        const std::optional<QString> id = self.serveur
                                              ? std::optional(self.serveur->id)
                                              : ActiveServerState::instance().activeServerId();
        co_await SecureStorage::saveTokens(*a, *f, id);
        ActiveServerState::instance().setAccessToken(*a);
        const HttpResponse moi = co_await client->get(kMe);
        const UserModel user = utilisateurDe(moi);
        if (!user.isStaff) {
            co_await SecureStorage::clearTokens();
            self.maj([](LoginController::Etat &e) {
                e.erreur = textes::kPasStaff;
                e.occupe = false;
            });
            co_return;
        }
        co_await entrer(self, user);
    } catch (...) {
        echec = std::current_exception();
    }
    if (echec) {
        const std::optional<MessageEchec> m = messageCleAcces(EchecConnexion::lire(echec));
        self.maj([](LoginController::Etat &e) { e.occupe = false; });
        if (!m)
            std::rethrow_exception(echec);  // the error reporter, without a message
        self.maj([&m](LoginController::Etat &e) {
            e.erreur = m->texte;
            e.reessayer = m->reessayer;
        });
    }
    self.maj([](LoginController::Etat &e) { e.occupe = false; });
}

QCoro::Task<void> Connexion::biometrie(Connexion self)
{
    if (!self.serveur)
        co_return;
    const bool ok =
        co_await VaultService::authenticate(QStringLiteral("Te connecter à ") + self.serveur->name);
    if (!ok) {
        self.maj([](LoginController::Etat &e) { e.occupe = false; });
        co_return;
    }
    const std::optional<IdentifiantsCoffre> lus =
        co_await VaultStorage::getCredentials(self.serveur->id);
    if (!lus) {
        self.maj([](LoginController::Etat &e) {
            e.occupe = false;
            e.erreur = textes::kAucunIdentifiant;
        });
        co_return;
    }
    self.maj([&lus](LoginController::Etat &e) {
        e.email = lus->email;
        e.motDePasse = lus->password;
    });
    co_await doLogin(self, lus->email, lus->password);
}

LoginController::LoginController(std::optional<SavedServer> serveur, QObject *parent)
    : QObject(parent), ajout_(serveur.has_value())
{
    etat_.serveur = std::move(serveur);
}

void LoginController::changer(const std::function<void(Etat &)> &f)
{
    Etat avant = etat_;
    f(etat_);
    if (!(avant == etat_))
        emit changed();
}

void LoginController::lancer(QCoro::Task<void> tache)
{
    // Not owned by the screen: a sign-in that ends after it closed still keeps its session.
    // Failures reach the error reporter; the screen shows its own messages.
    launch(nullptr, std::move(tache), [](const BrivoApiError &) {});
}

QCoro::Task<void> LoginController::ouvrir()
{
    QPointer<LoginController> self(this);
    if (!etat_.serveur)
        changer([](Etat &e) { e.serveur = AppPreferences::getActiveServer(); });
    const std::optional<SavedServer> serveur = etat_.serveur;
    if (serveur) {
        // Not awaited by the rest: the line shows the new identity when it comes.
        launch(this, [](QPointer<LoginController> c, SavedServer s) -> QCoro::Task<void> {
            const std::optional<SavedServer> neuf = co_await LiaisonService::rafraichirIdentite(s);
            if (c && neuf)
                c->changer([&neuf](Etat &e) { e.serveur = neuf; });
        }(self, *serveur));
    }
    const bool disponible = co_await VaultService::isAvailable();
    if (!self || !disponible || !serveur)
        co_return;
    const bool memorise = co_await VaultStorage::hasCredentials(serveur->id);
    if (self)
        changer([memorise](Etat &e) { e.identifiantsMemorises = memorise; });
}

void LoginController::setEmail(const QString &email)
{
    changer([&email](Etat &e) {
        e.email = email;
        e.erreurEmail.reset();
    });
}

void LoginController::setMotDePasse(const QString &motDePasse)
{
    changer([&motDePasse](Etat &e) {
        e.motDePasse = motDePasse;
        e.erreurMotDePasse.reset();
    });
}

void LoginController::basculerMotDePasse()
{
    changer([](Etat &e) { e.motDePasseCache = !e.motDePasseCache; });
}

bool LoginController::login()
{
    if (etat_.occupe)
        return false;
    const bool emailOk = etat_.email.contains(QLatin1Char('@'));
    const bool motOk = !etat_.motDePasse.isEmpty();
    changer([emailOk, motOk](Etat &e) {
        e.erreurEmail = emailOk ? std::nullopt : std::optional(kEmailInvalide);
        e.erreurMotDePasse = motOk ? std::nullopt : std::optional(kMotDePasseRequis);
    });
    if (!emailOk || !motOk)
        return false;
    changer([](Etat &e) {
        e.occupe = true;
        e.erreur.reset();
        e.reessayer = false;
    });
    Connexion c{this, etat_.serveur};
    if (ajout_)
        lancer(Connexion::relierEnPlus(c, etat_.email, etat_.motDePasse));
    else
        lancer(Connexion::doLogin(c, etat_.email, etat_.motDePasse));
    return true;
}

void LoginController::parCleAcces()
{
    if (etat_.occupe || ajout_)
        return;
    changer([](Etat &e) {
        e.occupe = true;
        e.erreur.reset();
        e.reessayer = false;
    });
    Connexion c{this, etat_.serveur};
    lancer(Connexion::parCleAcces(c));
}

void LoginController::loginWithBiometrics()
{
    if (etat_.occupe || !etat_.serveur)
        return;
    changer([](Etat &e) {
        e.occupe = true;
        e.erreur.reset();
    });
    Connexion c{this, etat_.serveur};
    lancer(Connexion::biometrie(c));
}

void LoginController::emailRetrouve(const QString &email)
{
    changer([&email](Etat &e) {
        e.email = email;
        e.motDePasse.clear();
        e.erreur.reset();
        e.reessayer = false;
    });
    emit focusMotDePasse();
}

}  // namespace brivo::auth
