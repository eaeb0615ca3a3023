#include "core/crypto/liaison_service.h"

#include "core/adresses/server_address.h"
#include "core/api/api_client.h"
#include "core/services/clock.h"
#include "core/storage/secure_storage.h"

#include <QCoreApplication>
#include <QFile>
#include <QLoggingCategory>
#include <QSysInfo>
#include <QUrl>
#include <QUuid>

namespace brivo {

Q_LOGGING_CATEGORY(lcLiaison, "brivo.liaison")

namespace {

const QString kHealthPath = QStringLiteral("/health/");
const QString kBrandingPath = QStringLiteral("/branding/");
const QString kMePath = QStringLiteral("/accounts/me/");
const QString kEnregistrerPath = QStringLiteral("/accounts/appareil/enregistrer/");
const QString kDeconnexionPath = QStringLiteral("/accounts/appareil/deconnexion/");
const QString kLogoutPath = QStringLiteral("/accounts/logout/");

// One request through a given client; every argument is a named value (no temporaries
// inside a co_await expression).
QCoro::Task<HttpResponse> envoyer(std::shared_ptr<HttpClient> client, QByteArray method,
                                  QString path, HttpBody body, std::optional<int> receiveMs)
{
    HttpRequest request;
    request.method = std::move(method);
    request.path = std::move(path);
    request.body = std::move(body);
    request.receiveTimeoutMs = receiveMs;
    HttpResponse response = co_await client->fetch(std::move(request));
    co_return response;
}

QCoro::Task<HttpResponse> lire(std::shared_ptr<HttpClient> client, QString path)
{
    QByteArray method("GET");
    HttpBody none;
    std::optional<int> receive;
    HttpResponse response = co_await envoyer(std::move(client), std::move(method), std::move(path),
                                             std::move(none), receive);
    co_return response;
}

bool sansReponse(const HttpError &e)
{
    return !e.response() || e.kind() == HttpErrorKind::Connection
           || e.kind() == HttpErrorKind::ConnectTimeout
           || e.kind() == HttpErrorKind::ReceiveTimeout;
}

std::optional<QString> texteNonVide(const Json &obj, std::string_view key)
{
    auto text = textOf(obj, key);
    if (text)
        *text = text->trimmed();
    if (!text || text->isEmpty())
        return std::nullopt;
    return text;
}

// The old password session is closed in the background; its outcome does not matter.
QCoro::Task<void> fermerAncienneSession(std::shared_ptr<HttpClient> client, QString refresh)
{
    try {
        QByteArray method("POST");
        QString path = kLogoutPath;
        HttpBody body = Json{{"refresh", ss(refresh)}};
        std::optional<int> receive;
        co_await envoyer(std::move(client), std::move(method), std::move(path), std::move(body),
                         receive);
    } catch (const std::exception &e) {
        qCInfo(lcLiaison) << "ancienne session non fermée :" << e.what();
    }
}

}  // namespace

RefusLiaison::RefusLiaison(QString code, QString message)
    : code_(std::move(code)),
      message_(std::move(message)),
      what_((code_ + QStringLiteral(": ") + message_).toStdString())
{
}

RefusLiaison RefusLiaison::depuis(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const RefusLiaison &refus) {
        return refus;
    } catch (const HttpError &e) {
        const std::optional<Json> &body = e.response() ? e.response()->json : std::nullopt;
        if (body && body->is_object() && body->contains("detail")) {
            const Json &detail = body->at("detail");
            const QString message =
                detail.is_string() ? qs(detail.get<std::string>()) : qs(detail.dump());
            return RefusLiaison(textOf(*body, "code").value_or(QStringLiteral("erreur")), message);
        }
        if (sansReponse(e))
            return RefusLiaison(QStringLiteral("reseau"), kReseau);
        const QString status = QString::number(e.status());
        return RefusLiaison(QStringLiteral("http_") + status,
                            QStringLiteral("Ton espace Brivo DAV a répondu par une erreur (")
                                + status + QStringLiteral("). Réessaie dans un instant."));
    } catch (...) {
        return RefusLiaison(QStringLiteral("erreur"), kInattendue);
    }
}

Json AppareilInfo::depuis(const QString &version, const QString &build,
                          const std::optional<QString> &hostName,
                          const std::optional<QString> &model)
{
    const QString versionApp = build.isEmpty() ? version : version + QLatin1Char('+') + build;
    if (!hostName || !model)
        return Json{{"version_app", ss(versionApp)},
                    {"nom", "Appareil"},
                    {"modele", "macos"},
                    {"plateforme", "macos"}};
    const QString nom = hostName->trimmed();
    return Json{{"version_app", ss(versionApp)},
                {"nom", ss(nom.isEmpty() ? QStringLiteral("Mac") : nom)},
                {"modele", ss(*model)},
                {"plateforme", "macos"}};
}

