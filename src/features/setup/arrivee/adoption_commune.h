#pragma once

// Steps that activation, pairing and invitations share when they adopt a session.

#include <qcoro/qcorotask.h>

#include <QString>

#include <cstdint>
#include <functional>

namespace brivo::setup {

inline constexpr std::int64_t kArretNotificationsMs = 6000;

// Awaits the work for at most ms; its failure or the time-out is ignored.
QCoro::Task<void> auPlus(std::function<QCoro::Task<void>()> travail, std::int64_t ms);
// Stops the signed-in user's live services (at most 6 s, failures ignored).
QCoro::Task<void> arreterNotifications();
// Starts the signed-in user's live services; failures are ignored.
QCoro::Task<void> demarrerNotifications();
// Makes the saved server active with its tokens, in the one order the arrival roads share:
// active id, address, principal client, tokens.
QCoro::Task<void> activerServeur(QString id, QString adresse, QString access, QString refresh);

}  // namespace brivo::setup
