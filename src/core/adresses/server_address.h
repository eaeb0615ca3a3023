#pragma once

// Rules every server address goes through: trimmed, no trailing "/", https forced on the
// service's own domain, reduced to its origin, redirect targets resolved.

#include <QString>
#include <QUrl>

namespace brivo {

// The service's own domain (a build setting).
[[nodiscard]] QString serviceDomain();

[[nodiscard]] QString normalizeServerUrl(const QString &address);
[[nodiscard]] QString originFromUri(const QUrl &uri);
[[nodiscard]] QUrl resolveRedirectUri(const QUrl &requestUri, const QString &location);
// The host is the service's own domain or one of its sub-domains.
[[nodiscard]] bool shouldUseHttps(const QString &host);
// Same scheme, host and port (default ports filled in).
[[nodiscard]] bool sameOrigin(const QUrl &a, const QUrl &b);
// A move from https to plain http, which would send the bearer token in the clear.
[[nodiscard]] bool isHttpsDowngrade(const QUrl &from, const QUrl &to);

}  // namespace brivo
