#include "app/demarrage/splash_page.h"

#include "app/demarrage/cibles_notifications.h"
#include "app/demarrage/gestes_notifications.h"
#include "app/demarrage/ouverture_splash.h"
#include "app/routeur/app_router.h"
#include "app/routeur/app_routes.h"
#include "core/api/api_client.h"
#include "core/api/brivo_api_error.h"
#include "core/api/http_client.h"
#include "core/crypto/liaison_service.h"
#include "core/espaces/ouverture_session.h"
#include "core/storage/keychain_backend.h"
#include "core/storage/preferences_store.h"
#include "core/storage/secure_storage.h"
#include "core/session/app_session.h"
#include "design/components/brivo_confirm.h"
#include "design/kit/brivo_motion.h"
#include "design/kit/frame_scheduler.h"
#include "design/kit/window_root.h"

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

SplashPage::Sources sourcesParDefaut()
{
    SplashPage::Sources s;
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

SplashPage::Sources &SplashPage::sources()
{
    static Sources s = sourcesParDefaut();
    return s;
}

void SplashPage::reinitialiserSources() { sources() = sourcesParDefaut(); }

bool &SplashPage::dejaDecide()
{
    static bool decide = false;
    return decide;
}

SplashPage::SplashPage(QWidget *parent)
    : QWidget(parent), debutMs_(Clock::instance().elapsedMs())
{
    setObjectName(QStringLiteral("splash"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    construireBlocHorsLigne();
    // After the first frame: the scene decision, then the start decision.
    FrameScheduler::instance().afterFrame(this, [this]() { (void)demarrer(); });
}

SplashPage::~SplashPage() = default;

double SplashPage::secondes() const
{
    const double ecoule = double(Clock::instance().elapsedMs() - debutMs_) / 1000.0;
    return std::fmod(ecoule, 3600.0) + 10.2;
}

double SplashPage::entree() const
{
    if (!entreeDebutMs_)
        return 0.0;
    const double t = double(Clock::instance().elapsedMs() - *entreeDebutMs_) / double(kEntreeMs);
    return std::clamp(t, 0.0, 1.0);
}

void SplashPage::changer()
{
    const bool anime = scene_ || choix_.has_value();
    if (anime && !anim_.isActive()) {
        QPointer<SplashPage> self(this);
        anim_.startPeriodic(16, [self]() {
            if (self)
                self->tick();
        });
    } else if (!anime) {
        anim_.stop();
    }
    construireChoix();
    placer();
    update();
    emit etatChange();
}

QCoro::Task<void> SplashPage::demarrer()
{
    QPointer<SplashPage> self(this);
    co_await deciderScene();
    if (!self)
        co_return;
    co_await decider();
}

QCoro::Task<void> SplashPage::deciderScene()
{
    QPointer<SplashPage> self(this);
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
    // The entrance starts a moment later; the decision does not wait for it.
    if (joue)
        Clock::instance().schedule(kEntreeDelaiMs, [self]() {
            if (self)
                self->entreeDebutMs_ = Clock::instance().elapsedMs();
        });
    co_return;
}

QCoro::Task<void> SplashPage::decider()
{
    QPointer<SplashPage> self(this);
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

    if (AppRouter::liaisonEnAttente.isValid()) {
        const QVariant demande = std::exchange(AppRouter::liaisonEnAttente, QVariant());
        AppRouter::liaisonCourante = demande;
        go(QStringLiteral("/liaison"), demande);
        co_return;
    }
    if (AppRouter::lienARejouer) {
        const QString lien = *AppRouter::lienARejouer;
        if (AppRoutes::estPublic(QUrl(lien).path())) {
            AppRouter::lienARejouer.reset();
            go(lien);
            co_return;
        }
    }
    if (migration) {
        go(QStringLiteral("/nouvelle-connexion"));
        co_return;
    }
    if (AppSession::instance().user()) {
        (void)sortir([]() { AppRouter::entrerDansLApp(); });
        co_return;
    }
    const QList<SavedServer> serveurs = AppPreferences::getServers();
    if (serveurs.isEmpty()) {
        go(QStringLiteral("/installation"));
        co_return;
    }
    std::optional<SavedServer> actif = AppPreferences::getActiveServer();
    const bool sansChoix = basculeVue || AppRouter::lienARejouer.has_value() ||
                           sources().reunionEnAttente() || sources().basculeParLien();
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
            choixDebutMs_ = Clock::instance().elapsedMs();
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

void SplashPage::refuserTrousseau(const QString &message)
{
    qDebug().noquote() << QStringLiteral("Trousseau : lecture de la session refusée (") + message +
                              QStringLiteral(")");
    horsLigne_ = true;
    trousseauRefuse_ = true;
    changer();
}

QCoro::Task<void> SplashPage::ouvrir(SavedServer serveur)
{
    QPointer<SplashPage> self(this);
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
        (void)sortir([]() { AppRouter::entrerDansLApp(); });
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

void SplashPage::choisir(SavedServer serveur, std::optional<std::int64_t> workspace)
{
    (void)choisirEtOuvrir(std::move(serveur), workspace);
}

QCoro::Task<void> SplashPage::choisirEtOuvrir(SavedServer serveur,
                                              std::optional<std::int64_t> workspace)
{
    QPointer<SplashPage> self(this);
    if (workspace)
        sources().memoriserProjet(serveur.id, *workspace);
    choix_.reset();
    orbePosee_ = false;
    changer();
    co_await ouvrir(std::move(serveur));
}

void SplashPage::go(const QString &path, QVariant extra)
{
    const QString cible = path;
    (void)sortir([cible, extra]() { AppRouter::go(cible, extra); });
}

QCoro::Task<void> SplashPage::sortir(std::function<void()> action)
{
    QPointer<SplashPage> self(this);
    if (sortie_)
        co_return;
    sortie_ = true;
    const bool reduit = BrivoMotion::reduced();
    if (scene_) {
        const std::int64_t reste = kSceneMinMs - (Clock::instance().elapsedMs() - debutMs_);
        if (!reduit && reste > 0) {
            co_await delay(reste);
            if (!self)
                co_return;
        }
        if (!reduit) {
            // Over the window root that holds the routes, else the whole window.
            QWidget *racine = window();
            for (QWidget *w = parentWidget(); w; w = w->parentWidget())
                if (qobject_cast<WindowRoot *>(w))
                    racine = w;
            OuvertureSplash::inserer(racine, secondes());
        }
    }
    action();
}

void SplashPage::reessayer()
{
    horsLigne_ = false;
    trousseauRefuse_ = false;
    changer();
    (void)decider();
}

void SplashPage::toutEffacer(QWidget *ancre) { (void)effacerTout(QPointer<QWidget>(ancre)); }

QCoro::Task<void> SplashPage::effacerTout(QPointer<QWidget> ancre)
{
    QPointer<SplashPage> self(this);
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
