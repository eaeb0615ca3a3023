#pragma once

#include "features/contrat/crochets_app.h"

#include <qcoro/qcorotask.h>

#include <QString>

#include <functional>
#include <optional>

namespace brivo {

// Reacts when the service ends this device's session on the active server: the user's kept
// secrets go, keys lock, notifications stop (4 s at most), then the router moves to the
// set-up screen with a message, and only then is the user signed out.
class FinDeSessionAppareil final {
public:
    FinDeSessionAppareil() = delete;

    static constexpr std::int64_t kDelaiNotificationsMs = 4000;
    static inline const QString kNomParDefaut = QStringLiteral("ton espace Brivo DAV");

    // Hooks of subsystems not reached from here (in the app's hook slots); unset ones are skipped.
    using Crochets = CrochetsFinSession;
    static Crochets &crochets();

    // The message shown on the set-up screen for an end reason and a server name.
    [[nodiscard]] static QString message(const QString &raison, const QString &nom);

    // Listens to the HTTP client's session ends (once per process).
    static void ecouter();
    // Handles the current end (the listener's body).
    static QCoro::Task<void> surFin();
};

inline void ecouterFinDeSessionAppareil() { FinDeSessionAppareil::ecouter(); }

}  // namespace brivo
