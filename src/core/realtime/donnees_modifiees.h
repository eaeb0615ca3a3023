#pragma once

// The data-changed bus: module keys changed on the server (realtime frames) or locally,
// delivered to each subscriber once per burst; and the reload helper of screens.

#include "core/json/brivo_json.h"
#include "core/realtime/cycle_de_vie.h"
#include "core/services/clock.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace brivo {

// The handle of one subscription made with DonneesModifiees::ecouter.
class AbonnementDonnees final {
public:
    AbonnementDonnees() = default;
    // Cancels the pending debounce, then the subscription.
    void cancel();
    // While paused, matching signals are held and delivered on resume.
    void pause();
    void resume();
    [[nodiscard]] bool isActive() const;

private:
    friend class DonneesModifiees;
    struct State;
    std::shared_ptr<State> state_;
};

class DonneesModifiees final : public QObject {
    Q_OBJECT
public:
    static DonneesModifiees &instance();

    static constexpr std::int64_t kDebounceMs = 400;
    static constexpr std::int64_t kAbsenceMs = 30000;
    static inline const QString kTout = QStringLiteral("*");
    static inline const QString kTypeFrame = QStringLiteral("donnees.modifiees");

    // Broadcasts a non-empty set of module keys ("*": everything).
    void signaler(const QSet<QString> &modules);
    // Calls fn once, 400 ms after the last of a burst of signals naming one of `modules`.
    AbonnementDonnees ecouter(QSet<QString> modules, std::function<void()> fn);

    // The module keys of a realtime frame (empty when it names none).
    [[nodiscard]] static QSet<QString> modulesDe(const Json &frame);

signals:
    // Every signal, undebounced.
    void flux(const QSet<QString> &modules);

private:
    DonneesModifiees();
    void auCycleDeVie(EtatCycleDeVie etat);
    std::optional<std::int64_t> absentDepuis_;
};

// Gives a screen a one-line reload on data changes while it lives; the owner's destruction
// (or dispose) cancels every subscription with its pending debounce.
class RelectureAuto final {
public:
    explicit RelectureAuto(QObject *owner = nullptr) : owner_(owner), hasOwner_(owner != nullptr) {}
    ~RelectureAuto() { dispose(); }
    RelectureAuto(const RelectureAuto &) = delete;
    RelectureAuto &operator=(const RelectureAuto &) = delete;

    void relireQuandModifie(QSet<QString> modules, std::function<void()> reload);
    void dispose();
    [[nodiscard]] std::size_t count() const { return handles_.size(); }

private:
    QPointer<QObject> owner_;
    bool hasOwner_ = false;
    std::vector<AbonnementDonnees> handles_;
};

}  // namespace brivo
