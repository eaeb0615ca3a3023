#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

#include "core/json/brivo_json.h"

namespace brivo {

// One server of the service that the user has added. Immutable: a changed server is a new
// record with the same id.
struct SavedServer {
    static inline const QString kDefaultColor = QStringLiteral("#24B4B1");

    QString id;   // random UUID; the key of the server's tokens, keys, cache, preferences
    QString url;  // normalised address
    QString name;
    std::optional<QString> logoUrl;
    QString primaryColor = kDefaultColor;
    QDateTime addedAt;

    // nullopt when "id", "url", "name" or "added_at" is not a text, or the date is unreadable.
    [[nodiscard]] static std::optional<SavedServer> fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
    // A list of servers; nullopt when the text or any element is unreadable.
    [[nodiscard]] static std::optional<QList<SavedServer>> decode(const QString &text);
    [[nodiscard]] static QString encode(const QList<SavedServer> &servers);

    // A copy at another address.
    [[nodiscard]] SavedServer withUrl(QString newUrl) const;

    bool operator==(const SavedServer &) const = default;
};

// The session's preference keys, over PreferencesStore::instance(). Setters throw
// StorageError when the store cannot be written.
class AppPreferences final {
public:
    AppPreferences() = delete;

    static inline const QString kSavedServers = QStringLiteral("saved_servers");
    static inline const QString kActiveServerId = QStringLiteral("active_server_id");
    static inline const QString kApiUrl = QStringLiteral("api_url");
    static inline const QString kMigrationQr = QStringLiteral("migration_connexion_qr_v1");
    static inline const QString kDevicePaired = QStringLiteral("device_paired");
    // The remembered workspace of a server ("local" when there is no server id).
    [[nodiscard]] static QString workspaceKey(const std::optional<QString> &serverId);

    [[nodiscard]] static QList<SavedServer> getServers();  // empty when absent or unreadable
    static void saveServers(const QList<SavedServer> &servers);
    // Replaces the server with the same address (compared exactly) in place, or appends.
    static QList<SavedServer> upsertServer(const SavedServer &server);
    // Removes every server with that id; forgets the active id when it was that one.
    static QList<SavedServer> removeServer(const QString &id);
    // Replaces the record with the same id in place; false when there is none.
    static bool replaceServer(const SavedServer &server);

    [[nodiscard]] static std::optional<QString> getActiveServerId();
    static void setActiveServerId(const QString &id);
    static void clearActiveServerId();
    [[nodiscard]] static std::optional<SavedServer> getActiveServer();

    [[nodiscard]] static std::optional<QString> getApiUrl();
    static void setApiUrl(const QString &url);  // stored normalised
    static void clearApiUrl();

    [[nodiscard]] static std::optional<SavedServer> serverForUrl(const QString &url);

    [[nodiscard]] static bool migrationQrFaite();
    static void marquerMigrationQrFaite();
};

}  // namespace brivo
