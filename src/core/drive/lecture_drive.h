#pragma once

// Reading drive files: the file key, the whole plaintext, a copy on disk fetched a few units at
// a time (resumed at the first unit not written), and byte ranges through a small cache of
// decrypted units.

#include "core/api/http_client.h"
#include "core/crypto/secret_bytes.h"
#include "core/drive/drive_records.h"

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <utility>

namespace brivo::drive {

// The 16 most recently used decrypted units of one file.
class CacheUnites final {
public:
    static constexpr std::size_t kCapacite = 16;
    void ecrire(std::int64_t index, QByteArray unite);
    // The unit, made the most recent; null when absent.
    [[nodiscard]] const QByteArray *lire(std::int64_t index);
    [[nodiscard]] std::size_t taille() const { return unites_.size(); }

private:
    std::list<std::pair<std::int64_t, QByteArray>> unites_;  // oldest first
};

class LectureDrive final {
public:
    LectureDrive() = delete;
    static inline const QString kCleAbsente =
        QStringLiteral("Ce fichier ne peut pas être ouvert sur cet appareil : sa clé est absente.");
    static inline const QString kIndechiffrable = QStringLiteral(
        "Le fichier n'a pas pu être déchiffré. Déverrouille à nouveau tes clés, puis réessaie.");
    static inline const QString kSansReprise =
        QStringLiteral("Le serveur ne reprend pas ce téléchargement.");
    static constexpr int kUnitesParLot = 4;

    // Throws BrivoApiError ("illisible", "dechiffrement").
    static SecretBytes cle(const DriveFile &file);
    static QCoro::Task<QByteArray> enMemoire(std::shared_ptr<HttpClient> client, DriveFile file,
                                             std::function<void(double)> progres = {});
    // Writes the plaintext to `destination`, four units per request; a resumed request must be
    // answered 206. Throws BrivoApiError; the partial file is left to the caller.
    static QCoro::Task<QString> versFichier(std::shared_ptr<HttpClient> client, DriveFile file,
                                            QString destination,
                                            std::function<void(double)> progres = {});
    // Plain bytes [a, min(b, size)) of a format-2 file.
    static QCoro::Task<QByteArray> plage(std::shared_ptr<HttpClient> client, DriveFile file,
                                         std::int64_t a, std::int64_t b, CacheUnites *cache,
                                         SecretBytes key);
};

}  // namespace brivo::drive
