#pragma once

// Opening and sealing the names of drive files and folders, the per-recipient key envelopes,
// and the paths of the drive endpoints that take ids.

#include "core/drive/drive_records.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace brivo::drive {

class DriveEndpoints final {
public:
    DriveEndpoints() = delete;
    static QString fileBlob(std::int64_t id);
    static QString fileAnnexe(std::int64_t id, const QString &nom);
    static QString fileMove(std::int64_t id);
    static QString fileRename(std::int64_t id);
    static QString fileSociete(std::int64_t id);
    static QString fileUnpublish(std::int64_t id);
    static QString fileSharedRetirer(std::int64_t shareId);
    static QString folderMove(std::int64_t id);
    static QString folderShare(std::int64_t id);
    static QString folderProjet(std::int64_t id);
    static QString folderUnshare(std::int64_t shareId);
    static QString folderShareDroit(std::int64_t shareId);
    static QString folderProjetUnshare(std::int64_t shareId);
    static QString societeUnshare(std::int64_t shareId);
    static QString envoi(const QString &envoiId);
    static QString envoiMorceau(const QString &envoiId, std::int64_t index);
    static QString envoiTerminer(const QString &envoiId);
    static QString envoisReservationDetail(const QString &reservationId);
};

// Name operations return null, never throw, while the keys are locked or a value does not open;
// only nomSousDmk throws. Opened names are cached by (ciphertext, nonce, sender key) for the
// keys that opened them, so listing and sorting never open a box twice.
class DriveCryptoOps final {
public:
    DriveCryptoOps() = delete;
    static std::optional<QString> nomFichier(const DriveFile &file);
    static std::optional<QString> nomDossier(const DriveFolder &folder);
    static std::optional<QString> nomDossierRecu(const DriveReceivedFolder &folder);
    // {"encrypted_name", "name_nonce"} under the drive master key; throws while locked.
    static Json nomSousDmk(const QString &nom);
    static std::optional<Json> nomPour(const QString &nom, const QString &recipientPublicKey);
    static std::optional<Json> nomDossierPour(const Json &folderEntry,
                                              const QString &recipientPublicKey);
    // {"file_id", "encrypted_key", "key_nonce", "encrypted_name", "name_nonce"}.
    static std::optional<Json> enveloppeFichier(const QString &recipientPublicKey,
                                                const QString &sealedKey, std::int64_t fileId,
                                                const QString &keyNonce, const QString &nom);
    // Throws DriveFormatError when the entry has no integer "file_id" or "id".
    static std::optional<Json> enveloppeDepuisServeur(const Json &entry,
                                                      const QString &recipientPublicKey);
    // How many names were actually opened (not served from the cache).
    static std::int64_t ouverturesFaites();
    static void viderCache();
};

}  // namespace brivo::drive
