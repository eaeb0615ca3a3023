#include "core/api/auth_interceptor.h"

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

// The first member present (not null) among the keys, as a value.
const Json *firstPresent(const Json &obj, std::initializer_list<std::string_view> keys)
{
    for (std::string_view key : keys)
        if (const Json *v = member(obj, key); v && !v->is_null())
            return v;
    return nullptr;
}

QString codeOf(const Json &body)
{
    if (const Json *code = member(body, "code"); code && !code->is_null())
        return asText(*code);
    if (const Json *inner = member(body, "brivo_erreur"))
        if (const Json *code = member(*inner, "code"); code && !code->is_null())
            return asText(*code);
    return {};
}

QCoro::Task<std::optional<QString>> storedAccess(std::optional<QString> serverId)
{
    try {
        co_return co_await SecureStorage::getAccessToken(serverId);
    } catch (const std::exception &e) {
        qCWarning(lcAuth) << "keychain unreadable:" << e.what();
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> storedRefresh(std::optional<QString> serverId)
{
    try {
        co_return co_await SecureStorage::getRefreshToken(serverId);
    } catch (const std::exception &e) {
        qCWarning(lcAuth) << "keychain unreadable:" << e.what();
    }
    co_return std::nullopt;
}

bool isActive(const std::optional<QString> &serverId)
{
    return serverId == ActiveServerState::instance().activeServerId();
}

}  // namespace

std::optional<RefusProjetGele> RefusProjetGele::traduire(HttpError &error, const std::optional<QString> &avis)
{
    std::optional<HttpResponse> &answer = error.response();
    if (!answer || (answer->status != 403 && answer->status != 409 && answer->status != 423))
        return std::nullopt;
    const Json body = answer->json.value_or(Json());
    const bool recognised = body.is_object() && codeOf(body) == QLatin1String("projet_gele");
    if (!recognised && answer->status != 423)
        return std::nullopt;

    QString notice;
    if (recognised) {
        const Json *inner = member(body, "brivo_erreur");
        const Json *text = firstPresent(body, {"detail", "error"});
        if (!text && inner)
            text = firstPresent(*inner, {"message"});
        if (text && text->is_string() && !qs(text->get<std::string>()).trimmed().isEmpty())
            notice = qs(text->get<std::string>()).trimmed();
    }
    if (notice.isEmpty())
        notice = avis && !avis->isEmpty() ? *avis : kAvisParDefaut;

    Json rewritten = Json::object();
    if (body.is_object())
        for (const auto &[key, value] : body.items())
            if (key != "error" && key != "brivo_erreur")
                rewritten[key] = value;
    rewritten["detail"] = ss(notice);
    rewritten["code"] = "projet_gele";
    answer->json = rewritten;
    answer->bytes = toBytes(rewritten);
    return RefusProjetGele{notice};
}

std::optional<ModuleFermeSociete> ModuleFermeSociete::depuis(const std::optional<Json> &body)
{
    if (!body || !body->is_object() || codeOf(*body) != QLatin1String("module_ferme_societe"))
        return std::nullopt;
    ModuleFermeSociete refus;
    const Json *text = firstPresent(*body, {"error", "detail"});
    if (!text)
        if (const Json *inner = member(*body, "brivo_erreur"))
            text = firstPresent(*inner, {"message"});
    if (text && text->is_string() && !text->get<std::string>().empty())
        refus.message = qs(text->get<std::string>());
    else
        refus.message = kMessageParDefaut;
    if (const Json *app = member(*body, "application"); app && !app->is_null())
        refus.application = asText(*app);
    return refus;
}

bool ApiClient::routeEntreprise(const QString &path)
{
    return path.startsWith(QLatin1String("/api/v1/ai/")) || path.startsWith(QLatin1String("/accounts/ai/"))
           || path.startsWith(QLatin1String("/api/v1/assistant/"));
}

bool AuthInterceptor::estActif() const { return isActive(serverId_); }

QCoro::Task<HttpRequest> AuthInterceptor::onRequest(HttpRequest request)
{
    const std::optional<QString> token = co_await storedAccess(serverId_);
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

QCoro::Task<HttpInterceptor::ErrorOutcome> AuthInterceptor::onError(std::shared_ptr<HttpClient> client,
                                                                    HttpError error)
{
    if (estActif()) {
        if (std::optional<RefusProjetGele> refus = RefusProjetGele::traduire(error, ApiClient::avisProjetGele())) {
            ApiClient::instance().publierProjetGele(*refus);
            co_return error;
        }
        if (error.status() == 403) {
            if (std::optional<ErrorOutcome> handled = co_await accordIA(client, error))
                co_return std::move(*handled);
            if (std::optional<ModuleFermeSociete> refus = ModuleFermeSociete::depuis(error.response()->json))
                ApiClient::instance().publierModuleFerme(*refus);
        }
    }
    const HttpRequest &failed = error.request();
    if (!error.response() || error.status() != 401 || failed.extra.value(kRetried).toBool()
        || failed.urlPath().contains(ApiClient::kRefreshPath))
        co_return error;

    const std::optional<QString> stored = co_await storedAccess(serverId_);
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
        qCWarning(lcAuth) << "token refresh failed:" << e.what();
    }
    if (auto it = self.enCours_.find(key); it != self.enCours_.end() && it->second == pending)
        self.enCours_.erase(it);
    pending->complete(token);
    co_return token;
}

QCoro::Task<std::optional<QString>> ApiClient::runRefresh(std::shared_ptr<HttpClient> client,
                                                          std::optional<QString> serverId)
{
    const std::optional<QString> sentRefresh = co_await storedRefresh(serverId);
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
        if (isActive(serverId))
            ActiveServerState::instance().setAccessToken(*access);
        co_return access;
    }
    if (!failure || !failure->response())
        co_return std::nullopt;
    const HttpResponse &refused = *failure->response();
    const Json body = refused.json.value_or(Json());
    const int status = refused.status;
    const QString code = body.is_object() && member(body, "code") && !body["code"].is_null()
                             ? asText(body["code"]) : QString();
    const std::optional<QString> nowStored = co_await storedRefresh(serverId);
    if (body.is_object() && (status == 400 || status == 401 || status == 403) && nowStored == sentRefresh) {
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
        qCWarning(lcAuth) << "session clean-up incomplete:" << e.what();
    }
    instance().publierSessionTerminee(FinSessionAppareil{serverId, code});
}

QCoro::Task<std::optional<QString>> ApiClient::jetonFrais(bool forcer)
{
    const std::optional<QString> active = ActiveServerState::instance().activeServerId();
    const std::optional<QString> token = co_await storedAccess(active);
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
