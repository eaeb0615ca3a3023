#pragma once

// The signed-in user's editor keys for the whole process, and the one place that seals and
// opens the envelopes of collaborative documents: content keys and titles. It never talks to
// the service.

#include "core/crypto/secret_bytes.h"
#include "core/json/brivo_json.h"

#include <qcoro/qcorotask.h>

#include <QString>
#include <cstdint>
#include <optional>
#include <stdexcept>

namespace brivo::editors {

// Envelopes of a new document or of a rename cannot be built: the keys are not loaded.
class ChiffrementVerrouille final : public std::runtime_error {
public:
    ChiffrementVerrouille() : std::runtime_error("Chiffrement verrouillé") {}
};

class EditorsCrypto final {
public:
    EditorsCrypto() = delete;

    // Makes sure the keys of this user are in memory; false while the key service is locked
    // or when no private key is kept for the user.
    static QCoro::Task<bool> charger(std::int64_t userId);
    // Loads keys directly (the session's own unlock, tests).
    static void chargerCles(std::int64_t userId, const SecretBytes &privateKey);
    // Forgets the user id, the private key and the owner key.
    static void oublier();
    [[nodiscard]] static bool estCharge();
    [[nodiscard]] static std::optional<std::int64_t> utilisateur();

    // The 32-byte content key of a row, or nullopt on any failure.
    [[nodiscard]] static std::optional<SecretBytes> cleDeContenu(const Json &row);
    // The decrypted title of a row (possibly blank), or nullopt on any failure.
    [[nodiscard]] static std::optional<QString> titre(const Json &row);
    // {"encrypted_key", "key_nonce", "encrypted_title", "title_nonce"}; throws
    // ChiffrementVerrouille without keys.
    [[nodiscard]] static Json nouveauDocument(const QString &titre);
    // The envelopes giving one colleague access; nullopt unless the row is the user's own and
    // the recipient's key is a valid public key.
    [[nodiscard]] static std::optional<Json> partage(const Json &row, const QString &titre,
                                                     std::int64_t destinataire,
                                                     const QString &clePubliqueDestinataire,
                                                     const QString &permission);
    // {"encrypted_title", "title_nonce", "collab_titles"}; throws ChiffrementVerrouille
    // without keys.
    [[nodiscard]] static Json renommage(const QString &titre, const Json &partages);

    [[nodiscard]] static std::optional<SecretBytes> _cleProprietaire(const Json &row);

    // Counts reads of secure storage (tests).
    [[nodiscard]] static int lecturesStockage();

private:
    [[nodiscard]] static std::optional<SecretBytes> ouvrir(const Json &row, const char *cipherKey,
                                                           const char *nonceKey);
};

}  // namespace brivo::editors
