#pragma once

#include <qcoro/qcorotask.h>

#include <QString>
#include <cstdint>
#include <optional>

#include "core/bureau/bureau_mac.h"

namespace brivo {

// The Mac's AI workstation as the tray sees and drives it.
class PosteIA {
public:
    virtual ~PosteIA() = default;
    [[nodiscard]] virtual EtatPoste etat() const = 0;
    virtual void annulerDemande(const QString &id) = 0;
    virtual void reprendre() = 0;
    // A pause of that many seconds, or until resumed.
    virtual void mettreEnPause(std::optional<std::int64_t> secondes) = 0;
    virtual QCoro::Task<void> arreter() = 0;
};

}  // namespace brivo
