#pragma once

#include "core/services/clock.h"

#include <QObject>
#include <QSet>
#include <QString>

#include <optional>

namespace brivo {

// Remembers, per server and user, the last location reached in the home, messaging or
// applications tab, and reopens it the first time that user reaches the home tab in a later
// run.
class RestaurationEcran final : public QObject {
    Q_OBJECT
public:
    static constexpr int kEcritureMs = 800;
    static inline const QString kPrefixe = QStringLiteral("brivo-restauration-");

    // Attaches the watcher to the router; later calls do nothing.
    static void demarrer();
    [[nodiscard]] static bool gardable(const QString &location);
    // The preference key of the active server and the signed-in user; none without either.
    [[nodiscard]] static std::optional<QString> cle();

    // Detaches and forgets the keys handled (tests).
    static void reinitialiser();

private:
    RestaurationEcran() = default;
    static RestaurationEcran *&courant();
    void suivre();
    void rouvrir(const QString &cle, const QString &vue);

    QSet<QString> faits_;
    Timer ecriture_;
};

// Replays, each time the app comes back to the foreground, a target that arrived while the
// app could not show it.
class RepriseAuPremierPlan final : public QObject {
    Q_OBJECT
public:
    // The one watcher, created by the start-up; creating it registers it for the
    // application's state changes.
    static RepriseAuPremierPlan &instance();
    static void rejouer();

private:
    RepriseAuPremierPlan();
};

}  // namespace brivo
