#pragma once

// The store tokens of the build station, signed here with a private key App supplies: ES256
// (P-256, the raw r‖s form of JWS) and RS256 (RSASSA-PKCS1-v1_5 with SHA-256). Replies are
// base64url without padding; any failure, a key of another kind included, gives none.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

namespace brivo::runner {

class SignaturePosteBuild final {
public:
    SignaturePosteBuild() = delete;

    [[nodiscard]] static std::optional<QString> signer(const QString &pem, const QString &message);
    [[nodiscard]] static std::optional<QString> signerRSA(const QString &pem,
                                                          const QString &message);
    // The PKCS#1 RSAPrivateKey inside a PKCS#8 PrivateKeyInfo.
    [[nodiscard]] static std::optional<QByteArray> pkcs1DepuisPkcs8(const QByteArray &der);
    // The DER length at the position, which moves past it.
    [[nodiscard]] static std::optional<std::int64_t> longueurDER(const QByteArray &der,
                                                                 qsizetype &position);
    [[nodiscard]] static QString base64url(const QByteArray &octets);
};

}  // namespace brivo::runner
