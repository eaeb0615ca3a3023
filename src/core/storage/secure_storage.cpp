#include "core/storage/secure_storage.h"

#include <QLoggingCategory>
#include <QRegularExpression>
#include <vector>

#include "core/json/brivo_json.h"
#include "core/storage/qt_keychain_backend.h"
#include "core/storage/storage_async.h"

Q_LOGGING_CATEGORY(lcSecureStorage, "brivo.storage.keychain")

namespace brivo {

using storage_detail::AsyncMutex;
using storage_detail::whenAll;

namespace {

struct State {
    std::shared_ptr<KeychainBackend> backend;
    std::optional<QString> currentServerId;
    std::vector<SecureStorage::ClearTokensCallback> callbacks;
    SecureStorage::FileCache fileCache;
    // Serialises the read-change-write of the index.
    AsyncMutex indexLock;
};

State &state()
{
    static State s;
    return s;
}

const QString kChatPrefix = QStringLiteral("chat_priv_key_");
const QString kPassPrefix = QStringLiteral("e2ee_pass_");

QString chatKey(std::int64_t userId)
{
    const auto &current = state().currentServerId;
    if (current)
        return kChatPrefix + *current + QLatin1Char('_') + QString::number(userId);
    return kChatPrefix + QString::number(userId);
}

bool isDecimal(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// The index as stored; a missing or corrupt one is empty, non-text items count as their text.
QCoro::Task<QStringList> readIndex()
{
    auto raw = co_await SecureStorage::backend().read(SecureStorage::kIndexKey);
    QStringList keys;
    if (!raw)
        co_return keys;
    auto json = parseJson(raw->toUtf8());
    if (!json || !json->is_array()) {
        qCWarning(lcSecureStorage) << "keychain index unreadable; starting a new one";
        co_return keys;
    }
    for (const auto &item : *json) {
        QString key = asText(item);
        if (!keys.contains(key))
            keys.append(key);
    }
    co_return keys;
}

QCoro::Task<void> writeIndex(QStringList keys)
{
    Json array = Json::array();
    for (const auto &key : keys)
        array.push_back(js(key));
    const QString text = QString::fromUtf8(toBytes(array));
    co_await SecureStorage::backend().write(SecureStorage::kIndexKey, text);
}

// Wrapper write: the value, then the key into the index.
QCoro::Task<void> trousseauWrite(QString key, QString value)
{
    co_await SecureStorage::backend().write(key, value);
    auto &lock = state().indexLock;
    co_await lock.lock();
    AsyncMutex::Guard guard(lock);
    auto keys = co_await readIndex();
    if (!keys.contains(key)) {
        keys.append(key);
        co_await writeIndex(keys);
    }
}

// Wrapper delete: the value, then the key out of the index.
QCoro::Task<void> trousseauDelete(QString key)
{
    co_await SecureStorage::backend().remove(key);
    auto &lock = state().indexLock;
    co_await lock.lock();
    AsyncMutex::Guard guard(lock);
    auto keys = co_await readIndex();
    if (keys.removeAll(key) > 0)
        co_await writeIndex(keys);
}

// Wrapper delete-all: every indexed key, one after the other, then the index.
QCoro::Task<void> trousseauDeleteAll()
{
    auto &lock = state().indexLock;
    co_await lock.lock();
    AsyncMutex::Guard guard(lock);
    const auto keys = co_await readIndex();
    for (const auto &key : keys)
        co_await SecureStorage::backend().remove(key);
    co_await SecureStorage::backend().remove(SecureStorage::kIndexKey);
}

// Moves the older single-server tokens to server S, never over an existing token of S.
QCoro::Task<void> reprendreAnciennes(QString serverId)
{
    auto &kc = SecureStorage::backend();
    auto oldAccess = co_await kc.read(SecureStorage::kLegacyAccessKey);
    if (!oldAccess)
        co_return;
    auto oldRefresh = co_await kc.read(SecureStorage::kLegacyRefreshKey);
    const QString accessKey = SecureStorage::accessKey(serverId);
    const QString refreshKey = SecureStorage::refreshKey(serverId);
    auto current = co_await kc.read(accessKey);
    if (!current) {
        co_await trousseauWrite(accessKey, *oldAccess);
        if (oldRefresh)
            co_await trousseauWrite(refreshKey, *oldRefresh);
    }
    std::vector<QCoro::Task<void>> deletes;
    deletes.push_back(trousseauDelete(SecureStorage::kLegacyAccessKey));
    deletes.push_back(trousseauDelete(SecureStorage::kLegacyRefreshKey));
    co_await whenAll(std::move(deletes));
}

QCoro::Task<std::optional<QString>> readToken(std::optional<QString> serverId, bool access)
{
    // Keys are computed first: temporaries inside a co_await expression are unsafe with g++ 12.
    const std::optional<QString> s = serverId ? serverId : state().currentServerId;
    QString key;
    if (!s) {
        key = access ? SecureStorage::kLegacyAccessKey : SecureStorage::kLegacyRefreshKey;
    } else {
        co_await reprendreAnciennes(*s);
        key = access ? SecureStorage::accessKey(*s) : SecureStorage::refreshKey(*s);
    }
    auto value = co_await SecureStorage::backend().read(key);
    co_return value;
}

}  // namespace

KeychainBackend &SecureStorage::backend()
{
    auto &s = state();
    if (!s.backend)
        s.backend = std::make_shared<QtKeychainBackend>();
    return *s.backend;
}

void SecureStorage::setBackend(std::shared_ptr<KeychainBackend> backend)
{
    state().backend = std::move(backend);
}

std::optional<QString> SecureStorage::currentServerId() { return state().currentServerId; }

void SecureStorage::setCurrentServerId(std::optional<QString> id)
{
    state().currentServerId = std::move(id);
}

QCoro::Task<void> SecureStorage::saveTokens(QString access, QString refresh,
                                            std::optional<QString> serverId)
{
    const std::optional<QString> s = serverId ? serverId : state().currentServerId;
    const QString accessName = s ? accessKey(*s) : kLegacyAccessKey;
    const QString refreshName = s ? refreshKey(*s) : kLegacyRefreshKey;
    std::vector<QCoro::Task<void>> writes;
    writes.push_back(trousseauWrite(accessName, access));
    writes.push_back(trousseauWrite(refreshName, refresh));
    co_await whenAll(std::move(writes));
}

QCoro::Task<std::optional<QString>> SecureStorage::getAccessToken(std::optional<QString> serverId)
{
    return readToken(std::move(serverId), true);
}

QCoro::Task<std::optional<QString>> SecureStorage::getRefreshToken(std::optional<QString> serverId)
{
    return readToken(std::move(serverId), false);
}

QCoro::Task<std::optional<QString>> SecureStorage::getChatPrivKey(std::int64_t userId)
{
    return backend().read(chatKey(userId));
}

QCoro::Task<void> SecureStorage::saveChatPrivKey(std::int64_t userId, QString key)
{
    return trousseauWrite(chatKey(userId), std::move(key));
}

QCoro::Task<void> SecureStorage::saveChatPrivKeyPour(QString serverId, std::int64_t userId,
                                                     QString key)
{
    return trousseauWrite(kChatPrefix + serverId + QLatin1Char('_') + QString::number(userId),
                          std::move(key));
}

QCoro::Task<void> SecureStorage::deleteChatPrivKey(std::int64_t userId)
{
    return trousseauDelete(chatKey(userId));
}

QCoro::Task<void> SecureStorage::deleteChatPrivKeysForServer(QString serverId)
{
    const QString prefix = kChatPrefix + serverId + QLatin1Char('_');
    const auto all = co_await readAll();
    // No structured bindings across co_await: g++ 12 loses them in the coroutine frame.
    for (const auto &entry : all)
        if (entry.first.startsWith(prefix))
            co_await trousseauDelete(entry.first);
}

QCoro::Task<std::optional<ChatPrivKey>> SecureStorage::chatPrivKeyDeServeur(QString serverId)
{
    const QString prefix = kChatPrefix + serverId + QLatin1Char('_');
    const auto all = co_await readAll();
    for (const auto &entry : all) {
        if (!entry.first.startsWith(prefix) || entry.second.isEmpty())
            continue;
        const QString suffix = entry.first.mid(prefix.size());
        bool ok = false;
        const qlonglong id = suffix.toLongLong(&ok);
        if (isDecimal(suffix) && ok)
            co_return ChatPrivKey{entry.second, id};
    }
    co_return std::nullopt;
}

QCoro::Task<bool> SecureStorage::aChatPrivKey(QString serverId)
{
    const QString prefix = kChatPrefix + serverId + QLatin1Char('_');
    const QStringList keys = co_await indexedKeys();
    for (const QString &key : keys)
        if (key.startsWith(prefix) && isDecimal(key.mid(prefix.size())))
            co_return true;
    co_return false;
}

QCoro::Task<std::optional<QString>> SecureStorage::getE2eePassword(std::int64_t userId)
{
    return backend().read(kPassPrefix + QString::number(userId));
}

QCoro::Task<void> SecureStorage::deleteE2eePassword(std::int64_t userId)
{
    return trousseauDelete(kPassPrefix + QString::number(userId));
}

QCoro::Task<void> SecureStorage::clearUser(std::int64_t userId)
{
    std::vector<QCoro::Task<void>> deletes;
    deletes.push_back(deleteChatPrivKey(userId));
    deletes.push_back(deleteE2eePassword(userId));
    co_await whenAll(std::move(deletes));
}

QCoro::Task<void> SecureStorage::purgerAnciennesClesE2ee()
{
    static const QRegularExpression older(QStringLiteral("^(?:chat_priv_key_|e2ee_pass_)[0-9]+$"));
    const auto all = co_await readAll();
    for (const auto &entry : all)
        if (older.match(entry.first).hasMatch())
            co_await trousseauDelete(entry.first);
}

void SecureStorage::addClearTokensCallback(ClearTokensCallback callback)
{
    state().callbacks.push_back(std::move(callback));
}

void SecureStorage::clearClearTokensCallbacks() { state().callbacks.clear(); }

void SecureStorage::setFileCache(FileCache cache) { state().fileCache = std::move(cache); }

QCoro::Task<void> SecureStorage::clearTokens(std::optional<QString> serverId)
{
    const std::optional<QString> current = state().currentServerId;
    const std::optional<QString> s = serverId ? serverId : current;
    if (!serverId || serverId == current) {
        // A copy: a callback may register another one.
        const auto callbacks = state().callbacks;
        for (const auto &callback : callbacks) {
            try {
                co_await callback();
            } catch (const std::exception &e) {
                qCWarning(lcSecureStorage) << "token-clearing callback failed:" << e.what();
            } catch (...) {
                qCWarning(lcSecureStorage) << "token-clearing callback failed";
            }
        }
    }
    if (state().fileCache.clearServer)
        state().fileCache.clearServer(s);
    std::vector<QCoro::Task<void>> deletes;
    deletes.push_back(trousseauDelete(kLegacyAccessKey));
    deletes.push_back(trousseauDelete(kLegacyRefreshKey));
    if (s) {
        const QString accessName = accessKey(*s);
        const QString refreshName = refreshKey(*s);
        deletes.push_back(trousseauDelete(accessName));
        deletes.push_back(trousseauDelete(refreshName));
    }
    co_await whenAll(std::move(deletes));
}

QCoro::Task<void> SecureStorage::clearAll()
{
    if (state().fileCache.clearAll)
        state().fileCache.clearAll();
    co_await trousseauDeleteAll();
}

QCoro::Task<std::map<QString, QString>> SecureStorage::readAll()
{
    std::map<QString, QString> all;
    bool listed = false;
    try {
        all = co_await backend().readAll();
        listed = true;
    } catch (const KeychainError &) {
        listed = false;
    }
    if (!listed) {
        const auto keys = co_await readIndex();
        for (const auto &key : keys) {
            auto value = co_await backend().read(key);
            if (value)
                all[key] = *value;
        }
    }
    all.erase(kIndexKey);
    co_return all;
}

QCoro::Task<QStringList> SecureStorage::indexedKeys() { return readIndex(); }

}  // namespace brivo
