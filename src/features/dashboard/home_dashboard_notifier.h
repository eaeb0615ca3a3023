#pragma once

#include "core/cache/brivo_cache.h"
#include "core/services/clock.h"
#include "features/dashboard/home_dashboard.h"

#include <qcoro/qcorotask.h>

#include <QObject>

#include <functional>
#include <optional>

namespace brivo::dashboard {

// What the state holder delivers: the dashboard and where it came from.
struct HomeLoad {
    HomeDashboard dashboard;
    CacheStatus status;
};

// The home payload's fetch: GET "/accounts/dashboard/home/" on the principal client, taken at
// each call; an empty body gives an empty map.
class HomeRepository final {
public:
    HomeRepository() = delete;
    static QCoro::Task<Json> loadRaw();
};

// Decodes a raw payload (a non-object counts as an empty map) and hands it to the system
// snapshot hook when one is set.
[[nodiscard]] HomeDashboard _parse(const Json &raw);

// The process-wide state of the home dashboard: loading, data or error, each possibly holding
// the previous load. Loads that overlap carry a generation: only the latest changes the state,
// except the first delivery of a build, which is always that build's result.
class HomeDashboardNotifier final : public QObject {
    Q_OBJECT
public:
    enum class Etat { Chargement, Donnees, Erreur };
    static inline const QString kCleCache = QStringLiteral("accueil-v2");
    static constexpr int kEssaisMax = 10;
    static constexpr std::int64_t kPremierDelaiMs = 200;
    static constexpr std::int64_t kDelaiMaxMs = 6400;

    static HomeDashboardNotifier &instance();

    using Fetch = std::function<QCoro::Task<Json>()>;
    // Replaces the fetch (tests); an empty one restores HomeRepository::loadRaw.
    void setFetch(Fetch fetch);
    // Hands every decoded payload to the system snapshot (raw map, dashboard).
    void setSurAccueil(std::function<void(const Json &, const HomeDashboard &)> hook);

    [[nodiscard]] Etat etat() const { return etat_; }
    [[nodiscard]] const std::optional<HomeLoad> &load() const { return load_; }
    [[nodiscard]] const QString &erreur() const { return erreur_; }
    [[nodiscard]] int generation() const { return generation_; }
    [[nodiscard]] bool construit() const { return construit_; }

    // Builds the state when it was never built (the screen's first watch).
    void assurer();
    // Invalidates the state and builds it anew (a change of user or workspace).
    void relire();
    // Fetches again skipping the cached copy; completes when the refresh is over.
    QCoro::Task<void> refresh();

    // Screens watching the state; with none, a change of user or workspace only forgets the
    // state, and the next watch builds it anew.
    void surveiller(int delta);
    [[nodiscard]] int observateurs() const { return observateurs_; }

    // Back to the start state (tests).
    void reset();

signals:
    void changed();

private:
    HomeDashboardNotifier();
    QCoro::Task<void> construire(int build, int g);
    void echecConstruction(int build, const QString &message, bool programmation);
    void poser(Etat etat, std::optional<HomeLoad> load, QString erreur = {});
    Fetch fetch() const;

    Fetch fetch_;
    std::function<void(const Json &, const HomeDashboard &)> surAccueil_;
    Etat etat_ = Etat::Chargement;
    std::optional<HomeLoad> load_;
    QString erreur_;
    int generation_ = 0;
    int build_ = 0;
    int essais_ = 0;
    bool construit_ = false;
    void arreterRelance();
    void invalider();
    Clock *horlogeRelance_ = nullptr;
    Clock::TimerId relance_ = 0;
    int observateurs_ = 0;
};

}  // namespace brivo::dashboard
