#pragma once

// One notification of the centre, its reading from the service's list, and the list's day
// sections in the service's order.

#include "core/json/brivo_json.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace brivo::notifications {

struct AppNotification {
    std::int64_t id = 0;
    QString category = QStringLiteral("system");
    QString notificationType;
    QString icon = QStringLiteral("🔔");
    QString message;
    QString targetUrl;
    bool isRead = false;
    QDateTime createdAt;  // local time
    std::optional<std::int64_t> espaceId;

    // Throws BrivoApiError when "id" is not an integer.
    [[nodiscard]] static AppNotification fromJson(const Json &json, const QDateTime &now);
    [[nodiscard]] AppNotification copyWith() const;  // read
    // A target other than empty or "#".
    [[nodiscard]] bool aUneCible() const;
};

// The whole list or a failure: an element that is not an object, or a body that is not a list.
[[nodiscard]] std::vector<AppNotification> parseNotifications(const Json &body,
                                                              const QDateTime &now);

// "Aujourd'hui", "Hier", else the French date with its first letter upper-cased.
[[nodiscard]] QString libelleJour(const QDateTime &date, const QDateTime &now);

// A day section: its label and the positions of its notifications in the list.
struct SectionJour {
    QString libelle;
    int debut = 0;
    int nombre = 0;
};
[[nodiscard]] std::vector<SectionJour> parJour(const std::vector<AppNotification> &liste,
                                               const QDateTime &now);

}  // namespace brivo::notifications
