#include "core/api/api_client.h"

#include "core/adresses/server_address.h"
#include "core/api/auth_interceptor.h"
#include "core/api/redirect_interceptor.h"
#include "core/storage/active_server_state.h"

#include <QLoggingCategory>
#include <QNetworkAccessManager>

#include <cmath>

namespace brivo {

Q_LOGGING_CATEGORY(lcApi, "brivo.api")

namespace {

std::optional<QString> nonEmpty(const std::optional<QString> &s)
{
    if (!s || s->isEmpty())
        return std::nullopt;
    return s;
}

}  // namespace

ApiClient::ApiClient() : transport_(new QNetworkAccessManager(this)) {}

ApiClient &ApiClient::instance()
{
    static ApiClient *client = new ApiClient();  // lives for the process
    return *client;
}

std::shared_ptr<HttpClient> ApiClient::build(const QString &address,
                                             std::optional<QString> serverId, bool principal)
{
    HttpClientOptions options;
    options.baseUrl = address.isEmpty() ? kPlaceholderUrl : address;
    options.defaultHeaders = {{"Accept", "application/json"}};
    auto client = HttpClient::create(std::move(options), instance().transport_);
    if (principal)
        client->addInterceptor(std::make_shared<RedirectInterceptor>());
    client->addInterceptor(std::make_shared<AuthInterceptor>(std::move(serverId)));
    return client;
}

void ApiClient::init()
{
    ApiClient &self = instance();
    const std::optional<SavedServer> active = AppPreferences::getActiveServer();
    const QString address =
        normalizeServerUrl(active ? active->url : AppPreferences::getApiUrl().value_or(QString()));
    try {
        if (active && active->url != address)
            AppPreferences::replaceServer(active->withUrl(address));
        if (!address.isEmpty())
            AppPreferences::setApiUrl(address);
    } catch (const std::exception &e) {
        qCWarning(lcApi) << "could not store the server address:" << e.what();
    }
    self.activer(address, active ? std::optional<QString>(active->id) : std::nullopt,
                 active ? std::optional<SavedServer>(active->withUrl(address)) : std::nullopt);
}

void ApiClient::updateBaseUrl(const QString &address, const std::optional<QString> &serverId)
{
    ApiClient &self = instance();
    const QString normalized = normalizeServerUrl(address);
    std::optional<SavedServer> saved;
    if (serverId)
        for (const SavedServer &s : AppPreferences::getServers())
            if (s.id == *serverId) {
                saved = s;
                break;
            }
    try {
        AppPreferences::setApiUrl(normalized);
        if (serverId)
            AppPreferences::setActiveServerId(*serverId);
    } catch (const std::exception &e) {
        qCWarning(lcApi) << "could not store the active server:" << e.what();
    }
    self.activer(normalized, serverId, std::move(saved));
}

void ApiClient::activer(const QString &address, std::optional<QString> serverId,
                        std::optional<SavedServer> saved)
{
    const std::optional<QString> remembered = ActiveServerState::projetMemorise(serverId);
    ActiveServerState::instance().setActiveServerId(serverId);
    ActiveServerState::instance().setWorkspace(remembered);
    principal_ = build(address, std::move(serverId), true);
    activeServer_ = std::move(saved);
    emit activeServerChanged();
}

std::shared_ptr<HttpClient> ApiClient::pour(const SavedServer &server)
{
    ApiClient &self = instance();
    if (ActiveServerState::instance().activeServerId() == server.id && self.principal_)
        return self.principal_;
    const QString address = normalizeServerUrl(server.url);
    auto found = self.autres_.find(server.id);
    const QString expected = address.isEmpty() ? kPlaceholderUrl : address;
    if (found != self.autres_.end() && found->second->baseUrl() == expected)
        return found->second;
    auto client = build(address, server.id, false);
    self.autres_[server.id] = client;
    return client;
}

bool ApiClient::routeEntreprise(const QString &path)
{
    return path.startsWith(QLatin1String("/api/v1/ai/"))
           || path.startsWith(QLatin1String("/accounts/ai/"))
           || path.startsWith(QLatin1String("/api/v1/assistant/"));
}

std::shared_ptr<HttpClient> ApiClient::clientPrincipal() { return instance().principal_; }

void ApiClient::persistCanonicalOrigin(const QString &origin)
{
    ApiClient &self = instance();
    const QString normalized = normalizeServerUrl(origin);
    if (!self.principal_ || normalized == normalizeServerUrl(self.principal_->baseUrl()))
        return;
    if (isHttpsDowngrade(QUrl(self.principal_->baseUrl()), QUrl(normalized))) {
        qCWarning(lcApi) << "new address over plain http refused:" << normalized;
        return;
    }
    self.principal_->setBaseUrl(normalized);
    try {
        AppPreferences::setApiUrl(normalized);
        if (const std::optional<QString> id = ActiveServerState::instance().activeServerId())
            for (const SavedServer &s : AppPreferences::getServers())
                if (s.id == *id) {
                    AppPreferences::replaceServer(s.withUrl(normalized));
                    if (self.activeServer_ && self.activeServer_->id == s.id)
                        self.activeServer_ = s.withUrl(normalized);
                    break;
                }
    } catch (const std::exception &e) {
        qCWarning(lcApi) << "could not store the new server address:" << e.what();
    }
}

std::optional<Json> ApiClient::claimJwt(const QString &token, const char *claim)
{
    const QStringList parts = token.split(QLatin1Char('.'));
    if (parts.size() != 3)
        return std::nullopt;
    QByteArray encoded = parts[1].toLatin1();
    while (encoded.size() % 4 != 0)
        encoded += '=';
    const auto decoded = QByteArray::fromBase64Encoding(
        encoded, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    // Claims are UTF-8 JSON; a payload that is not valid UTF-8 is not a claim set.
    const QString text = QString::fromUtf8(*decoded);
    if (text.toUtf8() != *decoded)
        return std::nullopt;
    const std::optional<Json> payload = parseJson(*decoded);
    if (!payload || !payload->is_object())
        return std::nullopt;
    const Json *value = member(*payload, claim);
    if (!value)
        return std::nullopt;
    return *value;
}

std::optional<QDateTime> ApiClient::expirationJwt(const QString &token)
{
    const std::optional<Json> exp = claimJwt(token, "exp");
    if (!exp || !exp->is_number())
        return std::nullopt;
    const double seconds = exp->get<double>();
    if (!std::isfinite(seconds) || std::abs(seconds) > 1e13)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(std::llround(seconds * 1000.0)).toLocalTime();
}

std::optional<Json> ApiClient::utilisateurJwt(const QString &token)
{
    std::optional<Json> user = claimJwt(token, "user_id");
    if (user && user->is_null())
        return std::nullopt;
    return user;
}

std::optional<QString> ApiClient::avisProjetGele()
{
    const AvisProjetGele &hook = instance().avisProjetGele_;
    if (!hook)
        return std::nullopt;
    return nonEmpty(hook());
}

void ApiClient::publierSessionTerminee(FinSessionAppareil fin)
{
    sessionTerminee_ = std::move(fin);
    emit sessionTermineeChanged();
}

void ApiClient::publierProjetGele(RefusProjetGele refus)
{
    projetGele_ = std::move(refus);
    emit projetGeleChanged();
}

void ApiClient::publierModuleFerme(ModuleFermeSociete refus)
{
    moduleFerme_ = std::move(refus);
    emit moduleFermeChanged();
}

void ApiClient::reset()
{
    ApiClient &self = instance();
    self.principal_.reset();
    self.activeServer_.reset();
    self.autres_.clear();
    self.enCours_.clear();
    self.sessionTerminee_.reset();
    self.projetGele_.reset();
    self.moduleFerme_.reset();
    self.avisProjetGele_ = nullptr;
}

}  // namespace brivo
