#include "core/liaison/cryptographie_liaison.h"

#include <QCryptographicHash>
#include <QSet>

#include <sodium.h>

#include <stdexcept>

namespace brivo {

// The contents of emojis_sas.txt, generated at configure time.
extern const char *const kEmojisSasTexte;

namespace {

constexpr int kTailleCle = 32;

std::optional<QByteArray> base64Strict(const QString &text)
{
    const QByteArray::FromBase64Result r = QByteArray::fromBase64Encoding(
        text.toLatin1(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!r || text.isEmpty())
        return std::nullopt;
    return r.decoded;
}

QStringList lireTable()
{
    QStringList table;
    for (const QString &ligne : QString::fromUtf8(kEmojisSasTexte).split(QLatin1Char('\n'))) {
        const QString e = ligne.trimmed();
        if (!e.isEmpty() && !e.startsWith(QLatin1Char('#')))
            table.append(e);
    }
    if (table.size() != 64 || QSet<QString>(table.begin(), table.end()).size() != 64)
        throw std::runtime_error("emojis_sas.txt: 64 distinct emojis expected");
    return table;
}

}  // namespace

const QStringList &tableEmojisSas()
{
    static const QStringList table = lireTable();
    return table;
}

PaireEphemere paireEphemere()
{
    PaireEphemere p{SecretBytes(kTailleCle), {}};
    randombytes_buf(p.privee.data(), kTailleCle);
    p.publique = clePubliqueDe(p.privee);
    return p;
}

QByteArray clePubliqueDe(const SecretBytes &privee)
{
    if (privee.size() != kTailleCle)
        return {};
    QByteArray publique(kTailleCle, '\0');
    crypto_scalarmult_base(reinterpret_cast<unsigned char *>(publique.data()), privee.data());
    return publique;
}

std::array<int, 4> indicesSas(const QByteArray &cleNavigateur, const QByteArray &cleTelephone)
{
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(kEtiquetteSas);
    h.addData(cleNavigateur);
    h.addData(cleTelephone);
    const QByteArray d = h.result();
    const auto b = [&d](int i) { return int(static_cast<unsigned char>(d[i])); };
    return {b(0) >> 2, ((b(0) & 3) << 4) | (b(1) >> 4), ((b(1) & 15) << 2) | (b(2) >> 6),
            b(2) & 63};
}

QStringList emojisSas(const QByteArray &cleNavigateur, const QByteArray &cleTelephone)
{
    QStringList out;
    for (const int i : indicesSas(cleNavigateur, cleTelephone))
        out.append(tableEmojisSas().at(i));
    return out;
}

bool engagementTenu(const QByteArray &valeur, const QString &engagement)
{
    const std::optional<QByteArray> attendu = base64Strict(engagement);
    if (!attendu)
        return false;
    const QByteArray calcule = QCryptographicHash::hash(valeur, QCryptographicHash::Sha256);
    if (attendu->size() != calcule.size())
        return false;
    unsigned char difference = 0;
    for (qsizetype i = 0; i < calcule.size(); ++i)
        difference |= static_cast<unsigned char>(calcule[i] ^ attendu->at(i));
    return difference == 0;
}

std::optional<SecretBytes> ouvrirEnveloppeQr(const QByteArray &enveloppe, const QByteArray &nonce,
                                             const SecretBytes &secret)
{
    if (secret.size() != crypto_secretbox_KEYBYTES || nonce.size() != crypto_secretbox_NONCEBYTES
        || enveloppe.size() != qsizetype(crypto_secretbox_MACBYTES) + kTailleCle)
        return std::nullopt;
    SecretBytes cle(kTailleCle);
    if (crypto_secretbox_open_easy(
            cle.data(), reinterpret_cast<const unsigned char *>(enveloppe.data()),
            std::size_t(enveloppe.size()), reinterpret_cast<const unsigned char *>(nonce.data()),
            secret.data())
        != 0)
        return std::nullopt;
    return cle;
}

std::optional<SecretBytes> ouvrirEnveloppeCode(const QByteArray &enveloppe, const QByteArray &nonce,
                                               const QByteArray &cleNavigateur,
                                               const SecretBytes &clePrivee)
{
    if (cleNavigateur.size() != kTailleCle || clePrivee.size() != kTailleCle
        || nonce.size() != crypto_box_NONCEBYTES
        || enveloppe.size() != qsizetype(crypto_box_MACBYTES) + kTailleCle)
        return std::nullopt;
    SecretBytes cle(kTailleCle);
    if (crypto_box_open_easy(
            cle.data(), reinterpret_cast<const unsigned char *>(enveloppe.data()),
            std::size_t(enveloppe.size()), reinterpret_cast<const unsigned char *>(nonce.data()),
            reinterpret_cast<const unsigned char *>(cleNavigateur.data()), clePrivee.data())
        != 0)
        return std::nullopt;
    return cle;
}

bool cleCorrespond(const SecretBytes &privee, const QString &clePubliqueB64)
{
    const std::optional<QByteArray> attendue = base64Strict(clePubliqueB64);
    const QByteArray calculee = clePubliqueDe(privee);
    return attendue && !calculee.isEmpty() && *attendue == calculee;
}

}  // namespace brivo
