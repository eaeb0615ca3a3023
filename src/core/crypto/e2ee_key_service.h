#pragma once

// The signed-in user's end-to-end key for the whole process: the X25519 key pair, the drive
// master key (dmk) derived from it, the key record's envelopes, and the file, name and share
// operations that seal with it. All state lives on the UI thread; PBKDF2 and bulk share
// opening run on worker threads with their own copies of the keys.

#include "core/crypto/e2ee_helper.h"
#include "core/crypto/secret_bytes.h"
#include "core/json/brivo_json.h"

#include <QProperty>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <map>
#include <optional>

namespace brivo {

namespace e2ee_texts {
inline const QString kNonDeverrouille =
    QStringLiteral("E2EE non déverrouillé — appelez unlockKeys() d'abord");
inline const QString kClePriveeAbsente = QStringLiteral("Clé privée absente du stockage sécurisé");
inline const QString kSansSequence = QStringLiteral("sans_sequence");
inline const QString kFichierPartage = QStringLiteral("Fichier partagé");
}  // namespace e2ee_texts

// A key service failure tied to the account's state (no recovery envelope, unreadable record).
class E2eeStateError final : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct ClesPreparees {
    SecretBytes privateKey;
    Json envelopes;  // the five texts of the key record
    QStringList recoverySequence;
};

struct NouvelleCleFichier {
    SecretBytes fileKey;
    QString encryptedKey;
    QString fileKeyNonce;
    QString encryptedName;
    QString nameNonce;
};

struct PartageOuvert {
    SecretBytes fileKey;
    std::optional<QString> name;
};

// The result of opening a batch of received shares for adoption.
struct LotAdoption {
    Json adoptions = Json::array();  // the entries to POST
    int skippedMalformed = 0;        // shares whose fields were not readable
    int skippedUnopened = 0;         // shares that did not open (wrong key, bad signature)
};

class E2eeKeyService final {
public:
    E2eeKeyService() = delete;

    // --- state ---
    [[nodiscard]] static bool isUnlocked();
    // Changes whenever keys are loaded or locked: caches of opened values key on it.
    [[nodiscard]] static std::uint64_t generation();
    static QProperty<bool> &unlockedNotifier();
    // Memory half of loading a session: keeps the key, derives the dmk, notifies.
    static void chargerEnMemoire(const SecretBytes &privateKey);
    static void lock();
    static void _assertUnlocked();
    [[nodiscard]] static std::optional<SecretBytes> privateKey();
    [[nodiscard]] static std::optional<SecretBytes> dmk();
    [[nodiscard]] static QByteArray publicKey();  // empty while locked
    static SecretBytes dmkDe(const SecretBytes &privateKey);

    static SecretBytes generateGroupKey();
    static void cacheGroupKey(std::int64_t groupId, std::int64_t version, const SecretBytes &key);
    [[nodiscard]] static std::optional<SecretBytes> groupKey(std::int64_t groupId,
                                                             std::int64_t version);

    // The drive's signed-in user, fallback recipient of signed share messages.
    static void setCurrentDriveUserId(std::optional<QString> id);
    [[nodiscard]] static std::optional<QString> currentDriveUserId();

    // --- key record ---
    static QCoro::Task<ClesPreparees> preparerCles(QString password);
    static QCoro::Task<Json> _enveloppes(SecretBytes privateKey, QByteArray publicKey,
                                         QString password, QString recoveryPhrase);
    // Opens "encrypted_private_key" with the password; nullopt when the password is wrong.
    // Throws E2eeStateError when the record lacks the envelope or is not base64.
    static QCoro::Task<std::optional<SecretBytes>> ouvrirAvecMotDePasse(Json record,
                                                                        QString password);
    // Opens "recovery_encrypted_private_key" with a typed phrase (normalised here); nullopt
    // when empty or wrong. Throws E2eeStateError("sans_sequence") without a recovery envelope.
    static QCoro::Task<std::optional<SecretBytes>> ouvrirAvecSequence(Json record,
                                                                      QString typedSequence);
    // Whether a held key no longer matches the record's "public_key".
    [[nodiscard]] static bool clePerimeeSelon(const Json &record);

