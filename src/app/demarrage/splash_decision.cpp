#include "app/demarrage/splash_decision.h"

#include "app/demarrage/cibles_notifications.h"
#include "app/demarrage/gestes_notifications.h"
#include "app/routeur/app_router.h"
#include "app/routeur/app_routes.h"
#include "core/api/api_client.h"
#include "core/api/brivo_api_error.h"
#include "core/api/http_client.h"
#include "core/crypto/liaison_service.h"
#include "core/espaces/ouverture_session.h"
#include "core/services/clock.h"
#include "core/session/app_session.h"
#include "core/storage/keychain_backend.h"
#include "core/storage/preferences_store.h"
#include "core/storage/secure_storage.h"
#include "design/components/brivo_confirm.h"
#include "design/kit/screen_task.h"

#include <QDebug>
#include <QUrl>

namespace brivo {

namespace {

// A server's access token, or the keychain's refusal to read it.
struct LectureJeton {
    std::optional<QString> jeton;
    std::optional<QString> refus;
};

QCoro::Task<LectureJeton> lireJeton(QString serverId)
{
    LectureJeton lu;
    try {
        const std::optional<QString> id = serverId;
        lu.jeton = co_await SecureStorage::getAccessToken(id);
    } catch (const KeychainError &e) {
        lu.refus = e.message();
    }
    co_return lu;
}

SplashDecision::Sources sourcesParDefaut()
{
    SplashDecision::Sources s;
    s.migrer = []() { return migrerVersConnexionQr(); };
    s.attendreBascule = []() { return GestesNotifications::attendreBascule(); };
    s.basculeParLien = []() { return false; };
    s.reunionEnAttente = []() { return CiblesNotifications::pendingMeetingId.has_value(); };
    s.ouvrirSession = [](UserModel user) { return ouvrirSessionActive(std::move(user)); };
    s.memoriserProjet = [](const QString &, std::optional<std::int64_t>) {};
    s.oublierTout = []() -> QCoro::Task<void> { co_return; };
    s.confirmer = [](QWidget *ancre) -> QCoro::Task<bool> {
        BrivoConfirmOptions options;
        options.title = QStringLiteral("Tout effacer ?");
        options.confirmLabel = QStringLiteral("Tout effacer");
        options.danger = true;
        QString message = QStringLiteral(
            "Les espaces enregistrés sur cet appareil, leurs sessions et le cache seront "
            "effacés. Rien n’est supprimé sur tes espaces Brivo DAV : il suffira de te "
            "reconnecter.");
        QWidget *a = ancre;
        const bool ok = co_await brivoConfirm(a, std::move(message), std::move(options));
        co_return ok;
    };
    return s;
}

}  // namespace

SplashDecision::Sources &SplashDecision::sources()
{
    // The defaults go in the slots that no one filled before the first decision.
    static Sources &s = [](Sources &k) -> Sources & {
        const Sources defaut = sourcesParDefaut();
        const auto remplir = [](auto &slot, const auto &valeur) {
            if (!slot)
                slot = valeur;
        };
        remplir(k.migrer, defaut.migrer);
        remplir(k.attendreBascule, defaut.attendreBascule);
        remplir(k.basculeParLien, defaut.basculeParLien);
        remplir(k.reunionEnAttente, defaut.reunionEnAttente);
        remplir(k.ouvrirSession, defaut.ouvrirSession);
        remplir(k.memoriserProjet, defaut.memoriserProjet);
        remplir(k.oublierTout, defaut.oublierTout);
        remplir(k.confirmer, defaut.confirmer);
        return k;
    }(CrochetsApp::instance().demarrage);
    return s;
}

void SplashDecision::reinitialiserSources() { sources() = sourcesParDefaut(); }

bool &SplashDecision::dejaDecide()
{
    static bool decide = false;
    return decide;
}

SplashDecision::SplashDecision(QObject *parent) : QObject(parent) {}

QCoro::Task<void> SplashDecision::demarrer()
{
    QPointer<SplashDecision> self(this);
    co_await deciderScene();
    if (!self)
        co_return;
    co_await decider();
}

QCoro::Task<void> SplashDecision::deciderScene()
{
    QPointer<SplashDecision> self(this);
    bool joue = false;
    try {
        joue = PreferencesStore::instance().boolean(kLogoVu) != std::optional<bool>(true);
    } catch (const std::exception &) {
        joue = false;
    }
    if (joue) {
        try {
            PreferencesStore::instance().setBool(kLogoVu, true);
        } catch (const std::exception &) {
            // A failed write leaves the scene on.
        }
    }
    if (!self)
        co_return;
    scene_ = joue;
    changer();
    co_return;
}

QCoro::Task<void> SplashDecision::decider()
{
    QPointer<SplashDecision> self(this);
    const bool premiere = !dejaDecide();
    dejaDecide() = true;

    const std::function<QCoro::Task<bool>()> attendre = sources().attendreBascule;
    const bool basculeVue = co_await attendre();
    if (!self)
        co_return;

    const std::function<QCoro::Task<bool>()> migrer = sources().migrer;
    const bool migration = co_await migrer();
    if (!self)
        co_return;

    if (AppRouter::liaisonEnAttente().isValid()) {
        const QVariant demande = AppRouter::prendreLiaison();
        go(QStringLiteral("/liaison"), demande);
        co_return;
    }
    if (AppRouter::lienARejouer()) {
        const QString lien = *AppRouter::lienARejouer();
        if (AppRoutes::estPublic(QUrl(lien).path())) {
            AppRouter::oublierLien();
            go(lien);
            co_return;
        }
    }
    if (migration) {
        go(QStringLiteral("/nouvelle-connexion"));
        co_return;
    }
    if (AppSession::instance().user()) {
        entrer();
        co_return;
    }
    const QList<SavedServer> serveurs = AppPreferences::getServers();
    if (serveurs.isEmpty()) {
        go(QStringLiteral("/installation"));
        co_return;
    }
    std::optional<SavedServer> actif = AppPreferences::getActiveServer();
    const bool sansChoix = basculeVue || AppRouter::lienARejouer().has_value()
                           || sources().reunionEnAttente() || sources().basculeParLien();
    if (serveurs.size() > 1 && (premiere || !actif) && !sansChoix) {
        QList<SavedServer> avecSession;
        for (const SavedServer &s : serveurs) {
            const QString id = s.id;
            const LectureJeton lu = co_await lireJeton(id);
            if (!self)
                co_return;
            if (lu.refus) {
                refuserTrousseau(*lu.refus);
                co_return;
            }
            if (lu.jeton)
                avecSession.append(s);
        }
        if (avecSession.size() > 1) {
            choix_ = avecSession;
            orbePosee_ = !scene_;
            changer();
            co_await delay(kOrbePoseeMs);
            if (self && choix_) {
                orbePosee_ = true;
                changer();
            }
            co_return;
        }
        if (avecSession.size() == 1)
            actif = avecSession.constFirst();
    }
    if (!actif) {
        if (serveurs.size() > 1) {
            go(QStringLiteral("/instances"));
            co_return;
        }
        actif = serveurs.constFirst();
    }
    const SavedServer ouvert = *actif;
    co_await ouvrir(ouvert);
}

void SplashDecision::refuserTrousseau(const QString &message)
{
    qDebug().noquote() << QStringLiteral("Trousseau : lecture de la session refusée (") + message
                              + QStringLiteral(")");
    horsLigne_ = true;
    trousseauRefuse_ = true;
    changer();
}

QCoro::Task<void> SplashDecision::ouvrir(SavedServer serveur)
{
    QPointer<SplashDecision> self(this);
    // The one switch: stores the active server, rebuilds the client, tells the followers.
    ApiClient::updateBaseUrl(serveur.url, serveur.id);

    const QString idServeur = serveur.id;
    const LectureJeton lu = co_await lireJeton(idServeur);
    if (!self)
        co_return;
    if (lu.refus) {
        refuserTrousseau(*lu.refus);
        co_return;
    }
    if (!lu.jeton) {
        go(QStringLiteral("/installation"));
        co_return;
    }

    std::exception_ptr echec;
    try {
        const std::shared_ptr<HttpClient> client = ApiClient::clientPrincipal();
        if (!client)
            throw std::runtime_error("aucun client principal");
        const QString chemin = QStringLiteral("/accounts/me/");
        const QList<QPair<QString, QString>> requete;
        const HttpResponse reponse = co_await client->get(chemin, requete);
        const std::optional<UserModel> user =
            reponse.json ? UserModel::fromJson(*reponse.json) : std::nullopt;
        if (!user)
            throw std::runtime_error("réponse illisible de /accounts/me/");
        if (!user->isStaff) {
            const std::optional<QString> id = serveur.id;
            co_await SecureStorage::clearTokens(id);
            if (self)
                go(QStringLiteral("/installation"));
            co_return;
        }
        const std::function<QCoro::Task<void>(UserModel)> ouvrirSession = sources().ouvrirSession;
        UserModel u = *user;
        co_await ouvrirSession(std::move(u));
        if (!self)
            co_return;
        entrer();
        co_return;
    } catch (...) {
        echec = std::current_exception();
    }
    const BrivoApiError erreur = BrivoApiError::from(echec);
    std::optional<QString> refresh;
    try {
        const std::optional<QString> id = serveur.id;
        refresh = co_await SecureStorage::getRefreshToken(id);
    } catch (const std::exception &) {
        refresh.reset();
    }
    if (!self)
        co_return;
    if (erreur.status() == 0) {
        horsLigne_ = true;
        changer();
    } else if (!refresh || erreur.status() == 403) {
        go(QStringLiteral("/installation"));
    } else {
        horsLigne_ = true;
        changer();
    }
}

void SplashDecision::choisir(SavedServer serveur, std::optional<std::int64_t> workspace)
{
    launch(this, choisirEtOuvrir(std::move(serveur), workspace));
}

QCoro::Task<void> SplashDecision::choisirEtOuvrir(SavedServer serveur,
                                                  std::optional<std::int64_t> workspace)
{
    QPointer<SplashDecision> self(this);
    if (workspace)
        sources().memoriserProjet(serveur.id, *workspace);
    choix_.reset();
    orbePosee_ = false;
    changer();
    co_await ouvrir(std::move(serveur));
}

void SplashDecision::go(const QString &path, QVariant extra)
{
    emit sortie(Sortie{path, std::move(extra)});
}

void SplashDecision::entrer() { emit sortie(Sortie{}); }

void SplashDecision::reessayer()
{
    horsLigne_ = false;
    trousseauRefuse_ = false;
    changer();
    launch(this, decider());
}

void SplashDecision::toutEffacer(QWidget *ancre)
{
    launch(ancre, effacerTout(QPointer<QWidget>(ancre)));
}

QCoro::Task<void> SplashDecision::effacerTout(QPointer<QWidget> ancre)
{
    QPointer<SplashDecision> self(this);
    const std::function<QCoro::Task<bool>(QWidget *)> confirmer = sources().confirmer;
    QWidget *a = ancre.data();
    const bool ok = co_await confirmer(a);
    if (!ok || !self)
        co_return;
    AppSession::instance().setUser(std::nullopt);
    const std::function<QCoro::Task<void>()> oublier = sources().oublierTout;
    co_await oublier();
    co_await SecureStorage::clearAll();
    AppPreferences::saveServers({});
    AppPreferences::clearActiveServerId();
    AppPreferences::clearApiUrl();
    if (!self)
        co_return;
    horsLigne_ = false;
    changer();
    go(QStringLiteral("/installation"));
}

}  // namespace brivo
