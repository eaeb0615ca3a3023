#include "core/cache/brivo_cache.h"

#include "core/storage/fichiers_prives.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QStandardPaths>

#include "core/session/app_session.h"
#include "core/storage/active_server_state.h"
#include "core/storage/secure_storage.h"

Q_LOGGING_CATEGORY(lcCache, "brivo.cache")

namespace brivo {
namespace {

// Long names are cut so that a file name stays well under the file system's limit.
constexpr int kMaxNameLength = 100;

bool allowed(QChar c)
{
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
           || (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
           || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_')
           || c == QLatin1Char('-');
}

QString localIso(const QDateTime &t)
{
    return t.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

}  // namespace

BrivoCache &BrivoCache::instance()
{
    static BrivoCache cache;
    return cache;
}

BrivoCache::BrivoCache()
{
    SecureStorage::setFileCache(
        {[](std::optional<QString> serverId) { instance().clearServer(serverId); },
         []() { instance().clearAll(); }});
}

namespace {
// Registered at load, not on first use: a sign-out must clear files written by an earlier run.
[[maybe_unused]] const bool kCacheRegistered = (BrivoCache::instance(), true);
}  // namespace

void BrivoCache::setRoot(QString root)
{
    root_ = std::move(root);
    memory_.clear();
}

QString BrivoCache::root()
{
    if (root_.isEmpty())
        root_ = QStandardPaths::writableLocation(QStandardPaths::CacheLocation)
                + QStringLiteral("/brivo_cache");
    return root_;
}

QString BrivoCache::propre(const QString &name)
{
    QString out;
    out.reserve(name.size());
    for (QChar c : name)
        out.append(allowed(c) ? c : QLatin1Char('_'));
    if (out == name && !out.isEmpty() && out.size() <= kMaxNameLength)
        return out;
    // Changed or shortened: a digest of the original keeps distinct names apart. "~" never
    // appears in a name that needed no change.
    const QByteArray digest =
        QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    return out.left(kMaxNameLength) + QLatin1Char('~') + QString::fromLatin1(digest);
}

std::optional<QString> BrivoCache::scope() const
{
    const auto &user = AppSession::instance().user();
    if (!user)
        return std::nullopt;
    const auto &state = ActiveServerState::instance();
    const QString server =
        state.activeServerId() ? propre(*state.activeServerId()) : QStringLiteral("local");
    const QString workspace =
        state.workspace() ? propre(*state.workspace()) : QStringLiteral("defaut");
    return server + QLatin1Char('/') + QString::number(user->id) + QLatin1Char('/') + workspace;
}

std::optional<QString> BrivoCache::fileOf(const QString &key)
{
    const auto s = scope();
    if (!s)
        return std::nullopt;
    return root() + QLatin1Char('/') + *s + QLatin1Char('/') + propre(key)
           + QStringLiteral(".json");
}

std::optional<CacheEntry> BrivoCache::read(const QString &key)
{
    const auto path = fileOf(key);
    if (!path)
        return std::nullopt;
    if (auto it = memory_.find(*path); it != memory_.end())
        return it->second;
    QFile file(*path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const auto json = parseJson(file.readAll());
    if (!json || !json->is_object())
        return std::nullopt;
    const Json *version = member(*json, "v");
    if (!version || !version->is_number() || version->get<double>() != 1.0)
        return std::nullopt;
    const Json *data = member(*json, "data");
    const auto savedAt = textOf(*json, "saved_at");
    // A file of another key that ended up under this name is not this key's entry.
    const auto storedKey = textOf(*json, "key");
    if (!data || !savedAt || (storedKey && *storedKey != key))
        return std::nullopt;
    CacheEntry entry{*data, QDateTime::fromString(*savedAt, Qt::ISODateWithMs)};
    if (!entry.savedAt.isValid())
        return std::nullopt;
    memory_[*path] = entry;
    return entry;
}

std::optional<QDateTime> BrivoCache::write(const QString &key, const Json &value)
{
    const auto path = fileOf(key);
    if (!path)
        return std::nullopt;
    const QDateTime now = Clock::instance().now();
    memory_[*path] = CacheEntry{value, now};

    Json content = Json::object();
    content["v"] = 1;
    content["saved_at"] = js(localIso(now));
    content["key"] = js(key);
    content["data"] = value;
    const QByteArray bytes = toBytes(content);
    // Private folders and file (the answers were fetched with the token); a temporary file
    // renamed over the old one: a crash leaves one whole file.
    QString error;
    if (!creerDossierPrive(root(), QFileInfo(*path).absolutePath()))
        qCWarning(lcCache) << "cache entry kept in memory only: no private folder";
    else if (!ecrireFichierPrive(*path, bytes, &error))
        qCWarning(lcCache) << "cache entry kept in memory only:" << error;
    return now;
}

void BrivoCache::clearServer(std::optional<QString> serverId)
{
    const auto id = serverId ? serverId : ActiveServerState::instance().activeServerId();
    const QString folder = root() + QLatin1Char('/') + (id ? propre(*id) : QStringLiteral("local"));
    const QString prefix = folder + QLatin1Char('/');
    for (auto it = memory_.begin(); it != memory_.end();) {
        if (it->first.startsWith(prefix))
            it = memory_.erase(it);
        else
            ++it;
    }
    QDir dir(folder);
    if (dir.exists() && !dir.removeRecursively())
        qCWarning(lcCache) << "could not remove" << folder;
}

void BrivoCache::clearAll()
{
    memory_.clear();
    QDir dir(root());
    if (dir.exists() && !dir.removeRecursively())
        qCWarning(lcCache) << "could not remove" << root();
}

}  // namespace brivo
