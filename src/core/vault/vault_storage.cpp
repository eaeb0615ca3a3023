#include "core/vault/vault_storage.h"

#include "core/json/brivo_json.h"
#include "core/storage/keychain_backend.h"
#include "core/storage/secure_storage.h"
#include "core/vault/cle_biometrique.h"
#include "core/vault/vault_service.h"

namespace brivo {

QString VaultStorage::credentialsKey(const QString &serverId)
{
    return QStringLiteral("vault_creds_") + serverId;
}

QString VaultStorage::ancienE2eeKey(const QString &serverId, std::int64_t userId)
{
    return QStringLiteral("vault_e2ee_") + serverId + QLatin1Char('_') + QString::number(userId);
}

std::optional<IdentifiantsCoffre> VaultStorage::lireIdentifiants(const QString &text)
{
    const std::optional<Json> json = parseJson(text.toUtf8());
    if (!json || !json->is_object())
        return std::nullopt;
    const std::optional<QString> email = textOf(*json, "email");
    const std::optional<QString> password = textOf(*json, "password");
    if (!email || !password)
        return std::nullopt;
    return IdentifiantsCoffre{*email, *password};
}

QCoro::Task<void> VaultStorage::saveCredentials(QString email, QString password, QString serverId)
{
    const Json body{{"email", ss(email)}, {"password", ss(password)}};
    co_await SecureStorage::backend().write(credentialsKey(serverId), qs(body.dump()));
}

QCoro::Task<std::optional<IdentifiantsCoffre>> VaultStorage::getCredentials(QString serverId)
{
    if (!VaultService::isUnlocked())
        co_return std::nullopt;
    std::optional<QString> text;
    try {
        text = co_await SecureStorage::backend().read(credentialsKey(serverId));
    } catch (const KeychainError &) {
        co_return std::nullopt;
    }
    if (!text)
        co_return std::nullopt;
    co_return lireIdentifiants(*text);
}

QCoro::Task<bool> VaultStorage::hasCredentials(QString serverId)
{
    try {
        co_return (co_await SecureStorage::backend().read(credentialsKey(serverId))).has_value();
    } catch (const KeychainError &) {
        co_return false;
    }
}

QCoro::Task<void> VaultStorage::deleteCredentials(QString serverId)
{
    co_await SecureStorage::backend().remove(credentialsKey(serverId));
}

QCoro::Task<void> VaultStorage::setEnabled(bool enabled)
{
    co_await SecureStorage::backend().write(
        kEnabled, enabled ? QStringLiteral("true") : QStringLiteral("false"));
}

QCoro::Task<bool> VaultStorage::isEnabled()
{
    try {
        const std::optional<QString> v = co_await SecureStorage::backend().read(kEnabled);
        co_return v &&*v == QLatin1String("true");
    } catch (const KeychainError &) {
        co_return false;
    }
}

QCoro::Task<bool> VaultStorage::saveE2eePassword(QString password, QString serverId,
                                                 std::int64_t userId)
{
    const bool ok =
        co_await CleBiometrique::ranger(std::move(password), std::move(serverId), userId);
    co_return ok;
}

QCoro::Task<bool> VaultStorage::hasE2eePassword(QString serverId, std::int64_t userId)
{
    const bool ok = co_await CleBiometrique::existe(std::move(serverId), userId);
    co_return ok;
}

QCoro::Task<std::optional<QString>> VaultStorage::getE2eePassword(QString serverId,
                                                                  std::int64_t userId)
{
    std::optional<QString> lu = co_await CleBiometrique::lire(std::move(serverId), userId);
    co_return lu;
}

QCoro::Task<void> VaultStorage::deleteE2eePassword(QString serverId, std::int64_t userId)
{
    co_await SecureStorage::backend().remove(ancienE2eeKey(serverId, userId));
    co_await CleBiometrique::effacer(std::move(serverId), userId);
}

QCoro::Task<void> VaultStorage::clearServer(QString serverId, std::int64_t userId)
{
    co_await deleteCredentials(serverId);
    co_await deleteE2eePassword(std::move(serverId), userId);
}

}  // namespace brivo
