#pragma once

// Encodings and cryptographic primitives shared by the end-to-end encrypted features:
// tolerant base64, NaCl secret box and box, AES-256-GCM envelopes under a PBKDF2 key,
// sealed names, and the Ed25519 share-signing key derived from the drive master key.

#include "core/crypto/secret_bytes.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>
#include <stdexcept>

namespace brivo {

// A failure of a crypto operation that the caller must handle (bad base64, failed AES tag,
// wrong key length, not unlocked). Its message never carries secret material.
class E2eeError final : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A secret box or box: the tag-prefixed cipher and its 24-byte nonce.
struct Sealed {
    QByteArray cipher;
    QByteArray nonce;
};

struct SealedB64 {
    QString cipher;
    QString nonce;
};

// The seven values signed by the owner of a format 2 share, as they travel.
struct ShareV2Fields {
    QString driveFile;
    QString recipient;
    QString ephemeralPublicKey;
    QString encryptedKey;
    QString keyNonce;
    QString encryptedName;
    QString nameNonce;
};

class E2eeHelper final {
public:
    static constexpr int kKeyBytes = 32;
    static constexpr int kNonceBytes = 24;
    static constexpr int kMacBytes = 16;
    static constexpr int kAesNonceBytes = 12;
    static constexpr int kAesTagBytes = 16;
    static constexpr int kPbkdf2Iterations = 310000;

    static QString toBase64(QByteArrayView bytes);
    // Standard or URL-safe alphabet, padded or not; throws E2eeError on anything else.
    static QByteArray fromBase64(const QString &text);
    static SecretBytes fromBase64Secret(const QString &text);
    // The UTF-8 bytes of a secret text (a password), in a buffer that wipes itself.
    static SecretBytes utf8Secret(const QString &text);
    // Wipes a text that held a secret, when no one else shares its data.
    static void wipe(QString &text);
    static QString _normB64(const QString &text);

    static Sealed secretboxEncrypt(QByteArrayView plain, QByteArrayView key);
    static std::optional<SecretBytes> secretboxDecrypt(QByteArrayView cipher, QByteArrayView nonce,
                                                       QByteArrayView key);
    static Sealed boxEncrypt(QByteArrayView plain, QByteArrayView recipientPublicKey,
                             QByteArrayView ownPrivateKey);
    static std::optional<SecretBytes> boxDecrypt(QByteArrayView cipher, QByteArrayView nonce,
                                                 QByteArrayView senderPublicKey,
                                                 QByteArrayView ownPrivateKey);

    static QByteArray randomBytes(int count);
    static SecretBytes randomSecret(int count);
    static QByteArray x25519PublicKey(QByteArrayView privateKey);

    // SHA-512 of a secret, kept secret (the dmk is its first half).
    static SecretBytes sha512(QByteArrayView bytes);
    static QByteArray sha256(QByteArrayView bytes);

    // PBKDF2-HMAC-SHA256, 310000 rounds, run on a worker thread.
    static QCoro::Task<SecretBytes> deriveAesKey(QString password, QByteArray salt);
    // The same derivation on the calling thread; never call it on the UI thread.
    static SecretBytes deriveAesKeyBlocking(QByteArrayView passwordUtf8, QByteArrayView salt,
                                            int iterations = kPbkdf2Iterations);
    static SecretBytes pbkdf2Sha256(QByteArrayView password, QByteArrayView salt, int iterations,
                                    int length);
    static SecretBytes hkdfSha256(QByteArrayView ikm, QByteArrayView salt, QByteArrayView info,
                                  int length);

    // AES-256-GCM envelope: nonce (12) + ciphertext + tag (16), no associated data.
    static QByteArray aesEncrypt(QByteArrayView key, QByteArrayView plain);
    // Throws E2eeError on a short envelope or a failed tag check.
    static SecretBytes aesDecrypt(QByteArrayView key, QByteArrayView envelope);
    static QByteArray aesGcmEncrypt(QByteArrayView key, QByteArrayView nonce, QByteArrayView plain,
                                    QByteArrayView aad, QByteArray *tag);
    static std::optional<SecretBytes> aesGcmDecrypt(QByteArrayView key, QByteArrayView nonce,
                                                    QByteArrayView cipher, QByteArrayView aad,
                                                    QByteArrayView tag);

    // An attached file: AES-256-GCM with a 32-byte key and a 12-byte IV, the last 16 bytes of
    // the data being the tag; nothing on any failure.
    static std::optional<SecretBytes> decryptFile(QByteArrayView data, QByteArrayView key,
                                                  QByteArrayView iv);

    static SealedB64 encryptNameWithKey(const QString &text, QByteArrayView key);
    static std::optional<QString> decryptNameWithKey(const QString &cipherB64,
                                                     const QString &nonceB64, QByteArrayView key);
    // Strict UTF-8; nullopt on malformed bytes.
    static std::optional<QString> decodeUtf8(QByteArrayView bytes);

    static SecretBytes signingSeedFromDmk(QByteArrayView dmk);
    static QByteArray signingPublicKeyFromDmk(QByteArrayView dmk);
    static QByteArray messageV2(const ShareV2Fields &fields);
    static bool verifyShareV2(const ShareV2Fields &fields, const QString &signatureB64,
                              const QString &publicKeyB64);
};

}  // namespace brivo
