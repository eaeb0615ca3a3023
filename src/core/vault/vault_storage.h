#pragma once

// What this computer keeps for the user in the keychain: the saved sign-in per server, the
// flag that turns on the owner's authentication, and the encryption password behind the
// biometric key.

#include <qcoro/qcorotask.h>

#include <QString>

#include <cstdint>
#include <optional>

namespace brivo {

struct IdentifiantsCoffre {
    QString email;
    QString password;
    bool operator==(const IdentifiantsCoffre &) const = default;
};

class VaultStorage final {
public:
    VaultStorage() = delete;

    static inline const QString kEnabled = QStringLiteral("vault_enabled");
    [[nodiscard]] static QString credentialsKey(const QString &serverId);
    [[nodiscard]] static QString ancienE2eeKey(const QString &serverId, std::int64_t userId);

    // Keychain failures of the writes and deletes reach the caller (KeychainError).
    static QCoro::Task<void> saveCredentials(QString email, QString password, QString serverId);
    // Only once the owner authenticated (VaultService::authenticate) since the last lock;
    // nothing when absent, unreadable or malformed.
    static QCoro::Task<std::optional<IdentifiantsCoffre>> getCredentials(QString serverId);
    // Never prompts; false when the keychain cannot be read.
    static QCoro::Task<bool> hasCredentials(QString serverId);
    static QCoro::Task<void> deleteCredentials(QString serverId);
    static QCoro::Task<void> setEnabled(bool enabled);
    static QCoro::Task<bool> isEnabled();

    static QCoro::Task<bool> saveE2eePassword(QString password, QString serverId,
                                              std::int64_t userId);
    static QCoro::Task<bool> hasE2eePassword(QString serverId, std::int64_t userId);
    static QCoro::Task<std::optional<QString>> getE2eePassword(QString serverId,
                                                               std::int64_t userId);
    static QCoro::Task<void> deleteE2eePassword(QString serverId, std::int64_t userId);
    static QCoro::Task<void> clearServer(QString serverId, std::int64_t userId);

    // The reading of a saved sign-in's text; none unless an object of two texts.
    [[nodiscard]] static std::optional<IdentifiantsCoffre> lireIdentifiants(const QString &text);
};

}  // namespace brivo
