#include "runner/signature_poste_build.h"

#include <openssl/bn.h>
#include <openssl/crypto.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/obj_mac.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <QStringList>

#include <memory>

namespace brivo::runner {

namespace {

template <typename T, void (*Free)(T *)>
struct Liberer {
    void operator()(T *p) const { Free(p); }
};
using Cle = std::unique_ptr<EVP_PKEY, Liberer<EVP_PKEY, EVP_PKEY_free>>;
using Contexte = std::unique_ptr<EVP_MD_CTX, Liberer<EVP_MD_CTX, EVP_MD_CTX_free>>;
using Bio = std::unique_ptr<BIO, Liberer<BIO, BIO_free_all>>;
using SigEc = std::unique_ptr<ECDSA_SIG, Liberer<ECDSA_SIG, ECDSA_SIG_free>>;

// Never asks for a passphrase: an encrypted key is simply unreadable here.
int sansPhrase(char *, int, int, void *) { return 0; }

// Key material in memory is wiped when it goes.
struct Effacees {
    QByteArray &octets;
    ~Effacees() { OPENSSL_cleanse(octets.data(), std::size_t(octets.size())); }
};

std::optional<QByteArray> signerAvec(EVP_PKEY *cle, const QByteArray &message)
{
    Contexte ctx(EVP_MD_CTX_new());
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, EVP_sha256(), nullptr, cle) != 1)
        return std::nullopt;
    std::size_t taille = 0;
    const auto *donnees = reinterpret_cast<const unsigned char *>(message.constData());
    if (EVP_DigestSign(ctx.get(), nullptr, &taille, donnees, std::size_t(message.size())) != 1)
        return std::nullopt;
    QByteArray sortie(qsizetype(taille), Qt::Uninitialized);
    if (EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char *>(sortie.data()), &taille,
                       donnees, std::size_t(message.size()))
        != 1)
        return std::nullopt;
    sortie.truncate(qsizetype(taille));
    return sortie;
}

}  // namespace

