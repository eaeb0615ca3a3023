#pragma once

#include <qcoro/qcorotask.h>

#include <QString>
#include <map>
#include <optional>
#include <stdexcept>

namespace brivo {

// A keychain operation that failed for another reason than a missing entry (no Secret
// Service, locked collection, refused access).
class KeychainError final : public std::runtime_error {
public:
    explicit KeychainError(const QString &message)
        : std::runtime_error(message.toStdString()), message_(message)
    {
    }
    [[nodiscard]] const QString &message() const { return message_; }

private:
    QString message_;
};

// The platform's secure key-value storage: string keys, string values.
class KeychainBackend {
public:
    virtual ~KeychainBackend() = default;

    // The value under key, or nullopt when there is none. Throws KeychainError.
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    // Throws KeychainError.
    virtual QCoro::Task<void> write(QString key, QString value) = 0;
    // Deleting a missing key succeeds. Throws KeychainError.
    virtual QCoro::Task<void> remove(QString key) = 0;
    // Every entry of the app. Throws KeychainError, also when the store cannot enumerate.
    virtual QCoro::Task<std::map<QString, QString>> readAll() = 0;
};

}  // namespace brivo
