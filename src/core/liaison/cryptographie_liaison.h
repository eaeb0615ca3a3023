#pragma once

// The cryptography of pairing: the ephemeral X25519 pair of the receiving device, the
// commitment of the sending device's key, the four-emoji short authentication string, and
// the two envelopes that carry the account's private key.

#include "core/crypto/secret_bytes.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace brivo {

struct PaireEphemere {
    SecretBytes privee;
    QByteArray publique;
};

inline const QByteArray kEtiquetteSas = QByteArrayLiteral("brivo-liaison-v1");

// The 64 emojis of the short authentication string, in their order; read from the data file
// shared with every other client. Throws std::runtime_error when the file is not 64 distinct
// entries (a broken build).
[[nodiscard]] const QStringList &tableEmojisSas();

[[nodiscard]] PaireEphemere paireEphemere();
// The X25519 public key of a 32-byte private key; empty for another size.
[[nodiscard]] QByteArray clePubliqueDe(const SecretBytes &privee);
[[nodiscard]] std::array<int, 4> indicesSas(const QByteArray &cleNavigateur,
                                            const QByteArray &cleTelephone);
// The sending device's key comes first on both devices.
[[nodiscard]] QStringList emojisSas(const QByteArray &cleNavigateur,
                                    const QByteArray &cleTelephone);
// Whether the commitment (standard base64 of SHA-256) is that of the value; constant time.
[[nodiscard]] bool engagementTenu(const QByteArray &valeur, const QString &engagement);
[[nodiscard]] std::optional<SecretBytes> ouvrirEnveloppeQr(const QByteArray &enveloppe,
                                                           const QByteArray &nonce,
                                                           const SecretBytes &secret);
[[nodiscard]] std::optional<SecretBytes> ouvrirEnveloppeCode(const QByteArray &enveloppe,
                                                             const QByteArray &nonce,
                                                             const QByteArray &cleNavigateur,
                                                             const SecretBytes &clePrivee);
// Whether the private key is the half of the account's public key (standard base64).
[[nodiscard]] bool cleCorrespond(const SecretBytes &privee, const QString &clePubliqueB64);

}  // namespace brivo
