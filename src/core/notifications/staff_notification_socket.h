#pragma once

// Ties the realtime hub's "notification.new" frames to the notification service for the
// signed-in user's session, and starts and stops the session's notification services.

#include <QMetaObject>

#include <qcoro/qcorotask.h>

#include <optional>

namespace brivo {

class StaffNotificationSocket final {
public:
    static StaffNotificationSocket &instance();
    // Subscribes once, then makes sure the hub runs.
    QCoro::Task<void> connect();
    QCoro::Task<void> disconnect();
    [[nodiscard]] bool abonne() const { return abonnement_.has_value(); }
    // Only the subscription, for the session start that runs the hub itself.
    void abonner();

private:
    StaffNotificationSocket() = default;
    std::optional<QMetaObject::Connection> abonnement_;
};

// Called at the end of the user's session: unregisters the token, resets the counters,
// cancels the local notifications and stops the frames.
QCoro::Task<void> teardownNotifications();
// The session-start steps of notifications (before and after the realtime socket).
void inscrireEtapesNotifications();

}  // namespace brivo
