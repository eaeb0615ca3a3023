#pragma once

#include "core/session/user_model.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace brivo {

// The part of the notifications that the shell reaches: the meeting held until a user is in
// the app, the reading of a tapped notification's target and the opening of it. The
// notifications subsystem fills the hooks; unset hooks are skipped.
class CiblesNotifications final {
public:
    CiblesNotifications() = delete;

    // A meeting kept from a tap or an accepted call until a user is in the app.
    static std::optional<QString> pendingMeetingId;
    static std::optional<QString> pendingMeetingTitle;

    // The location with repondre=1 added; an empty or unparsable location is unchanged.
    [[nodiscard]] static QString avecReponse(const QString &location);
    // The meeting id given, else the one a meeting notification's target names.
    [[nodiscard]] static std::optional<QString> resolveMeetingId(
        const QString &category, const std::optional<QString> &meetingId,
        const QString &notificationType, const QString &targetUrl);
    // Whether a notification naming these hosts belongs to the active server.
    [[nodiscard]] static bool estActive(const QStringList &hotes);
    // The active server's host, lower case; none without a usable base address.
    [[nodiscard]] static std::optional<QString> hoteActif();

    // A meeting opens its pre-join page when the user may use meetings; any other target
    // other than "#" opens as a web-admin location.
    static void handleNotificationTap(const QString &category,
                                      const std::optional<QString> &meetingId,
                                      const QString &notificationType, const QString &location,
                                      const UserModel &user);
    // Opens the pending meeting when the user may use meetings (and clears it); else keeps it.
    static void flushPendingMeeting(const UserModel &user);

    // Clears the pending meeting (tests).
    static void reinitialiser();
};

}  // namespace brivo
