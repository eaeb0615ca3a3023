#pragma once

// The App side of the channel "brivo/cle_biometrique": one secret per key, kept by the native
// side behind the owner's biometrics. No failure reaches the caller: it becomes false or none.

#include <qcoro/qcorotask.h>

#include <QString>

#include <cstdint>
#include <optional>

namespace brivo {

class CleBiometrique final {
public:
    CleBiometrique() = delete;

    static inline const QString kCanal = QStringLiteral("brivo/cle_biometrique");
    static inline const QString kRaison = QStringLiteral("Déverrouiller ta clé de chiffrement");

    [[nodiscard]] static QString cle(const QString &serverId, std::int64_t userId);
    // "Face ID", "Touch ID" or "Optic ID"; none when unavailable.
    static QCoro::Task<std::optional<QString>> biometrie();
    static QCoro::Task<bool> ranger(QString valeur, QString serverId, std::int64_t userId);
    static QCoro::Task<std::optional<QString>> lire(QString serverId, std::int64_t userId);
    static QCoro::Task<bool> existe(QString serverId, std::int64_t userId);
    static QCoro::Task<void> effacer(QString serverId, std::int64_t userId);
};

}  // namespace brivo