    // --- the record on the service, the keychain copy (principal client of the active server) ---
    // Creates and registers a new key pair; the 20 emojis to show once. Throws when the PUT fails.
    static QCoro::Task<QStringList> setupKeys(QString password, std::int64_t userId);
    // PUT the envelopes, then load the session. Throws when the PUT fails (nothing unlocked).
    static QCoro::Task<void> envoyerCles(ClesPreparees keys, std::int64_t userId);
    // False for a wrong password or a failed keychain write; throws when the record cannot
    // be fetched or lacks the password envelope.
    static QCoro::Task<bool> unlockKeys(QString password, std::int64_t userId);
    // Keychain write first, then memory and notifier.
    static QCoro::Task<void> _loadSession(std::int64_t userId, SecretBytes privateKey);
    // Loads the keychain copy; throws E2eeStateError(kClePriveeAbsente) without one.
    static QCoro::Task<void> restoreFromStorage(std::int64_t userId);
    // Reopens the keychain copy when it still matches the account's record.
    static QCoro::Task<bool> rouvrirDepuisTrousseau(std::int64_t userId);
    // True when the held key must not be used (no key, no record, another public key);
    // false also when the record cannot be read (network, other status).
    static QCoro::Task<bool> _clePerimee();
    // True on 200, false on 404; any other outcome throws, so that a failure is never taken
    // for "no keys" (which would lead to replacing the account's record).
    static QCoro::Task<bool> hasKeys();
    // Publishes the Ed25519 verify key derived from the dmk unless the service already holds
    // it. Never throws.
    static QCoro::Task<void> publishSigningKey();
    // Recovery with the 20 emojis: rewraps the key under a new password. False when the phrase
    // is empty or wrong; throws E2eeStateError("sans_sequence") without a recovery envelope.
    static QCoro::Task<bool> reprendreAvecSequence(QString newPassword, QString typedSequence,
                                                   std::int64_t userId);

    // --- file keys, names, shares, one-time links ---
    static NouvelleCleFichier nouvelleCleFichier(const QString &name);
    static std::optional<SecretBytes> ouvrirCleFichier(const QString &sealedKey,
                                                       const QString &nonce,
                                                       const QString &ownerPublicKeyB64 = {});
    static std::optional<QString> decryptName(const QString &cipher,
                                              const std::optional<QString> &nonce);
    static std::optional<QString> decryptBoxName(const QString &cipher, const QString &nonce,
                                                 const QString &senderPublicKeyB64);
    static std::optional<Json> encryptNameForUser(const QString &name,
                                                  const QString &recipientPublicKeyB64);
    static std::optional<Json> reEncryptFileKeyForUser(const QString &sealedKey,
                                                       const QString &nonce,
                                                       const QString &recipientPublicKeyB64);
    static SealedB64 encryptNameDmk(const QString &name);
    static std::optional<QString> decryptNameDmk(const QString &cipher, const QString &nonce);
    // Throws E2eeError when a key text of the share is not base64 or not a text.
    static std::optional<PartageOuvert> openReceivedShare(const Json &share);
    static std::optional<Json> rewrapForLocalUse(const PartageOuvert &opened);
    // Opens and re-seals a batch on a worker thread; a malformed share is skipped, never fatal.
    static QCoro::Task<LotAdoption> preparerAdoptions(Json shares);
    // Adopts the shares that open (malformed ones are skipped) in one POST; the number
    // adopted, 0 when nothing was sent or the request failed.
    static QCoro::Task<int> adoptShares(Json shares);
    static std::optional<Json> createOtlBundle(const QString &sealedKey, const QString &nonce,
                                               const QString &name);

    // --- password vault: folder keys, names and entries ---
    // Name and a new random folder key, both sealed with the dmk: "encrypted_name",
    // "name_nonce", "owner_encrypted_key", "owner_key_nonce". Throws while locked.
    static Json createVaultBundle(const QString &name);
    // The folder key of a "key_blob"; nothing while locked, for a malformed blob or when it
    // does not open. "owner" opens with the dmk, any other type with the owner's public key.
    static std::optional<SecretBytes> unlockVaultKey(const Json &keyBlob);
    // The folder name of a "name_blob" (same rules as the key).
    static std::optional<QString> decryptVaultName(const Json &nameBlob);
    // The content's JSON text; nothing when it does not open.
    static std::optional<QString> decryptVaultEntry(const SecretBytes &folderKey,
                                                    const QString &encryptedData,
                                                    const QString &dataNonce);
    // {"encrypted_data", "data_nonce"}.
    static Json encryptVaultEntry(const SecretBytes &folderKey, const QString &json);
    // The folder key and name boxed from the user's private key to a colleague's public key:
    // {"encrypted_key", "key_nonce", "encrypted_name", "name_nonce"}; nothing while locked or
    // when the public key is not a 32-byte base64 key.
    static std::optional<Json> shareVaultKey(const QString &recipientPublicKeyB64,
                                             const SecretBytes &folderKey, const QString &name);

    // Opens a share with explicit keys (worker-thread safe: touches no process state).
    static std::optional<PartageOuvert> ouvrirPartageAvec(const Json &share,
                                                          const SecretBytes &privateKey,
                                                          const SecretBytes &dmk,
                                                          const std::optional<QString> &driveUser);
    static LotAdoption adoptionsAvec(const Json &shares, const SecretBytes &privateKey,
                                     const SecretBytes &dmk,
                                     const std::optional<QString> &driveUser);
};

}  // namespace brivo
