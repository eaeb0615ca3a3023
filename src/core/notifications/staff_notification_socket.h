#pragma once

// Ties the realtime hub's "notification.new" frames to the notification service for the
// signed-in user's session, and starts and stops the session's live services.

#include <QMetaObject>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace brivo {

// The live services of other subsystems that the user's session starts and stops. Each
// subsystem plugs its own in when it registers; a slot left empty is skipped.
struct ServicesSession final {
    // The computer's AI workstation: started with the socket once per session, stopped with it.
    std::function<QCoro::Task<void>()> demarrerPoste;
    std::function<QCoro::Task<void>()> arreterPoste;
    // The calls service subscribes to its call frames; not awaited.
    std::function<void()> demarrerAppels;
    // The drive: the video annexes of uploads (subscribes once), then the uploads interrupted
    // in an earlier run (not awaited; its failures end it silently).
    std::function<QCoro::Task<void>()> demarrerAnnexesVideo;
    std::function<QCoro::Task<void>()> reprendreEnvois;
    // Clears the home snapshot and the search entries of the active host.
    std::function<QCoro::Task<void>()> oublierSession;

    static ServicesSession &instance();
};

class StaffNotificationSocket final {
public:
    static StaffNotificationSocket &instance();
    // Subscribes once, then makes sure the hub and the workstation run.
    QCoro::Task<void> connect();
    // Unsubscribes, stops the hub and the workstation (also without a subscription).
    QCoro::Task<void> disconnect();
    [[nodiscard]] bool abonne() const { return abonnement_.has_value(); }
    void abonner();

private:
    StaffNotificationSocket() = default;
    std::optional<QMetaObject::Connection> abonnement_;
};

// Called at the end of the user's session: clears the home snapshot, unregisters the token,
// resets the counters, cancels the local notifications and stops the frames.
QCoro::Task<void> teardownNotifications();
// The home shell's start, once the signed-in user is published: the session-start steps that
// need that user (registration, with its 12-hour rule, and the unread counters), which a
// sign-in runs before it publishes the user. The realtime socket is already running.
QCoro::Task<void> reprendreNotificationsUtilisateur();
// The session-start steps: registration and the socket before the realtime hub's own start,
// then the calls, the unread counter and the drive's uploads.
void inscrireEtapesNotifications();

}  // namespace brivo
