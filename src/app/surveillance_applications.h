#pragma once

#include "features/contrat/crochets_app.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>

class QWidget;

namespace brivo {

// Re-reads the signed-in user when the company's applications may have changed, and takes the
// user back home, saying why, when the screen shown belongs to an application no longer open.
class SurveillanceApplications final {
public:
    SurveillanceApplications() = delete;

    // The same refusal is announced at most once in this span.
    static constexpr std::int64_t kRefusRepeteMs = 120000;

    // Once at start: the workspace switch hook and the service's refusals.
    static void ecouterApplicationsSociete();
    // Re-reads "/accounts/me/"; concurrent callers share one request. Never fails.
    static QCoro::Task<void> rafraichirSession();

    // What the refusal toast offers (in the app's hook slots).
    using Decouverte = CrochetsDecouverte;
    static void setDecouverte(Decouverte decouverte);

    // "l’entreprise", the current workspace's name, or "ce projet".
    [[nodiscard]] static QString nomSociete();
    // Forgets the last refusal and the refresh in flight (tests).
    static void reinitialiser();
};

}  // namespace brivo
