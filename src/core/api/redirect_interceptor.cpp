// Follows a redirect answer of the principal client to the server's new origin.

#include "core/api/redirect_interceptor.h"

#include <QLoggingCategory>

#include "core/adresses/server_address.h"
#include "core/api/api_client.h"

namespace brivo {

Q_LOGGING_CATEGORY(lcRedirect, "brivo.api.redirect")

QCoro::Task<HttpInterceptor::ErrorOutcome> RedirectInterceptor::onError(
    std::shared_ptr<HttpClient> client, HttpError error)
{
    const std::optional<HttpResponse> &answer = error.response();
    const int status = answer ? answer->status : 0;
    if (status != 301 && status != 302 && status != 307 && status != 308)
        co_return error;
    const QByteArray location = answer->header("location").value_or(QByteArray());
    if (location.isEmpty())
        co_return error;
    const int count = error.request().extra.value(QStringLiteral("_redirectCount"), 0).toInt();
    if (count >= 5)
        co_return error;
    const QUrl from = error.request().url();
    const QUrl target = resolveRedirectUri(from, QString::fromUtf8(location));
    if (!target.isValid() || target.host().isEmpty()
        || (target.scheme() != QLatin1String("http") && target.scheme() != QLatin1String("https")))
        co_return error;
    // The bearer token would go out in the clear.
    if (isHttpsDowngrade(from, target)) {
        qCWarning(lcRedirect) << "redirect from https to http refused:" << target.toString();
        co_return error;
    }
    const QString origin = originFromUri(target);
    ApiClient::persistCanonicalOrigin(origin);

    HttpRequest again = error.request();
    again.baseUrl = QUrl(origin);
    again.path = target.path(QUrl::FullyEncoded);
    if (again.path.isEmpty())
        again.path = QStringLiteral("/");
    if (target.hasQuery()) {
        again.path += QLatin1Char('?') + target.query(QUrl::FullyEncoded);
        again.query.clear();
    } else if (QUrl(error.request().path).hasQuery()) {
        again.path += QLatin1Char('?') + QUrl(error.request().path).query(QUrl::FullyEncoded);
    }
    again.extra.insert(QStringLiteral("_redirectCount"), count + 1);
    try {
        co_return co_await client->fetch(std::move(again));
    } catch (...) {
    }
    co_return error;
}

}  // namespace brivo
