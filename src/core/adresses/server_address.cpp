#include "core/adresses/server_address.h"

#ifndef BRIVO_SERVICE_DOMAIN
#define BRIVO_SERVICE_DOMAIN "brivo.fr"
#endif

namespace brivo {

namespace {

QString stripTrailingSlashes(QString text)
{
    while (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    return text;
}

}  // namespace

QString serviceDomain() { return QStringLiteral(BRIVO_SERVICE_DOMAIN); }

bool shouldUseHttps(const QString &host)
{
    const QString h = host.toLower();
    const QString domain = serviceDomain().toLower();
    return h == domain || h.endsWith(QLatin1Char('.') + domain);
}

QString normalizeServerUrl(const QString &address)
{
    const QString text = stripTrailingSlashes(address.trimmed());
    if (text.isEmpty())
        return text;
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty())
        return text;
    if (url.scheme() == QLatin1String("http") && shouldUseHttps(url.host())) {
        // Only the scheme changes; the rest stays as written.
        const qsizetype colon = text.indexOf(QLatin1Char(':'));
        return stripTrailingSlashes(QStringLiteral("https") + text.mid(colon));
    }
    return text;
}

QString originFromUri(const QUrl &uri)
{
    const QString scheme = uri.scheme();
    QString host = uri.host(QUrl::FullyEncoded);
    if (host.contains(QLatin1Char(':')))
        host = QLatin1Char('[') + host + QLatin1Char(']');
    QString origin = scheme + QStringLiteral("://") + host;
    const int defaultPort = scheme == QLatin1String("https") ? 443 : 80;
    if (uri.port() != -1 && uri.port() != defaultPort)
        origin += QLatin1Char(':') + QString::number(uri.port());
    return normalizeServerUrl(origin);
}

QUrl resolveRedirectUri(const QUrl &requestUri, const QString &location)
{
    const QUrl target(location.trimmed());
    if (!target.scheme().isEmpty())
        return target;
    return requestUri.resolved(target);
}

bool sameOrigin(const QUrl &a, const QUrl &b)
{
    const auto port = [](const QUrl &u) {
        return u.port(u.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443
                                                                                           : 80);
    };
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0
           && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && port(a) == port(b);
}

bool isHttpsDowngrade(const QUrl &from, const QUrl &to)
{
    return from.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0
           && to.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0;
}

}  // namespace brivo
