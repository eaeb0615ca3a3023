#include "features/dashboard/home_dashboard_notifier.h"

#include "core/api/api_client.h"
#include "core/api/http_client.h"
#include "core/erreurs/launch.h"
#include "core/session/app_session.h"
#include "core/storage/active_server_state.h"

#include <stdexcept>

namespace brivo::dashboard {

QCoro::Task<Json> HomeRepository::loadRaw()
{
    std::shared_ptr<HttpClient> client = ApiClient::clientPrincipal();
    if (!client)
        throw BrivoApiError::reseau();
    const HttpResponse r = co_await client->get(QStringLiteral("/accounts/dashboard/home/"));
    if (!r.json || r.json->is_null())
        co_return Json::object();
    co_return *r.json;
}

HomeDashboard _parse(const Json &raw)
{
    const Json map = raw.is_object() ? raw : Json::object();
    return HomeDashboard::fromJson(map);
}

HomeDashboardNotifier &HomeDashboardNotifier::instance()
{
    static HomeDashboardNotifier *n = new HomeDashboardNotifier;
    return *n;
}

HomeDashboardNotifier::HomeDashboardNotifier()
{
    connect(&AppSession::instance(), &AppSession::userChanged, this,
            &HomeDashboardNotifier::invalider);
    connect(&ActiveServerState::instance(), &ActiveServerState::workspaceChanged, this,
            &HomeDashboardNotifier::invalider);
}

void HomeDashboardNotifier::invalider()
{
    if (!construit_)
        return;
    if (observateurs_ > 0) {
        relire();
        return;
    }
    // Nobody watches: forget everything, another user must never see this dashboard.
    arreterRelance();
    ++build_;
    ++generation_;
    construit_ = false;
    etat_ = Etat::Chargement;
    load_.reset();
    erreur_.clear();
}

void HomeDashboardNotifier::surveiller(int delta)
{
    observateurs_ = std::max(0, observateurs_ + delta);
}

void HomeDashboardNotifier::arreterRelance()
{
    // The clock may have been replaced since (tests): only the one that holds it can cancel.
    if (relance_ && horlogeRelance_ == &Clock::instance())
        horlogeRelance_->cancel(relance_);
    relance_ = 0;
    horlogeRelance_ = nullptr;
}

void HomeDashboardNotifier::setFetch(Fetch fetch) { fetch_ = std::move(fetch); }

void HomeDashboardNotifier::setSurAccueil(
    std::function<void(const Json &, const HomeDashboard &)> hook)
{
    surAccueil_ = std::move(hook);
}

HomeDashboardNotifier::Fetch HomeDashboardNotifier::fetch() const
{
    return fetch_ ? fetch_ : Fetch(&HomeRepository::loadRaw);
}

void HomeDashboardNotifier::poser(Etat etat, std::optional<HomeLoad> load, QString erreur)
{
    etat_ = etat;
    load_ = std::move(load);
    erreur_ = std::move(erreur);
    emit changed();
}

void HomeDashboardNotifier::assurer()
{
    if (!construit_)
        relire();
}

void HomeDashboardNotifier::relire()
{
    construit_ = true;
    arreterRelance();
    essais_ = 0;
    const int build = ++build_;
    const int g = ++generation_;
    // The loading state still holds the previous load: the screen keeps showing it.
    poser(Etat::Chargement, load_);
    launch(this, construire(build, g));
}

QCoro::Task<void> HomeDashboardNotifier::construire(int build, int g)
{
    auto premiere = std::make_shared<bool>(true);
    auto decode = [this](const Json &raw) {
        HomeDashboard d = _parse(raw);
        if (surAccueil_)
            surAccueil_(raw.is_object() ? raw : Json::object(), d);
        return d;
    };
    QString message;
    bool programmation = false;
    try {
        std::function<void(const HomeDashboard &, const CacheStatus &)> livrer =
            [this, build, g, premiere](const HomeDashboard &d, const CacheStatus &s) {
                if (build != build_)
                    return;  // a newer build replaced this one
                if (*premiere) {
                    *premiere = false;
                    essais_ = 0;
                    poser(Etat::Donnees, HomeLoad{d, s});
                } else if (generation_ == g) {
                    poser(Etat::Donnees, HomeLoad{d, s});
                }
            };
        std::function<HomeDashboard(const Json &)> decoder = decode;
        QCoro::Task<void> lecture =
            BrivoCache::instance().swr<HomeDashboard>(kCleCache, fetch(), livrer, decoder);
        co_await std::move(lecture);
        co_return;
    } catch (const std::logic_error &e) {
        message = QString::fromUtf8(e.what());
        programmation = true;
    } catch (...) {
        message = BrivoApiError::from(std::current_exception()).display();
    }
    if (!*premiere) {
        // The build already has its result; a later failure only marks the held data.
        if (build == build_ && generation_ == g && load_) {
            HomeLoad l = *load_;
            l.status.error = BrivoApiError(0, QString(), message);
            poser(Etat::Donnees, l);
        }
        co_return;
    }
    echecConstruction(build, message, programmation);
}

void HomeDashboardNotifier::echecConstruction(int build, const QString &message, bool programmation)
{
    if (build != build_)
        return;
    poser(Etat::Erreur, load_, message);
    if (programmation || essais_ >= kEssaisMax)
        return;
    const std::int64_t attente = std::min(kPremierDelaiMs << essais_, kDelaiMaxMs);
    ++essais_;
    horlogeRelance_ = &Clock::instance();
    relance_ = horlogeRelance_->schedule(attente, [this, build]() {
        relance_ = 0;
        horlogeRelance_ = nullptr;
        if (build != build_)
            return;
        const int g = ++generation_;
        launch(this, construire(build, g));
    });
}

QCoro::Task<void> HomeDashboardNotifier::refresh()
{
    const int g = ++generation_;
    const std::optional<HomeLoad> tenu = load_;
    auto decode = [this](const Json &raw) {
        HomeDashboard d = _parse(raw);
        if (surAccueil_)
            surAccueil_(raw.is_object() ? raw : Json::object(), d);
        return d;
    };
    // The fetch's failure is kept: with a cached copy the cache swallows it when asked to
    // skip the copy, and the copy must still come back with the error.
    auto echecFetch = std::make_shared<std::exception_ptr>();
    Fetch f = fetch();
    auto suivi = [f, echecFetch]() -> QCoro::Task<Json> {
        try {
            co_return co_await f();
        } catch (...) {
            *echecFetch = std::current_exception();
            throw;
        }
    };
    auto livre = std::make_shared<bool>(false);
    bool echec = false;
    QString message;
    try {
        std::function<void(const HomeDashboard &, const CacheStatus &)> livrer =
            [this, g, livre](const HomeDashboard &d, const CacheStatus &s) {
                *livre = true;
                if (generation_ == g)
                    poser(Etat::Donnees, HomeLoad{d, s});
            };
        std::function<HomeDashboard(const Json &)> decoder = decode;
        QCoro::Task<void> lecture =
            BrivoCache::instance().swr<HomeDashboard>(kCleCache, suivi, livrer, decoder, true);
        co_await std::move(lecture);
    } catch (...) {
        echec = true;
        message = BrivoApiError::from(std::current_exception()).display();
    }
    if (!echec && !*livre && *echecFetch) {
        if (generation_ != g)
            co_return;
        if (std::optional<CacheEntry> copie = BrivoCache::instance().read(kCleCache)) {
            try {
                poser(Etat::Donnees,
                      HomeLoad{_parse(copie->data), CacheStatus{copie->savedAt, true,
                                                                BrivoApiError::from(*echecFetch)}});
                co_return;
            } catch (...) {
            }
        }
        echec = true;
        message = BrivoApiError::from(*echecFetch).display();
    }
    if (!echec || generation_ != g)
        co_return;
    if (tenu)
        poser(Etat::Donnees, tenu);
    else
        poser(Etat::Erreur, std::nullopt, message);
}

void HomeDashboardNotifier::reset()
{
    arreterRelance();
    fetch_ = {};
    surAccueil_ = {};
    etat_ = Etat::Chargement;
    load_.reset();
    erreur_.clear();
    generation_ = 0;
    ++build_;
    essais_ = 0;
    construit_ = false;
}

}  // namespace brivo::dashboard
