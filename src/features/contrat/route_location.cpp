#include "features/contrat/route_location.h"

#include <QUrl>

namespace brivo {

namespace {

QString decoderFormulaire(QString text)
{
    text.replace(QLatin1Char('+'), QLatin1Char(' '));
    return QUrl::fromPercentEncoding(text.toUtf8());
}

}  // namespace

RouteLocation RouteLocation::parse(const QString &location)
{
    RouteLocation out;
    out.text = location;
    const QUrl url(location, QUrl::StrictMode);
    if (!url.isValid()) {
        out.path = location;
        return out;
    }
    out.path = url.path(QUrl::FullyEncoded);
    if (out.path.isEmpty())
        out.path = QStringLiteral("/");
    // Split the raw query ourselves: QUrlQuery keeps "+" as a plus.
    const qsizetype q = location.indexOf(QLatin1Char('?'));
    if (q >= 0) {
        QString raw = location.mid(q + 1);
        const qsizetype hash = raw.indexOf(QLatin1Char('#'));
        if (hash >= 0)
            raw.truncate(hash);
        for (const QString &pair : raw.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
            const qsizetype eq = pair.indexOf(QLatin1Char('='));
            const QString k = eq >= 0 ? pair.left(eq) : pair;
            const QString v = eq >= 0 ? pair.mid(eq + 1) : QString();
            out.query.append({decoderFormulaire(k), decoderFormulaire(v)});
        }
    }
    return out;
}

QString RouteLocation::pathOf(const QString &location) { return parse(location).path; }

std::optional<QString> RouteLocation::queryValue(const QString &name) const
{
    for (const auto &pair : query)
        if (pair.first == name)
            return pair.second;
    return std::nullopt;
}

RoutePattern RoutePattern::parse(const QString &pattern)
{
    return RoutePattern{pattern.split(QLatin1Char('/'), Qt::SkipEmptyParts)};
}

QStringList RoutePattern::split(const QString &path)
{
    QStringList out;
    for (const QString &s : path.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        out.append(QUrl::fromPercentEncoding(s.toUtf8()));
    return out;
}

std::optional<QHash<QString, QString>> RoutePattern::match(const QStringList &pathSegments,
                                                           int from) const
{
    if (pathSegments.size() - from != segments.size())
        return std::nullopt;
    QHash<QString, QString> params;
    for (qsizetype i = 0; i < segments.size(); ++i) {
        const QString &p = segments[i];
        const QString &s = pathSegments[from + i];
        if (p.startsWith(QLatin1Char(':')))
            params.insert(p.mid(1), s);
        else if (p != s)
            return std::nullopt;
    }
    return params;
}

std::optional<std::int64_t> entierDecimal(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    qsizetype i = (text[0] == QLatin1Char('+') || text[0] == QLatin1Char('-')) ? 1 : 0;
    if (i == text.size())
        return std::nullopt;
    for (qsizetype j = i; j < text.size(); ++j)
        if (!text[j].isDigit() || text[j].unicode() > 127)
            return std::nullopt;
    bool ok = false;
    const qlonglong v = text.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return std::int64_t(v);
}

std::int64_t RouteContext::intId() const
{
    return entierDecimal(param(QStringLiteral("id"))).value_or(0);
}

std::optional<QString> RouteContext::queryValue(const QString &name) const
{
    for (const auto &pair : query)
        if (pair.first == name)
            return pair.second;
    return std::nullopt;
}

QString RouteContext::queryText(const QString &name) const
{
    return queryValue(name).value_or(QString());
}

std::optional<std::int64_t> RouteContext::intQuery(const QString &name) const
{
    const std::optional<QString> v = queryValue(name);
    return v ? entierDecimal(*v) : std::nullopt;
}

bool RouteContext::flagQuery(const QString &name) const
{
    return queryValue(name) == QStringLiteral("1");
}

}  // namespace brivo
