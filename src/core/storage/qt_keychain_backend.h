#pragma once

#include "core/storage/keychain_backend.h"

namespace brivo {

// The keychain over QtKeychain (the Secret Service on Linux), without its plain-text
// fallback. It cannot list items: readAll always throws, and SecureStorage falls back on its
// own index.
class QtKeychainBackend final : public KeychainBackend {
public:
    explicit QtKeychainBackend(QString service = QStringLiteral("Brivo"));

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;
    QCoro::Task<std::map<QString, QString>> readAll() override;

private:
    QString service_;
};

}  // namespace brivo