Json AppareilInfo::lire()
{
    static const Json info = [] {
        QFile product(QStringLiteral("/sys/devices/virtual/dmi/id/product_name"));
        std::optional<QString> model;
        if (product.open(QIODevice::ReadOnly))
            model = QString::fromUtf8(product.readAll()).trimmed();
        return depuis(QCoreApplication::applicationVersion(), QString(),
                      QSysInfo::machineHostName(), model);
    }();
    return info;
}

QString LiaisonService::exempleAdresse()
{
    return QStringLiteral("https://mon-espace.") + serviceDomain();
}

QString LiaisonService::refusInstance()
{
    return QStringLiteral("Cette adresse ne répond pas comme un espace Brivo DAV. Vérifie-la (ex. ")
           + exempleAdresse() + QStringLiteral(").");
}

std::shared_ptr<HttpClient> LiaisonService::clientPour(const QString &url,
                                                       const std::optional<QString> &access)
{
    HttpClientOptions options;
    options.baseUrl = normalizeServerUrl(url);
    options.connectTimeoutMs = 15000;
    options.receiveTimeoutMs = 30000;
    setHeader(options.defaultHeaders, "Accept", "application/json");
    if (access)
        setHeader(options.defaultHeaders, "Authorization", "Bearer " + access->toUtf8());
    return HttpClient::create(std::move(options), ApiClient::instance().transport());
}

QCoro::Task<InstanceVerifiee> LiaisonService::verifierInstance(QString address)
{
    InstanceVerifiee instance;
    instance.url = normalizeServerUrl(address);
    const std::shared_ptr<HttpClient> client = clientPour(instance.url);
    try {
        QString path = kHealthPath;
        const HttpResponse health = co_await lire(client, std::move(path));
        const bool healthy = health.json && health.json->is_object()
                             && textOf(*health.json, "status") == QStringLiteral("healthy");
        if (!healthy)
            throw RefusLiaison(QStringLiteral("instance"), refusInstance());
    } catch (const HttpError &e) {
        if (e.response())
            throw RefusLiaison(QStringLiteral("instance"), refusInstance());
        if (sansReponse(e) && e.kind() != HttpErrorKind::Cancelled)
            throw RefusLiaison(QStringLiteral("reseau"), kRefusReseauInstance);
        throw;
    }
    const QUrl parsed(instance.url);
    instance.name = parsed.host().isEmpty() ? instance.url : parsed.host();
    try {
        QString path = kBrandingPath;
        const HttpResponse branding = co_await lire(client, std::move(path));
        if (branding.json && branding.json->is_object()) {
            const Json &b = *branding.json;
            instance.name = textOf(b, "name").value_or(instance.name);
            instance.logoUrl = textOf(b, "logo_url");
            instance.primaryColor = textOf(b, "primary_color").value_or(SavedServer::kDefaultColor);
        }
    } catch (const std::exception &e) {
        qCInfo(lcLiaison) << "identité de l’espace non lue :" << e.what();
    }
    co_return instance;
}

SavedServer LiaisonService::enregistrerInstance(const InstanceVerifiee &instance)
{
    SavedServer server;
    if (const std::optional<SavedServer> known = AppPreferences::serverForUrl(instance.url)) {
        server.id = known->id;
        server.addedAt = known->addedAt;
    } else {
        server.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        server.addedAt = Clock::instance().now();
    }
    server.url = instance.url;
    server.name = instance.name;
    server.logoUrl = instance.logoUrl;
    server.primaryColor = instance.primaryColor;
    AppPreferences::upsertServer(server);
    return server;
}

QCoro::Task<std::optional<SavedServer>> LiaisonService::rafraichirIdentite(SavedServer server)
{
    std::optional<Json> body;
    try {
        std::shared_ptr<HttpClient> client = clientPour(server.url);
        QString path = kBrandingPath;
        const HttpResponse branding = co_await lire(std::move(client), std::move(path));
        body = branding.json;
    } catch (const std::exception &e) {
        qCInfo(lcLiaison) << "identité de l’espace non relue :" << e.what();
        co_return std::nullopt;
    }
    if (!body || !body->is_object())
        co_return std::nullopt;
    SavedServer updated = server;
    updated.name = texteNonVide(*body, "name").value_or(server.name);
    updated.logoUrl = texteNonVide(*body, "logo_url");
    updated.primaryColor = textOf(*body, "primary_color").value_or(server.primaryColor);
    if (updated.name == server.name && updated.logoUrl == server.logoUrl
        && updated.primaryColor == server.primaryColor)
        co_return std::nullopt;
    // Matched by id: several saved spaces may share an address.
    QList<SavedServer> servers = AppPreferences::getServers();
    for (SavedServer &s : servers)
        if (s.id == updated.id)
            s = updated;
    AppPreferences::saveServers(servers);
    co_return updated;
}

