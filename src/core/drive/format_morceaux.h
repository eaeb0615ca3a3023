#pragma once

// Byte layout of the encrypted content of drive files. Format 2 (the only one written): the
// plaintext in 1 MiB units, each sealed on its own with AES-256-GCM under the file key, nonce =
// IV[0..8] ‖ BE32(i), associated data = BE32(i) ‖ last flag, units back to back. Format 1 (read
// only): nonce (12) ‖ ciphertext ‖ tag (16), no associated data.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <stdexcept>

namespace brivo::drive {

// A malformed or unauthentic object ("Unité tronquée.", "Fichier tronqué.", a failed tag).
class FormatChiffreErreur final : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The source file could not be read as it was when its upload opened.
class FichierSourceErreur final : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class FormatMorceaux final {
public:
    FormatMorceaux() = delete;

    static constexpr std::int64_t kUnite = 1048576;
    static constexpr std::int64_t kTag = 16;
    static constexpr std::int64_t kUnitesParMorceau = 8;
    static constexpr std::int64_t kMorceau = kUnitesParMorceau * (kUnite + kTag);  // 8,388,736
    static constexpr std::int64_t kMorceauClair = kUnitesParMorceau * kUnite;      // 8,388,608
    static constexpr int kIv = 12;
    static constexpr int kCle = 32;

    static inline const QString kFichierChange =
        QStringLiteral("Le fichier a changé pendant l’envoi.");
    static inline const QString kUniteTronquee = QStringLiteral("Unité tronquée.");
    static inline const QString kFichierTronque = QStringLiteral("Fichier tronqué.");

    [[nodiscard]] static QByteArray nouvelIv();
    // Throws std::invalid_argument when the IV is shorter than 8 bytes.
    [[nodiscard]] static QByteArray nonce(QByteArrayView iv, std::uint32_t index);
    [[nodiscard]] static QByteArray aad(std::uint32_t index, bool derniere);

    // Ciphertext followed by the tag.
    [[nodiscard]] static QByteArray chiffrerUnite(QByteArrayView key, QByteArrayView iv,
                                                  std::uint32_t index, QByteArrayView plain,
                                                  bool derniere);
    // Encrypts `len` bytes at `data` in place and writes the tag at data + len.
    static void chiffrerUniteEnPlace(QByteArrayView key, QByteArrayView iv, std::uint32_t index,
                                     char *data, std::int64_t len, bool derniere);
    [[nodiscard]] static QByteArray dechiffrerUnite(QByteArrayView key, QByteArrayView iv,
                                                    std::uint32_t index, QByteArrayView unite,
                                                    bool derniere);

    [[nodiscard]] static std::int64_t uniteEffective(std::int64_t tailleUnite)
    {
        return tailleUnite < 1 ? kUnite : tailleUnite;
    }
    [[nodiscard]] static std::int64_t nbUnites(std::int64_t taille, std::int64_t unite = kUnite);
    [[nodiscard]] static std::int64_t tailleChiffree(std::int64_t taille,
                                                     std::int64_t unite = kUnite);
    [[nodiscard]] static std::int64_t nbMorceaux(std::int64_t taille, bool clair);
    // Byte length of upload chunk k.
    [[nodiscard]] static std::int64_t tailleMorceau(std::int64_t taille, bool clair,
                                                    std::int64_t k);

    // One upload chunk of the source (a path, or `bytes` when the path is empty), in a worker
    // holding its own copies. Throws FichierSourceErreur on a short read.
    static QCoro::Task<QByteArray> chiffrerMorceau(QString path, QByteArray bytes, bool clair,
                                                   std::int64_t k, std::int64_t taille,
                                                   QByteArray key, QByteArray iv);
    // The same work on the calling thread, into `out` (resized to the chunk length; its
    // capacity is reused, so a caller can keep one buffer per chunk in flight).
    static void chiffrerMorceauDans(QByteArray &out, const QString &path, QByteArrayView bytes,
                                    bool clair, std::int64_t k, std::int64_t taille,
                                    QByteArrayView key, QByteArrayView iv);

    [[nodiscard]] static QByteArray dechiffrer(QByteArrayView key, QByteArrayView iv,
                                               QByteArrayView objet, std::int64_t unite = kUnite);
    [[nodiscard]] static QByteArray dechiffrerFormat1(QByteArrayView key, QByteArrayView objet);
    // `file_iv` as sent by the server: standard base64, padding completed.
    [[nodiscard]] static QByteArray ivDepuisTexte(const QString &b64);
};

}  // namespace brivo::drive
