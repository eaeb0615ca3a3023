#include "app/demarrage/cibles_notifications.h"

#include "app/routeur/app_nav.h"
#include "app/routeur/app_routes.h"
#include "core/api/api_client.h"
#include "core/api/http_client.h"
#include "design/kit/screen_task.h"

#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

namespace brivo {

std::optional<QString> CiblesNotifications::pendingMeetingId;
std::optional<QString> CiblesNotifications::pendingMeetingTitle;

QString CiblesNotifications::avecReponse(const QString &location)
{
    if (location.isEmpty())
        return location;
    QUrl url(location, QUrl::StrictMode);
    if (!url.isValid())
        return location;
    QUrlQuery query(url);
    query.removeAllQueryItems(QStringLiteral("repondre"));
    query.addQueryItem(QStringLiteral("repondre"), QStringLiteral("1"));
    url.setQuery(query);
    return url.toString();
}

std::optional<QString> CiblesNotifications::resolveMeetingId(
    const QString &category, const std::optional<QString> &meetingId,
    const QString &notificationType, const QString &targetUrl)
{
    if (meetingId && !meetingId->isEmpty())
        return meetingId;
    if (category != QLatin1String("visio") && notificationType != QLatin1String("visio_created"))
        return std::nullopt;
    // The meeting's id is the path segment after "visio" (or "reunion") in the target.
    static const QRegularExpression motif(QStringLiteral("/(?:visio|reunion)s?/([A-Za-z0-9_-]+)"));
    const QRegularExpressionMatch m = motif.match(QUrl(targetUrl).path());
    if (!m.hasMatch())
        return std::nullopt;
    return m.captured(1);
}

std::optional<QString> CiblesNotifications::hoteActif()
{
    const std::shared_ptr<HttpClient> client = ApiClient::clientPrincipal();
    if (!client || client->baseUrl().isEmpty())
        return std::nullopt;
    const QUrl url(client->baseUrl());
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    return url.host().toLower();
}

bool CiblesNotifications::estActive(const QStringList &hotes)
{
    if (hotes.isEmpty())
        return true;
    const std::optional<QString> actif = hoteActif();
    if (!actif)
        return true;
    for (const QString &h : hotes)
        if (h.trimmed().toLower() == *actif)
            return true;
    return false;
}

void CiblesNotifications::handleNotificationTap(const QString &category,
                                                const std::optional<QString> &meetingId,
                                                const QString &notificationType,
                                                const QString &location, const UserModel &user)
{
    if (const std::optional<QString> reunion =
            resolveMeetingId(category, meetingId, notificationType, location)) {
        if (user.canVisio())
            launch(nullptr, AppNav::push(AppRoutes::reunion(*reunion)));
        return;
    }
    if (!location.isEmpty() && location != QLatin1String("#"))
        launch(nullptr, AppNav::openAdminUrl(location));
}

void CiblesNotifications::flushPendingMeeting(const UserModel &user)
{
    if (!pendingMeetingId || !user.canVisio())
        return;
    const QString id = *std::exchange(pendingMeetingId, std::nullopt);
    const std::optional<QString> titre = std::exchange(pendingMeetingTitle, std::nullopt);
    launch(nullptr, AppNav::push(AppRoutes::reunion(id, titre)));
}

void CiblesNotifications::reinitialiser()
{
    pendingMeetingId.reset();
    pendingMeetingTitle.reset();
}

}  // namespace brivo