QCoro::Task<UserModel> LiaisonService::moi(std::shared_ptr<HttpClient> client)
{
    std::optional<UserModel> user;
    try {
        QString path = kMePath;
        const HttpResponse me = co_await lire(std::move(client), std::move(path));
        if (me.json)
            user = UserModel::fromJson(*me.json);
    } catch (...) {
        throw RefusLiaison::depuis(std::current_exception());
    }
    if (!user)
        throw RefusLiaison(QStringLiteral("erreur"), RefusLiaison::kInattendue);
    co_return *user;
}

QCoro::Task<void> LiaisonService::convertirSessionMotDePasse(QString serverId)
{
    try {
        std::optional<QString> id = serverId;
        const std::optional<QString> old = co_await SecureStorage::getRefreshToken(std::move(id));
        std::shared_ptr<HttpClient> client = ApiClient::clientPrincipal();
        if (!client)
            co_return;
        QByteArray method("POST");
        QString path = kEnregistrerPath;
        HttpBody body = AppareilInfo::lire();
        std::optional<int> receive;
        const HttpResponse answer =
            co_await envoyer(client, std::move(method), std::move(path), std::move(body), receive);
        const std::optional<QString> access =
            answer.json ? textOf(*answer.json, "access") : std::nullopt;
        const std::optional<QString> refresh =
            answer.json ? textOf(*answer.json, "refresh") : std::nullopt;
        if (!access || !refresh || access->isEmpty() || refresh->isEmpty()) {
            qCWarning(lcLiaison) << "session d’appareil non ouverte : réponse incomplète";
            co_return;
        }
        QString newAccess = *access;
        QString newRefresh = *refresh;
        std::optional<QString> target = serverId;
        co_await SecureStorage::saveTokens(std::move(newAccess), std::move(newRefresh),
                                           std::move(target));
        if (old && !old->isEmpty() && !old->startsWith(ApiClient::kDeviceTokenPrefix)) {
            // Not awaited: the old session is closed in the background.
            QString oldRefresh = *old;
            fermerAncienneSession(client, std::move(oldRefresh));
        }
    } catch (const std::exception &e) {
        qCWarning(lcLiaison) << "session d’appareil non ouverte :" << e.what();
    }
}

QCoro::Task<void> LiaisonService::revoquer(std::shared_ptr<HttpClient> client)
{
    if (!client)
        co_return;
    try {
        QByteArray method("POST");
        QString path = kDeconnexionPath;
        HttpBody none;
        std::optional<int> receive = kRevocationMs;
        co_await envoyer(std::move(client), std::move(method), std::move(path), std::move(none),
                         receive);
    } catch (const std::exception &e) {
        qCInfo(lcLiaison) << "révocation non confirmée :" << e.what();
    }
}

QCoro::Task<void> LiaisonService::deconnecterAppareil()
{
    std::shared_ptr<HttpClient> client = ApiClient::clientPrincipal();
    co_await revoquer(std::move(client));
}

QCoro::Task<bool> migrerVersConnexionQr()
{
    if (AppPreferences::migrationQrFaite())
        co_return false;
    const QList<SavedServer> servers = AppPreferences::getServers();
    if (servers.isEmpty()) {
        AppPreferences::marquerMigrationQrFaite();
        co_return false;
    }
    bool signedOut = false;
    try {
        for (const SavedServer &server : servers) {
            std::optional<QString> forRefresh = server.id;
            const std::optional<QString> refresh =
                co_await SecureStorage::getRefreshToken(std::move(forRefresh));
            std::optional<QString> forAccess = server.id;
            const std::optional<QString> access =
                co_await SecureStorage::getAccessToken(std::move(forAccess));
            const bool hasRefresh = refresh && !refresh->isEmpty();
            const bool hasAccess = access && !access->isEmpty();
            if (!hasRefresh && !hasAccess)
                continue;
            if (hasRefresh && refresh->startsWith(ApiClient::kDeviceTokenPrefix))
                continue;
            std::optional<QString> forClear = server.id;
            co_await SecureStorage::clearTokens(std::move(forClear));
            QString forKeys = server.id;
            co_await SecureStorage::deleteChatPrivKeysForServer(std::move(forKeys));
            signedOut = true;
        }
        co_await SecureStorage::purgerAnciennesClesE2ee();
    } catch (const std::exception &e) {
        qCWarning(lcLiaison) << "passage aux sessions d’appareil interrompu :" << e.what();
        co_return false;
    }
    AppPreferences::marquerMigrationQrFaite();
    co_return signedOut;
}

}  // namespace brivo
