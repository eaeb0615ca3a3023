#pragma once

#include <QSet>

#include <memory>

#include "core/storage/keychain_backend.h"

namespace brivo {

// Keychain held in memory, for tests. Each operation first yields to the event loop, as a
// real keychain answers later, so that concurrent operations really interleave.
class InMemoryKeychain final : public KeychainBackend {
public:
    InMemoryKeychain() = default;
    // An operation still waiting when the keychain goes fails instead of touching it.
    ~InMemoryKeychain() override { *vivant_ = false; }

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;
    QCoro::Task<std::map<QString, QString>> readAll() override;

    // Direct access, without yielding, for test set-up and checks.
    [[nodiscard]] const std::map<QString, QString> &entries() const { return entries_; }
    void put(const QString &key, const QString &value) { entries_[key] = value; }
    // Makes readAll fail, as with a keychain that cannot list its items.
    void setListingSupported(bool supported) { listing_ = supported; }
    // Makes every operation on these keys fail.
    void setFailingKeys(QSet<QString> keys) { failing_ = std::move(keys); }

private:
    void check(const QString &key) const;
    std::shared_ptr<bool> vivant_ = std::make_shared<bool>(true);
    std::map<QString, QString> entries_;
    QSet<QString> failing_;
    bool listing_ = true;
};

}  // namespace brivo
