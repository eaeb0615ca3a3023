#include "features/notifications/app_notification.h"

#include "core/api/brivo_api_error.h"
#include "design/format/brivo_format.h"

#include <QHash>

namespace brivo::notifications {

namespace {
int chiffres(const QString &t, int debut, int n)
{
    int v = 0;
    for (int i = debut; i < debut + n; ++i) {
        const char16_t c = t[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        v = v * 10 + (c - u'0');
    }
    return v;
}

// The usual "YYYY-MM-DDTHH:MM:SS[.fff][Z|±HH:MM]" read by hand, in local time; other forms go
// through Qt's reader. Local offsets are looked up once per hour of the list.
QDateTime lireDate(const QString &t)
{
    if (t.size() >= 19 && t[4] == u'-' && t[7] == u'-' && (t[10] == u'T' || t[10] == u' ')
        && t[13] == u':' && t[16] == u':') {
        const int an = chiffres(t, 0, 4), mois = chiffres(t, 5, 2), jour = chiffres(t, 8, 2);
        const int h = chiffres(t, 11, 2), m = chiffres(t, 14, 2), sec = chiffres(t, 17, 2);
        int i = 19, ms = 0;
        if (i < t.size() && t[i] == u'.') {
            int n = 0;
            for (++i; i < t.size() && t[i].isDigit(); ++i, ++n)
                if (n < 3)
                    ms = ms * 10 + t[i].digitValue();
            for (; n < 3; ++n)
                ms *= 10;
        }
        std::optional<int> decalage;
        if (i == t.size()) {
            decalage.reset();  // local time as written
        } else if (t[i] == u'Z' && i + 1 == t.size()) {
            decalage = 0;
        } else if ((t[i] == u'+' || t[i] == u'-') && t.size() == i + 6 && t[i + 3] == u':') {
            const int dh = chiffres(t, i + 1, 2), dm = chiffres(t, i + 4, 2);
            if (dh >= 0 && dm >= 0)
                decalage = (t[i] == u'-' ? -1 : 1) * (dh * 3600 + dm * 60);
        } else {
            return QDateTime::fromString(t, Qt::ISODateWithMs);
        }
        const QDate d(an, mois, jour);
        const QTime heure(h, m, sec, ms);
        if (!d.isValid() || !heure.isValid())
            return {};
        if (!decalage)
            return QDateTime(d, heure);
        const qint64 utc = QDateTime(d, heure, Qt::UTC).toSecsSinceEpoch() - *decalage;
        static thread_local QHash<qint64, int> offsets;
        const qint64 cle = utc / 3600;
        auto it = offsets.constFind(cle);
        if (it == offsets.constEnd()) {
            if (offsets.size() > 100000)
                offsets.clear();
            it = offsets.insert(cle, QDateTime::fromSecsSinceEpoch(utc).offsetFromUtc());
        }
        return QDateTime::fromSecsSinceEpoch(utc, Qt::OffsetFromUTC, *it).addMSecs(ms);
    }
    return QDateTime::fromString(t, Qt::ISODateWithMs);
}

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
    const QDateTime d = quand ? lireDate(*quand) : QDateTime();
    n.createdAt = d.isValid() ? d : now.toLocalTime();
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
        // Dates are read in local time already.
        const QDate jour = liste[std::size_t(i)].createdAt.date();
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
