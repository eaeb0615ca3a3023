#pragma once

#include <qcoro/qcorotask.h>

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "core/storage/keychain_backend.h"

namespace brivo {

// The end-to-end private key found for a server.
struct ChatPrivKey {
    QString cle;
    std::int64_t userId = 0;
    bool operator==(const ChatPrivKey &) const = default;
};

// The session's secrets in the keychain: tokens per saved server, end-to-end private keys per
// server and user, the older end-to-end password. Every key written goes into an index kept
// in the keychain itself, so the app can list and wipe its own entries.
//
// An optional server id left empty (nullopt) means the current server; when there is no
// current server either, the older single-server keys are used.
class SecureStorage final {
public:
    SecureStorage() = delete;

    // Key names.
    static QString accessKey(const QString &serverId)
    {
        return QStringLiteral("access_") + serverId;
    }
    static QString refreshKey(const QString &serverId)
    {
        return QStringLiteral("refresh_") + serverId;
    }
    static inline const QString kLegacyAccessKey = QStringLiteral("access_token");
    static inline const QString kLegacyRefreshKey = QStringLiteral("refresh_token");
    static inline const QString kIndexKey = QStringLiteral("__brivo_index_cles__");

    // The keychain in use: QtKeychain unless a test installed another one.
    static KeychainBackend &backend();
    static void setBackend(std::shared_ptr<KeychainBackend> backend);

    // The id of the active saved server (set through ActiveServerState).
    [[nodiscard]] static std::optional<QString> currentServerId();
    static void setCurrentServerId(std::optional<QString> id);

    static QCoro::Task<void> saveTokens(QString access, QString refresh,
                                        std::optional<QString> serverId = std::nullopt);
    static QCoro::Task<std::optional<QString>> getAccessToken(
        std::optional<QString> serverId = std::nullopt);
    static QCoro::Task<std::optional<QString>> getRefreshToken(
        std::optional<QString> serverId = std::nullopt);

    static QCoro::Task<std::optional<QString>> getChatPrivKey(std::int64_t userId);
    static QCoro::Task<void> saveChatPrivKey(std::int64_t userId, QString key);
    static QCoro::Task<void> saveChatPrivKeyPour(QString serverId, std::int64_t userId,
                                                 QString key);
    static QCoro::Task<void> deleteChatPrivKey(std::int64_t userId);
    static QCoro::Task<void> deleteChatPrivKeysForServer(QString serverId);
    static QCoro::Task<std::optional<ChatPrivKey>> chatPrivKeyDeServeur(QString serverId);
    // Whether a server has an end-to-end private key, from the index alone: no key is read.
    static QCoro::Task<bool> aChatPrivKey(QString serverId);

    static QCoro::Task<std::optional<QString>> getE2eePassword(std::int64_t userId);
    static QCoro::Task<void> deleteE2eePassword(std::int64_t userId);
    static QCoro::Task<void> clearUser(std::int64_t userId);
    static QCoro::Task<void> purgerAnciennesClesE2ee();

    // Callbacks run, in order, before the current server's tokens are cleared. Their errors
    // are swallowed.
    using ClearTokensCallback = std::function<QCoro::Task<void>()>;
    static void addClearTokensCallback(ClearTokensCallback callback);
    static void clearClearTokensCallbacks();  // tests

    // The file cache of server data, which sits above storage: it registers itself here so
    // that clearing a server's tokens also forgets what was cached for it.
    struct FileCache {
        std::function<void(std::optional<QString>)> clearServer;
        std::function<void()> clearAll;
    };
    static void setFileCache(FileCache cache);

    // Forgets a server's tokens and cached files (nullopt: the current server). Runs the
    // callbacks when no id is given or the id is the current server's.
    static QCoro::Task<void> clearTokens(std::optional<QString> serverId = std::nullopt);
    // Forgets the whole file cache and every indexed keychain entry, then the index.
    static QCoro::Task<void> clearAll();

    // Every entry of the app: the keychain's listing, else the indexed keys read one by one.
    static QCoro::Task<std::map<QString, QString>> readAll();
    // The keys of the index (a missing or unreadable index is empty).
    static QCoro::Task<QStringList> indexedKeys();
};

}  // namespace brivo
