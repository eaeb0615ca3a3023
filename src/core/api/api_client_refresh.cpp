// The single-flight token refresh of ApiClient, the end of a revoked device session and the
// fresh token that sockets ask for.

#include <QLoggingCategory>

#include "core/api/api_client.h"
#include "core/api/auth_interceptor.h"
#include "core/services/clock.h"
#include "core/storage/active_server_state.h"
#include "core/storage/secure_storage.h"

namespace brivo {

Q_LOGGING_CATEGORY(lcRefresh, "brivo.api.refresh")

QCoro::Task<std::optional<QString>> ApiClient::refresh(std::shared_ptr<HttpClient> client,
                                                       std::optional<QString> serverId)
{
    ApiClient &self = instance();
    const QString key = serverId.value_or(QString());
    if (auto it = self.enCours_.find(key); it != self.enCours_.end())
        co_return co_await it->second->wait();
    auto pending = SharedPending<std::optional<QString>>::create();
    self.enCours_[key] = pending;
    std::optional<QString> token;
    try {
        token = co_await runRefresh(std::move(client), serverId);
    } catch (const std::exception &e) {
        qCWarning(lcRefresh) << "token refresh failed:" << e.what();
    }
    if (auto it = self.enCours_.find(key); it != self.enCours_.end() && it->second == pending)
        self.enCours_.erase(it);
    pending->complete(token);
    co_return token;
}

QCoro::Task<std::optional<QString>> ApiClient::runRefresh(std::shared_ptr<HttpClient> client,
                                                          std::optional<QString> serverId)
{
    const std::optional<QString> sentRefresh =
        co_await AuthInterceptor::storedRefreshToken(serverId);
    if (!sentRefresh)
        co_return std::nullopt;
    // A bare client on the same transport: no interceptors, but the usual time-outs so that a
    // hung refresh cannot stall every request of the server.
    HttpClientOptions options;
    options.baseUrl = client->baseUrl();
    auto bare = HttpClient::create(std::move(options), client->transport());

    std::optional<HttpError> failure;
    std::optional<HttpResponse> answer;
    Json payload = Json::object();
    payload["refresh"] = ss(*sentRefresh);
    try {
        answer = co_await bare->post(kRefreshPath, std::move(payload));
    } catch (const HttpError &e) {
        failure = e;
    }
    if (answer) {
        const Json body = answer->json.value_or(Json());
        const std::optional<QString> access = textOf(body, "access");
        if (!access)
            co_return std::nullopt;
        const QString refresh = textOf(body, "refresh").value_or(*sentRefresh);
        co_await SecureStorage::saveTokens(*access, refresh, serverId);
        if (ActiveServerState::instance().activeServerId() == serverId)
            ActiveServerState::instance().setAccessToken(*access);
        co_return access;
    }
    if (!failure || !failure->response())
        co_return std::nullopt;
    const HttpResponse &refused = *failure->response();
    const Json body = refused.json.value_or(Json());
    const int status = refused.status;
    const QString code = body.is_object() && member(body, "code") && !body["code"].is_null()
                             ? asText(body["code"])
                             : QString();
    const std::optional<QString> nowStored = co_await AuthInterceptor::storedRefreshToken(serverId);
    if (body.is_object() && (status == 400 || status == 401 || status == 403)
        && nowStored == sentRefresh) {
        if (sentRefresh->startsWith(kDeviceTokenPrefix) || code == QLatin1String("appareil_revoque")
            || code == QLatin1String("appareil_expire") || code == QLatin1String("jeton_invalide"))
            co_await finDeSessionAppareil(serverId, code);
        else
            co_await SecureStorage::clearTokens(serverId);
    }
    co_return std::nullopt;
}

QCoro::Task<void> ApiClient::finDeSessionAppareil(std::optional<QString> serverId, QString code)
{
    // The end is published even when the keychain refuses part of the clean-up.
    try {
        co_await SecureStorage::clearTokens(serverId);
        if (serverId)
            co_await SecureStorage::deleteChatPrivKeysForServer(*serverId);
    } catch (const std::exception &e) {
        qCWarning(lcRefresh) << "session clean-up incomplete:" << e.what();
    }
    instance().publierSessionTerminee(FinSessionAppareil{serverId, code});
}

QCoro::Task<std::optional<QString>> ApiClient::jetonFrais(bool forcer)
{
    const std::optional<QString> active = ActiveServerState::instance().activeServerId();
    const std::optional<QString> token = co_await AuthInterceptor::storedAccessToken(active);
    if (token && !forcer) {
        const std::optional<QDateTime> expiry = expirationJwt(*token);
        if (!expiry || *expiry > Clock::instance().now().addSecs(60))
            co_return token;
    }
    if (std::shared_ptr<HttpClient> principal = instance().principal_)
        co_return co_await refresh(principal, active);
    co_return token;
}

}  // namespace brivo
