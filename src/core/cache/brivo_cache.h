#pragma once

#include <qcoro/qcorotask.h>

#include <QDateTime>
#include <QString>
#include <exception>
#include <functional>
#include <map>
#include <optional>

#include "core/api/brivo_api_error.h"
#include "core/json/brivo_json.h"
#include "core/services/clock.h"

namespace brivo {

// One cached value and when it was saved.
struct CacheEntry {
    Json data;
    QDateTime savedAt;
};

// What swr hands to the screen with each value.
struct CacheStatus {
    QDateTime savedAt;
    bool fromCache = false;
    std::optional<BrivoApiError> error;  // why the fresh read failed
    // The server gave no answer (status 0).
    [[nodiscard]] bool noNetwork() const { return error && error->status() == 0; }
};

// The last answers of chosen service reads, as JSON files under the cache folder, kept apart
// per server, signed-in user and workspace. Nothing is cached while nobody is signed in.
class BrivoCache final {
public:
    static BrivoCache &instance();

    // Root folder: "brivo_cache" in the application's cache folder, unless set (tests).
    void setRoot(QString root);
    [[nodiscard]] QString root();

    // "<server>/<user>/<workspace>" of the signed-in context; nullopt when nobody is signed in.
    [[nodiscard]] std::optional<QString> scope() const;
    // The file of a key in the current scope; nullopt when nobody is signed in.
    [[nodiscard]] std::optional<QString> fileOf(const QString &key);
    // A path-safe name: characters outside A-Z a-z 0-9 _ - become "_"; a name that had to be
    // changed or shortened gets a digest of the original, so two names never share a file.
    [[nodiscard]] static QString propre(const QString &name);

    [[nodiscard]] std::optional<CacheEntry> read(const QString &key);
    // The save time, or nullopt when nobody is signed in. A failed disk write keeps the value
    // in memory only.
    std::optional<QDateTime> write(const QString &key, const Json &value);

    // Stale-while-revalidate: delivers the cached value at once (unless skipCached), then the
    // fresh one; with a cached value, a failed fetch delivers it again with the error; without
    // one, the failure propagates.
    template <typename T>
    QCoro::Task<void> swr(QString key, std::function<QCoro::Task<Json>()> fetch,
                          std::function<void(const T &, const CacheStatus &)> deliver,
                          std::function<T(const Json &)> decode, bool skipCached = false);

    // Forgets everything cached for a server (nullopt: the active one).
    void clearServer(std::optional<QString> serverId = std::nullopt);
    void clearAll();

    // Forgets the memory copies (a process restart, in tests).
    void dropMemory() { memory_.clear(); }

private:
    BrivoCache();
    QString root_;
    std::map<QString, CacheEntry> memory_;
};

template <typename T>
QCoro::Task<void> BrivoCache::swr(QString key, std::function<QCoro::Task<Json>()> fetch,
                                  std::function<void(const T &, const CacheStatus &)> deliver,
                                  std::function<T(const Json &)> decode, bool skipCached)
{
    std::optional<T> cached;
    QDateTime cachedAt;
    if (auto entry = read(key)) {
        try {
            cached.emplace(decode(entry->data));
            cachedAt = entry->savedAt;
        } catch (...) {
            cached.reset();
        }
    }
    if (cached && !skipCached)
        deliver(*cached, CacheStatus{cachedAt, true, std::nullopt});

    Json fresh;
    std::exception_ptr failure;
    try {
        fresh = co_await fetch();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if (!cached)
            std::rethrow_exception(failure);
        if (!skipCached)
            deliver(*cached, CacheStatus{cachedAt, true, BrivoApiError::from(failure)});
        co_return;
    }
    T value = decode(fresh);
    auto savedAt = write(key, fresh);
    deliver(value, CacheStatus{savedAt.value_or(Clock::instance().now()), false, std::nullopt});
}

}  // namespace brivo
