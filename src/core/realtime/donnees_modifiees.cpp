#include "core/realtime/donnees_modifiees.h"

#include "core/realtime/realtime_hub.h"

namespace brivo {

struct AbonnementDonnees::State {
    QSet<QString> modules;
    std::function<void()> fn;
    QMetaObject::Connection connection;
    Timer timer;
    bool paused = false;
    bool heldWhilePaused = false;
    bool cancelled = false;

    [[nodiscard]] bool matches(const QSet<QString> &signal) const
    {
        return modules.contains(DonneesModifiees::kTout) || signal.contains(DonneesModifiees::kTout)
               || modules.intersects(signal);
    }
    void arm(const std::shared_ptr<State> &self)
    {
        std::weak_ptr<State> weak = self;
        timer.start(DonneesModifiees::kDebounceMs, [weak]() {
            if (std::shared_ptr<State> s = weak.lock(); s && !s->cancelled) {
                const std::function<void()> fn = s->fn;
                fn();
            }
        });
    }
};

void AbonnementDonnees::cancel()
{
    if (!state_)
        return;
    state_->timer.stop();
    state_->cancelled = true;
    QObject::disconnect(state_->connection);
}

void AbonnementDonnees::pause()
{
    if (state_)
        state_->paused = true;
}

void AbonnementDonnees::resume()
{
    if (!state_ || !state_->paused)
        return;
    state_->paused = false;
    if (std::exchange(state_->heldWhilePaused, false) && !state_->cancelled)
        state_->arm(state_);
}

bool AbonnementDonnees::isActive() const { return state_ && !state_->cancelled; }

DonneesModifiees &DonneesModifiees::instance()
{
    static DonneesModifiees *bus = new DonneesModifiees();
    return *bus;
}

DonneesModifiees::DonneesModifiees()
{
    RealtimeHub::instance().on({kTypeFrame}, this,
                               [this](const Json &frame) { signaler(modulesDe(frame)); });
    connect(&CycleDeVie::instance(), &CycleDeVie::changed, this, &DonneesModifiees::auCycleDeVie);
}

QSet<QString> DonneesModifiees::modulesDe(const Json &frame)
{
    QSet<QString> out;
    const Json *modules = member(frame, "modules");
    if (!modules || !modules->is_array())
        return out;
    for (const Json &m : *modules)
        out.insert(asText(m));
    return out;
}

void DonneesModifiees::signaler(const QSet<QString> &modules)
{
    if (!modules.isEmpty())
        emit flux(modules);
}

AbonnementDonnees DonneesModifiees::ecouter(QSet<QString> modules, std::function<void()> fn)
{
    AbonnementDonnees handle;
    auto state = std::make_shared<AbonnementDonnees::State>();
    state->modules = std::move(modules);
    state->fn = std::move(fn);
    // The subscription lives until it is cancelled, even when its handle is dropped.
    state->connection =
        connect(this, &DonneesModifiees::flux, this, [s = state](const QSet<QString> &signal) {
            if (s->cancelled || !s->matches(signal))
                return;
            if (s->paused) {
                s->heldWhilePaused = true;
                return;
            }
            s->arm(s);
        });
    handle.state_ = std::move(state);
    return handle;
}

void DonneesModifiees::auCycleDeVie(EtatCycleDeVie etat)
{
    if (etat == EtatCycleDeVie::paused || etat == EtatCycleDeVie::hidden) {
        if (!absentDepuis_)
            absentDepuis_ = Clock::instance().elapsedMs();
        return;
    }
    if (etat != EtatCycleDeVie::resumed)
        return;
    const std::optional<std::int64_t> depuis = std::exchange(absentDepuis_, std::nullopt);
    if (depuis && Clock::instance().elapsedMs() - *depuis >= kAbsenceMs)
        signaler({kTout});
}

void RelectureAuto::relireQuandModifie(QSet<QString> modules, std::function<void()> reload)
{
    QPointer<QObject> owner = owner_;
    const bool hasOwner = hasOwner_;
    handles_.push_back(DonneesModifiees::instance().ecouter(
        std::move(modules), [owner, hasOwner, reload = std::move(reload)]() {
            if (hasOwner && !owner)
                return;  // the screen is gone
            reload();
        }));
}

void RelectureAuto::dispose()
{
    for (AbonnementDonnees &h : handles_)
        h.cancel();
    handles_.clear();
}

}  // namespace brivo
