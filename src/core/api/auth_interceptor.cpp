#include "core/api/auth_interceptor.h"

#include "core/adresses/server_address.h"
#include "core/api/accord_ia.h"
#include "core/api/api_client.h"
#include "core/services/clock.h"
#include "core/storage/active_server_state.h"
#include "core/storage/secure_storage.h"

#include <QLoggingCategory>

namespace brivo {

Q_LOGGING_CATEGORY(lcAuth, "brivo.api.auth")

namespace {

const QString kRetried = QStringLiteral("_brivoRetried");
const QString kAccordDonne = QStringLiteral("_brivoAccordIA");

bool isActive(const std::optional<QString> &serverId)
{
    return serverId == ActiveServerState::instance().activeServerId();
}

}  // namespace

QCoro::Task<std::optional<QString>> AuthInterceptor::storedAccessToken(
    std::optional<QString> serverId)
{
    try {
        co_return co_await SecureStorage::getAccessToken(serverId);
    } catch (const std::exception &e) {
        qCWarning(lcAuth) << "keychain unreadable:" << e.what();
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> AuthInterceptor::storedRefreshToken(
    std::optional<QString> serverId)
{
    try {
        co_return co_await SecureStorage::getRefreshToken(serverId);
    } catch (const std::exception &e) {
        qCWarning(lcAuth) << "keychain unreadable:" << e.what();
    }
    co_return std::nullopt;
}

bool AuthInterceptor::estActif() const { return isActive(serverId_); }

QCoro::Task<HttpRequest> AuthInterceptor::onRequest(HttpRequest request)
{
    // The token and the workspace belong to the client's server: an absolute address of
    // another origin (a "next" link, say) goes without them.
    if (!sameOrigin(request.url(), request.baseUrl))
        co_return request;
    const std::optional<QString> token = co_await storedAccessToken(serverId_);
    if (token && !findHeader(request.headers, "Authorization"))
        setHeader(request.headers, "Authorization", "Bearer " + token->toUtf8());
    const std::optional<QString> workspace = ActiveServerState::instance().workspace();
    if (estActif() && workspace && !findHeader(request.headers, "X-Brivo-Workspace")) {
        const QString path = QUrl(request.path).path();
        setHeader(request.headers, "X-Brivo-Workspace",
                  ApiClient::routeEntreprise(path) ? QByteArray("root") : workspace->toUtf8());
    }
    co_return request;
}

QCoro::Task<HttpInterceptor::ErrorOutcome> AuthInterceptor::onError(
    std::shared_ptr<HttpClient> client, HttpError error)
{
    if (estActif()) {
        if (std::optional<RefusProjetGele> refus =
                RefusProjetGele::traduire(error, ApiClient::avisProjetGele())) {
            ApiClient::instance().publierProjetGele(*refus);
            co_return error;
        }
        if (error.status() == 403) {
            if (std::optional<ErrorOutcome> handled = co_await accordIA(client, error))
                co_return std::move(*handled);
            if (std::optional<ModuleFermeSociete> refus =
                    ModuleFermeSociete::depuis(error.response()->json))
                ApiClient::instance().publierModuleFerme(*refus);
        }
    }
    const HttpRequest &failed = error.request();
    if (!error.response() || error.status() != 401 || failed.extra.value(kRetried).toBool()
        || failed.urlPath().contains(ApiClient::kRefreshPath)
        || !sameOrigin(failed.url(), QUrl(client->baseUrl())))
        co_return error;

    const std::optional<QString> stored = co_await storedAccessToken(serverId_);
    const std::optional<QByteArray> sent = findHeader(failed.headers, "Authorization");
    std::optional<QString> token;
    if (!stored || !sent || *sent == "Bearer " + stored->toUtf8())
        token = co_await ApiClient::refresh(client, serverId_);
    else
        token = stored;  // another request has refreshed it meanwhile
    if (!token)
        co_return error;

    HttpRequest again = failed;
    setHeader(again.headers, "Authorization", "Bearer " + token->toUtf8());
    again.extra.insert(kRetried, true);
    std::optional<HttpError> failure;
    try {
        co_return co_await client->fetch(std::move(again));
    } catch (const HttpError &e) {
        failure = e;
    }
    co_return std::move(*failure);
}

QCoro::Task<std::optional<HttpInterceptor::ErrorOutcome>> AuthInterceptor::accordIA(
    std::shared_ptr<HttpClient> client, HttpError error)
{
    HttpResponse &answer = *error.response();
    if (error.request().responseType != ResponseType::Json)
        answer.json = parseJson(QString::fromUtf8(answer.bytes).toUtf8());
    if (!AccordIA::estRefus(answer.json))
        co_return std::nullopt;
    if (error.request().extra.value(kAccordDonne).toBool())
        co_return ErrorOutcome(error);
    std::optional<Json> textes;
    if (const Json *accord = member(*answer.json, "accord"); accord && accord->is_object())
        textes = *accord;
    const bool accepted = co_await AccordIA::instance().demander(std::move(textes), client);
    if (!accepted)
        co_return ErrorOutcome(error);
    // A multipart form is rebuilt from its description at each attempt.
    HttpRequest again = error.request();
    again.extra.insert(kAccordDonne, true);
    std::optional<HttpError> failure;
    try {
        co_return ErrorOutcome(co_await client->fetch(std::move(again)));
    } catch (const HttpError &e) {
        failure = e;
    }
    co_return ErrorOutcome(std::move(*failure));
}

}  // namespace brivo
