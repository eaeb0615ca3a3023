#include "features/notifications/app_notification.h"

#include "core/api/brivo_api_error.h"
#include "design/format/brivo_format.h"

namespace brivo::notifications {

namespace {
[[noreturn]] void illisible()
{
    throw BrivoApiError(-1, QStringLiteral("reponse"),
                        QStringLiteral("Les notifications n’ont pas pu être lues."));
}
}  // namespace

AppNotification AppNotification::fromJson(const Json &json, const QDateTime &now)
{
    if (!json.is_object())
        illisible();
    const Json *id = member(json, "id");
    if (!id || !id->is_number_integer())
        illisible();
    AppNotification n;
    n.id = id->get<std::int64_t>();
    if (std::optional<QString> v = textOrNumberOf(json, "category"))
        n.category = *v;
    n.notificationType = textOrNumberOf(json, "notification_type").value_or(QString());
    if (std::optional<QString> v = textOrNumberOf(json, "icon"))
        n.icon = *v;
    n.message = textOrNumberOf(json, "message").value_or(QString());
    n.targetUrl = textOrNumberOf(json, "target_url").value_or(QString());
    n.isRead = boolOf(json, "is_read").value_or(false);
    const std::optional<QString> quand = textOf(json, "created_at");
    QDateTime d = quand ? QDateTime::fromString(*quand, Qt::ISODateWithMs) : QDateTime();
    n.createdAt = d.isValid() ? d.toLocalTime() : now;
    // Any JSON number, truncated; a text is not read.
    n.espaceId = intOf(json, "espace_id");
    return n;
}

AppNotification AppNotification::copyWith() const
{
    AppNotification n = *this;
    n.isRead = true;
    return n;
}

bool AppNotification::aUneCible() const
{
    return !targetUrl.isEmpty() && targetUrl != QLatin1String("#");
}

std::vector<AppNotification> parseNotifications(const Json &body, const QDateTime &now)
{
    std::vector<AppNotification> out;
    if (body.is_null())
        return out;
    if (!body.is_array())
        illisible();
    out.reserve(body.size());
    for (const Json &e : body)
        out.push_back(AppNotification::fromJson(e, now));
    return out;
}

QString libelleJour(const QDateTime &date, const QDateTime &now)
{
    const QDate jour = date.toLocalTime().date();
    const QDate aujourdhui = now.toLocalTime().date();
    const qint64 n = jour.daysTo(aujourdhui);
    if (n == 0)
        return QStringLiteral("Aujourd'hui");
    if (n == 1)
        return QStringLiteral("Hier");
    QString texte = BrivoFormat::formatPattern(
        date.toLocalTime(), jour.year() == aujourdhui.year() ? QStringLiteral("EEEE d MMMM")
                                                             : QStringLiteral("EEEE d MMMM y"));
    if (!texte.isEmpty())
        texte[0] = texte[0].toUpper();
    return texte;
}

std::vector<SectionJour> parJour(const std::vector<AppNotification> &liste, const QDateTime &now)
{
    std::vector<SectionJour> sections;
    QDate precedent;
    for (int i = 0; i < int(liste.size()); ++i) {
        const QDate jour = liste[std::size_t(i)].createdAt.toLocalTime().date();
        if (sections.empty() || jour != precedent) {
            // Labels are made once per day change, not per row.
            sections.push_back({libelleJour(liste[std::size_t(i)].createdAt, now), i, 0});
            precedent = jour;
        }
        ++sections.back().nombre;
    }
    return sections;
}

}  // namespace brivo::notifications
