#pragma once

// The spaces saved on this computer as the screens list them, and the two ways of letting one
// go: signing this computer out of it, or removing it from the computer.

#include "core/storage/app_preferences.h"

#include <QList>
#include <QObject>

#include <qcoro/qcorotask.h>

#include <optional>

namespace brivo {

class EspacesAppareil final : public QObject {
    Q_OBJECT
public:
    static EspacesAppareil &instance();

    [[nodiscard]] const QList<SavedServer> &espaces() const { return espaces_; }
    // The listed space the principal client works on, or none.
    [[nodiscard]] std::optional<SavedServer> actif() const;
    // Reads the saved servers again and tells the listeners.
    QCoro::Task<void> charger();

    void resetForTests();

signals:
    void changed();

private:
    EspacesAppareil() = default;
    QList<SavedServer> espaces_;
};

// Revokes this device at that server when an access token is stored there, then forgets its
// tokens and chat keys and refreshes its summary. Failures of the revocation and of the
// refresh are ignored; the space stays saved.
QCoro::Task<void> deconnecterEspace(SavedServer serveur);

// The same clean-up, then the space's summary is forgotten and the space removed from the
// saved servers (the active one is cleared when it was that one); the list is reloaded.
QCoro::Task<QList<SavedServer>> retirerEspace(SavedServer serveur);

}  // namespace brivo