QString SignaturePosteBuild::base64url(const QByteArray &octets)
{
    return QString::fromLatin1(
        octets.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

std::optional<QString> SignaturePosteBuild::signer(const QString &pem, const QString &message)
{
    QByteArray texte = pem.toUtf8();
    const Effacees garde{texte};
    Bio bio(BIO_new_mem_buf(texte.constData(), int(texte.size())));
    if (!bio)
        return std::nullopt;
    Cle cle(PEM_read_bio_PrivateKey(bio.get(), nullptr, sansPhrase, nullptr));
    // Only a P-256 key signs ES256.
    if (!cle || EVP_PKEY_get_base_id(cle.get()) != EVP_PKEY_EC)
        return std::nullopt;
    char courbe[64] = {};
    std::size_t longueur = 0;
    if (EVP_PKEY_get_utf8_string_param(cle.get(), "group", courbe, sizeof courbe, &longueur) != 1
        || OBJ_sn2nid(courbe) != NID_X9_62_prime256v1)
        return std::nullopt;
    const std::optional<QByteArray> der = signerAvec(cle.get(), message.toUtf8());
    if (!der)
        return std::nullopt;
    const auto *p = reinterpret_cast<const unsigned char *>(der->constData());
    SigEc sig(d2i_ECDSA_SIG(nullptr, &p, long(der->size())));
    if (!sig)
        return std::nullopt;
    const BIGNUM *r = nullptr;
    const BIGNUM *s = nullptr;
    ECDSA_SIG_get0(sig.get(), &r, &s);
    QByteArray brut(64, '\0');
    auto *b = reinterpret_cast<unsigned char *>(brut.data());
    // r and s, each left-padded to 32 bytes.
    if (BN_bn2binpad(r, b, 32) != 32 || BN_bn2binpad(s, b + 32, 32) != 32)
        return std::nullopt;
    return base64url(brut);
}

std::optional<std::int64_t> SignaturePosteBuild::longueurDER(const QByteArray &der,
                                                             qsizetype &position)
{
    if (position < 0 || position >= der.size())
        return std::nullopt;
    const auto premier = std::uint8_t(der[position]);
    if (premier < 0x80) {
        ++position;
        return premier;
    }
    const int n = premier - 0x80;
    // 0x80 (indefinite) and 0x85 and above are refused; the length bytes must be in the data.
    if (n < 1 || n > 4 || position + n >= der.size())
        return std::nullopt;
    std::int64_t longueur = 0;
    for (int i = 1; i <= n; ++i)
        longueur = (longueur << 8) | std::uint8_t(der[position + i]);
    position += n + 1;
    return longueur;
}

std::optional<QByteArray> SignaturePosteBuild::pkcs1DepuisPkcs8(const QByteArray &der)
{
    qsizetype pos = 0;
    const auto octet = [&der](qsizetype p) -> int {
        return p < der.size() ? std::uint8_t(der[p]) : -1;
    };
    if (octet(pos) != 0x30)
        return std::nullopt;
    ++pos;
    if (!longueurDER(der, pos))
        return std::nullopt;
    if (octet(pos) != 0x02)
        return std::nullopt;
    ++pos;
    const std::optional<std::int64_t> version = longueurDER(der, pos);
    if (!version || *version > der.size() - pos)
        return std::nullopt;
    pos += qsizetype(*version);
    if (octet(pos) != 0x30)
        return std::nullopt;
    ++pos;
    const std::optional<std::int64_t> algo = longueurDER(der, pos);
    if (!algo || *algo > der.size() - pos)
        return std::nullopt;
    pos += qsizetype(*algo);
    if (octet(pos) != 0x04)
        return std::nullopt;
    ++pos;
    const std::optional<std::int64_t> cle = longueurDER(der, pos);
    if (!cle || *cle > der.size() - pos)
        return std::nullopt;
    return der.mid(pos, qsizetype(*cle));
}

std::optional<QString> SignaturePosteBuild::signerRSA(const QString &pem, const QString &message)
{
    // Line breaks escaped as backslash-n (a key copied out of a JSON text) are made real first,
    // so that the armour lines are found on a one-line key too.
    QString texte = pem;
    texte.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
    QStringList morceaux;
    for (const QString &ligne : texte.split(QLatin1Char('\n')))
        if (!ligne.trimmed().startsWith(QLatin1String("-----")))
            morceaux << ligne;
    const QString corps = morceaux.join(QString()).trimmed();
    QByteArray base64;
    for (const QChar c : corps)
        if (c.isLetterOrNumber() && c.unicode() < 128)
            base64 += char(c.unicode());
        else if (c == QLatin1Char('+') || c == QLatin1Char('/') || c == QLatin1Char('='))
            base64 += char(c.unicode());
    const Effacees garde64{base64};
    QByteArray::FromBase64Result lu = QByteArray::fromBase64Encoding(base64);
    if (!lu || lu.decoded.isEmpty())
        return std::nullopt;
    QByteArray der = std::move(lu.decoded);
    const Effacees gardeDer{der};
    std::optional<QByteArray> pkcs1;
    if (pem.contains(QLatin1String("BEGIN RSA PRIVATE KEY")))
        pkcs1 = der;
    else
        pkcs1 = pkcs1DepuisPkcs8(der);
    if (!pkcs1)
        return std::nullopt;
    const Effacees garde1{*pkcs1};
    const auto *p = reinterpret_cast<const unsigned char *>(pkcs1->constData());
    // Read as an RSA private key only: the bytes of any other kind are refused here.
    Cle cle(d2i_PrivateKey(EVP_PKEY_RSA, nullptr, &p, long(pkcs1->size())));
    if (!cle || EVP_PKEY_get_base_id(cle.get()) != EVP_PKEY_RSA)
        return std::nullopt;
    const std::optional<QByteArray> sig = signerAvec(cle.get(), message.toUtf8());
    if (!sig)
        return std::nullopt;
    return base64url(*sig);
}

}  // namespace brivo::runner
