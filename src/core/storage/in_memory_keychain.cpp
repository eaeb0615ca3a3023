#include "core/storage/in_memory_keychain.h"

#include "core/storage/storage_async.h"

namespace brivo {

using storage_detail::YieldToEventLoop;

namespace {
void verifierVivant(const std::shared_ptr<bool> &vivant)
{
    if (!*vivant)
        throw KeychainError(QStringLiteral("Trousseau fermé."));
}
}  // namespace

void InMemoryKeychain::check(const QString &key) const
{
    if (failing_.contains(key))
        throw KeychainError(QStringLiteral("Trousseau indisponible pour « %1 ».").arg(key));
}

QCoro::Task<std::optional<QString>> InMemoryKeychain::read(QString key)
{
    const std::shared_ptr<bool> vivant = vivant_;
    co_await YieldToEventLoop{};
    verifierVivant(vivant);
    check(key);
    auto it = entries_.find(key);
    if (it == entries_.end())
        co_return std::nullopt;
    QString value = it->second;
    co_return value;
}

QCoro::Task<void> InMemoryKeychain::write(QString key, QString value)
{
    const std::shared_ptr<bool> vivant = vivant_;
    co_await YieldToEventLoop{};
    verifierVivant(vivant);
    check(key);
    entries_[key] = value;
}

QCoro::Task<void> InMemoryKeychain::remove(QString key)
{
    const std::shared_ptr<bool> vivant = vivant_;
    co_await YieldToEventLoop{};
    verifierVivant(vivant);
    check(key);
    entries_.erase(key);
}

QCoro::Task<std::map<QString, QString>> InMemoryKeychain::readAll()
{
    const std::shared_ptr<bool> vivant = vivant_;
    co_await YieldToEventLoop{};
    verifierVivant(vivant);
    if (!listing_)
        throw KeychainError(QStringLiteral("Ce trousseau ne sait pas lister ses éléments."));
    // A named copy: g++ 12 moves from a member named in co_return.
    std::map<QString, QString> copy = entries_;
    co_return copy;
}

}  // namespace brivo
