#include "core/storage/app_preferences.h"

#include "core/adresses/server_address.h"
#include "core/storage/preferences_store.h"

namespace brivo {
namespace {

PreferencesStore &prefs() { return PreferencesStore::instance(); }

// An optional text member: absent and null give nullopt; another kind is malformed.
bool optionalText(const Json &json, const char *key, std::optional<QString> &out)
{
    const Json *m = member(json, key);
    if (!m || m->is_null()) {
        out.reset();
        return true;
    }
    if (!m->is_string())
        return false;
    out = qs(m->get<std::string>());
    return true;
}

}  // namespace

std::optional<SavedServer> SavedServer::fromJson(const Json &json)
{
    if (!json.is_object())
        return std::nullopt;
    auto id = textOf(json, "id");
    auto url = textOf(json, "url");
    auto name = textOf(json, "name");
    auto added = textOf(json, "added_at");
    if (!id || !url || !name || !added)
        return std::nullopt;
    SavedServer server;
    std::optional<QString> color;
    if (!optionalText(json, "logo_url", server.logoUrl)
        || !optionalText(json, "primary_color", color))
        return std::nullopt;
    server.addedAt = QDateTime::fromString(*added, Qt::ISODateWithMs);
    if (!server.addedAt.isValid())
        return std::nullopt;
    server.id = *id;
    server.url = *url;
    server.name = *name;
    server.primaryColor = color.value_or(kDefaultColor);
    return server;
}

Json SavedServer::toJson() const
{
    Json json = Json::object();
    json["id"] = js(id);
    json["url"] = js(url);
    json["name"] = js(name);
    json["logo_url"] = logoUrl ? js(*logoUrl) : Json(nullptr);
    json["primary_color"] = js(primaryColor);
    // Local date-time without offset, milliseconds kept.
    json["added_at"] =
        js(addedAt.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")));
    return json;
}

std::optional<QList<SavedServer>> SavedServer::decode(const QString &text)
{
    auto json = parseJson(text.toUtf8());
    if (!json || !json->is_array())
        return std::nullopt;
    QList<SavedServer> servers;
    for (const auto &item : *json) {
        auto server = fromJson(item);
        if (!server)
            return std::nullopt;
        servers.append(*server);
    }
    return servers;
}

QString SavedServer::encode(const QList<SavedServer> &servers)
{
    Json array = Json::array();
    for (const auto &server : servers)
        array.push_back(server.toJson());
    return QString::fromUtf8(toBytes(array));
}

SavedServer SavedServer::withUrl(QString newUrl) const
{
    SavedServer copy = *this;
    copy.url = std::move(newUrl);
    return copy;
}

QString AppPreferences::workspaceKey(const std::optional<QString> &serverId)
{
    return QStringLiteral("brivo-workspace-") + serverId.value_or(QStringLiteral("local"));
}

QList<SavedServer> AppPreferences::getServers()
{
    auto text = prefs().string(kSavedServers);
    if (!text || text->isEmpty())
        return {};
    return SavedServer::decode(*text).value_or(QList<SavedServer>{});
}

void AppPreferences::saveServers(const QList<SavedServer> &servers)
{
    prefs().setString(kSavedServers, SavedServer::encode(servers));
}

QList<SavedServer> AppPreferences::upsertServer(const SavedServer &server)
{
    auto servers = getServers();
    bool replaced = false;
    for (auto &existing : servers) {
        if (existing.url == server.url) {
            existing = server;
            replaced = true;
            break;
        }
    }
    if (!replaced)
        servers.append(server);
    saveServers(servers);
    return servers;
}

QList<SavedServer> AppPreferences::removeServer(const QString &id)
{
    auto servers = getServers();
    servers.removeIf([&id](const SavedServer &s) { return s.id == id; });
    saveServers(servers);
    if (getActiveServerId() == id)
        clearActiveServerId();
    return servers;
}

bool AppPreferences::replaceServer(const SavedServer &server)
{
    auto servers = getServers();
    for (auto &existing : servers) {
        if (existing.id == server.id) {
            existing = server;
            saveServers(servers);
            return true;
        }
    }
    return false;
}

std::optional<QString> AppPreferences::getActiveServerId()
{
    return prefs().string(kActiveServerId);
}

void AppPreferences::setActiveServerId(const QString &id)
{
    prefs().setString(kActiveServerId, id);
}

void AppPreferences::clearActiveServerId() { prefs().remove(kActiveServerId); }

std::optional<SavedServer> AppPreferences::getActiveServer()
{
    const auto id = getActiveServerId();
    if (!id)
        return std::nullopt;
    for (const auto &server : getServers())
        if (server.id == *id)
            return server;
    return std::nullopt;
}

std::optional<QString> AppPreferences::getApiUrl() { return prefs().string(kApiUrl); }

void AppPreferences::setApiUrl(const QString &url)
{
    prefs().setString(kApiUrl, normalizeServerUrl(url));
}

void AppPreferences::clearApiUrl() { prefs().remove(kApiUrl); }

std::optional<SavedServer> AppPreferences::serverForUrl(const QString &url)
{
    const QString wanted = normalizeServerUrl(url);
    for (const auto &server : getServers())
        if (normalizeServerUrl(server.url) == wanted)
            return server;
    return std::nullopt;
}

bool AppPreferences::migrationQrFaite() { return prefs().boolean(kMigrationQr).value_or(false); }

void AppPreferences::marquerMigrationQrFaite()
{
    prefs().setBool(kMigrationQr, true);
    prefs().remove(kDevicePaired);
}

}  // namespace brivo
