#pragma once

#include <QRegularExpression>
#include <QString>

#include <optional>

namespace brivo {

// The meeting a notification's target names.
class NotificationRouter final {
public:
    NotificationRouter() = delete;
    [[nodiscard]] static std::optional<QString> meetingIdFromTargetUrl(const QString &url)
    {
        if (url.isEmpty())
            return std::nullopt;
        static const QRegularExpression visio(
            QStringLiteral("/admin/visio/([0-9a-fA-F-]{36})/join"));
        const QRegularExpressionMatch m = visio.match(url);
        return m.hasMatch() ? std::optional<QString>(m.captured(1)) : std::nullopt;
    }
};

}  // namespace brivo
