#include "core/crypto/e2ee_helper.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/params.h>

#include <algorithm>
#include <memory>

namespace brivo {

namespace {

void ensureSodium()
{
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw E2eeError("libsodium indisponible");
}

const unsigned char *u(QByteArrayView v)
{
    return reinterpret_cast<const unsigned char *>(v.data());
}
unsigned char *u(QByteArray &b) { return reinterpret_cast<unsigned char *>(b.data()); }

void requireKey(QByteArrayView key, const char *what)
{
    if (key.size() != E2eeHelper::kKeyBytes)
        throw E2eeError(std::string(what) + " : la clé doit faire 32 octets");
}

struct CipherCtxFree {
    void operator()(EVP_CIPHER_CTX *c) const { EVP_CIPHER_CTX_free(c); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree>;

}  // namespace

QString E2eeHelper::toBase64(QByteArrayView bytes)
{
    ensureSodium();
    // Encoded straight from the caller's bytes into a buffer that wipes itself: a key never
    // lingers in an intermediate copy.
    const std::size_t length =
        sodium_base64_ENCODED_LEN(std::size_t(bytes.size()), sodium_base64_VARIANT_ORIGINAL);
    SecretBytes text(length);
    sodium_bin2base64(reinterpret_cast<char *>(text.data()), length, u(bytes),
                      std::size_t(bytes.size()), sodium_base64_VARIANT_ORIGINAL);
    return QString::fromLatin1(reinterpret_cast<const char *>(text.data()), qsizetype(length - 1));
}

QString E2eeHelper::_normB64(const QString &text)
{
    switch (text.size() % 4) {
    case 2: return text + QStringLiteral("==");
    case 3: return text + QStringLiteral("=");
    default: return text;
    }
}

QByteArray E2eeHelper::fromBase64(const QString &text)
{
    ensureSodium();
    QString normal = _normB64(text);
    normal.replace(QLatin1Char('-'), QLatin1Char('+')).replace(QLatin1Char('_'), QLatin1Char('/'));
    const QByteArray ascii = normal.toLatin1();
    for (QChar c : normal) {
        if (c.unicode() > 0x7f)
            throw E2eeError("base64 invalide");
    }
    QByteArray out(ascii.size() / 4 * 3 + 3, Qt::Uninitialized);
    size_t len = 0;
    const char *end = nullptr;
    if (sodium_base642bin(u(out), size_t(out.size()), ascii.constData(), size_t(ascii.size()),
                          nullptr, &len, &end, sodium_base64_VARIANT_ORIGINAL)
            != 0
        || end != ascii.constData() + ascii.size())
        throw E2eeError("base64 invalide");
    out.truncate(qsizetype(len));
    return out;
}

SecretBytes E2eeHelper::fromBase64Secret(const QString &text)
{
    ensureSodium();
    // The same rules as fromBase64, worked out in buffers that wipe themselves.
    const qsizetype padded = text.size()
                             + (text.size() % 4 == 2   ? 2
                                : text.size() % 4 == 3 ? 1
                                                       : 0);
    SecretBytes ascii(std::size_t(std::max<qsizetype>(padded, 1)));
    for (qsizetype i = 0; i < padded; ++i) {
        const char16_t c = i < text.size() ? text.at(i).unicode() : u'=';
        if (c > 0x7f)
            throw E2eeError("base64 invalide");
        ascii.data()[i] = c == u'-' ? '+' : c == u'_' ? '/' : static_cast<unsigned char>(c);
    }
    SecretBytes out(std::size_t(padded / 4 * 3 + 3));
    size_t len = 0;
    const char *end = nullptr;
    const char *begin = reinterpret_cast<const char *>(ascii.data());
    if (sodium_base642bin(out.data(), out.size(), begin, size_t(padded), nullptr, &len, &end,
                          sodium_base64_VARIANT_ORIGINAL)
            != 0
        || end != begin + padded)
        throw E2eeError("base64 invalide");
    return out.left(len);
}

SecretBytes E2eeHelper::utf8Secret(const QString &text)
{
    QStringEncoder encoder(QStringEncoder::Utf8);
    SecretBytes buffer(std::size_t(std::max<qsizetype>(encoder.requiredSpace(text.size()), 1)));
    char *begin = reinterpret_cast<char *>(buffer.data());
    const char *end = encoder.appendToBuffer(begin, text);
    return buffer.left(std::size_t(end - begin));
}

void E2eeHelper::wipe(QString &text)
{
    // Only a copy of our own: a shared one still belongs to its other holders.
    if (text.isDetached() && !text.isEmpty())
        sodium_memzero(text.data(), std::size_t(text.size()) * sizeof(QChar));
    text.clear();
}

Sealed E2eeHelper::secretboxEncrypt(QByteArrayView plain, QByteArrayView key)
{
    ensureSodium();
    requireKey(key, "secretbox");
    Sealed s{QByteArray(plain.size() + kMacBytes, Qt::Uninitialized), randomBytes(kNonceBytes)};
    crypto_secretbox_easy(u(s.cipher), u(plain), size_t(plain.size()), u(s.nonce), u(key));
    return s;
}

std::optional<SecretBytes> E2eeHelper::secretboxDecrypt(QByteArrayView cipher, QByteArrayView nonce,
                                                        QByteArrayView key)
{
    if (sodium_init() < 0 || key.size() != kKeyBytes || nonce.size() != kNonceBytes
        || cipher.size() < kMacBytes)
        return std::nullopt;
    SecretBytes plain(std::size_t(cipher.size() - kMacBytes));
    if (crypto_secretbox_open_easy(plain.data(), u(cipher), size_t(cipher.size()), u(nonce), u(key))
        != 0)
        return std::nullopt;
    return plain;
}

Sealed E2eeHelper::boxEncrypt(QByteArrayView plain, QByteArrayView recipientPublicKey,
                              QByteArrayView ownPrivateKey)
{
    ensureSodium();
    requireKey(recipientPublicKey, "box");
    requireKey(ownPrivateKey, "box");
    Sealed s{QByteArray(plain.size() + kMacBytes, Qt::Uninitialized), randomBytes(kNonceBytes)};
    if (crypto_box_easy(u(s.cipher), u(plain), size_t(plain.size()), u(s.nonce),
                        u(recipientPublicKey), u(ownPrivateKey))
        != 0)
        throw E2eeError("box : clé publique refusée");
    return s;
}

std::optional<SecretBytes> E2eeHelper::boxDecrypt(QByteArrayView cipher, QByteArrayView nonce,
                                                  QByteArrayView senderPublicKey,
                                                  QByteArrayView ownPrivateKey)
{
    if (sodium_init() < 0 || senderPublicKey.size() != kKeyBytes
        || ownPrivateKey.size() != kKeyBytes || nonce.size() != kNonceBytes
        || cipher.size() < kMacBytes)
        return std::nullopt;
    SecretBytes plain(std::size_t(cipher.size() - kMacBytes));
    if (crypto_box_open_easy(plain.data(), u(cipher), size_t(cipher.size()), u(nonce),
                             u(senderPublicKey), u(ownPrivateKey))
        != 0)
        return std::nullopt;
    return plain;
}

QByteArray E2eeHelper::randomBytes(int count)
{
    ensureSodium();
    QByteArray out(qMax(count, 0), Qt::Uninitialized);
    randombytes_buf(out.data(), size_t(out.size()));
    return out;
}

SecretBytes E2eeHelper::randomSecret(int count)
{
    ensureSodium();
    SecretBytes out(std::size_t(qMax(count, 0)));
    randombytes_buf(out.data(), out.size());
    return out;
}

QByteArray E2eeHelper::x25519PublicKey(QByteArrayView privateKey)
{
    ensureSodium();
    requireKey(privateKey, "x25519");
    QByteArray pub(crypto_scalarmult_BYTES, Qt::Uninitialized);
    crypto_scalarmult_base(u(pub), u(privateKey));
    return pub;
}

SecretBytes E2eeHelper::sha512(QByteArrayView bytes)
{
    ensureSodium();
    SecretBytes out(crypto_hash_sha512_BYTES);
    crypto_hash_sha512(out.data(), u(bytes), static_cast<unsigned long long>(bytes.size()));
    return out;
}

QByteArray E2eeHelper::sha256(QByteArrayView bytes)
{
    ensureSodium();
    QByteArray out(crypto_hash_sha256_BYTES, Qt::Uninitialized);
    crypto_hash_sha256(u(out), u(bytes), static_cast<unsigned long long>(bytes.size()));
    return out;
}

SecretBytes E2eeHelper::pbkdf2Sha256(QByteArrayView password, QByteArrayView salt, int iterations,
                                     int length)
{
    SecretBytes out(std::size_t(qMax(length, 0)));
    if (PKCS5_PBKDF2_HMAC(password.data(), int(password.size()), u(salt), int(salt.size()),
                          iterations, EVP_sha256(), length, out.data())
        != 1)
        throw E2eeError("PBKDF2 impossible");
    return out;
}

SecretBytes E2eeHelper::deriveAesKeyBlocking(QByteArrayView passwordUtf8, QByteArrayView salt,
                                             int iterations)
{
    return pbkdf2Sha256(passwordUtf8, salt, iterations, kKeyBytes);
}

QCoro::Task<SecretBytes> E2eeHelper::deriveAesKey(QString password, QByteArray salt)
{
    SecretBytes pw = utf8Secret(password);
    // The worker owns its copies; the future hands back a buffer that wipes itself.
    // The future is made outside the co_await: GCC 12 destroys the captures of a lambda
    // temporary inside a co_await expression twice.
    QFuture<SecretBytes> future =
        QtConcurrent::run([pw, salt]() { return deriveAesKeyBlocking(pw.view(), salt); });
    SecretBytes key = co_await future;
    co_return key;
}

SecretBytes E2eeHelper::hkdfSha256(QByteArrayView ikm, QByteArrayView salt, QByteArrayView info,
                                   int length)
{
    std::unique_ptr<EVP_KDF, decltype(&EVP_KDF_free)> kdf(EVP_KDF_fetch(nullptr, "HKDF", nullptr),
                                                          &EVP_KDF_free);
    if (!kdf)
        throw E2eeError("HKDF indisponible");
    std::unique_ptr<EVP_KDF_CTX, decltype(&EVP_KDF_CTX_free)> ctx(EVP_KDF_CTX_new(kdf.get()),
                                                                  &EVP_KDF_CTX_free);
    char digest[] = "SHA256";
    // An empty salt stands for a string of zeros (RFC 5869); HMAC pads its key the same way.
    static const unsigned char zero = 0;
    OSSL_PARAM params[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digest, 0),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_KEY, const_cast<char *>(ikm.data()),
                                          size_t(ikm.size())),
        OSSL_PARAM_construct_octet_string(
            OSSL_KDF_PARAM_SALT,
            const_cast<void *>(salt.isEmpty() ? static_cast<const void *>(&zero)
                                              : static_cast<const void *>(salt.data())),
            salt.isEmpty() ? 1 : size_t(salt.size())),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_INFO, const_cast<char *>(info.data()),
                                          size_t(info.size())),
        OSSL_PARAM_construct_end()};
    SecretBytes out(std::size_t(qMax(length, 0)));
    if (!ctx || EVP_KDF_derive(ctx.get(), out.data(), out.size(), params) != 1)
        throw E2eeError("HKDF impossible");
    return out;
}

QByteArray E2eeHelper::aesGcmEncrypt(QByteArrayView key, QByteArrayView nonce, QByteArrayView plain,
                                     QByteArrayView aad, QByteArray *tag)
{
    requireKey(key, "AES-GCM");
    CipherCtx ctx(EVP_CIPHER_CTX_new());
    QByteArray out(plain.size(), Qt::Uninitialized);
    QByteArray t(kAesTagBytes, Qt::Uninitialized);
    int len = 0;
    bool ok =
        ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1
        && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, int(nonce.size()), nullptr) == 1
        && EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, u(key), u(nonce)) == 1;
    if (ok && !aad.isEmpty())
        ok = EVP_EncryptUpdate(ctx.get(), nullptr, &len, u(aad), int(aad.size())) == 1;
    if (ok && !plain.isEmpty())
        ok = EVP_EncryptUpdate(ctx.get(), u(out), &len, u(plain), int(plain.size())) == 1;
    ok = ok && EVP_EncryptFinal_ex(ctx.get(), u(out) + plain.size(), &len) == 1
         && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kAesTagBytes, t.data()) == 1;
    if (!ok)
        throw E2eeError("AES-GCM : chiffrement impossible");
    if (tag)
        *tag = t;
    return out;
}

std::optional<SecretBytes> E2eeHelper::aesGcmDecrypt(QByteArrayView key, QByteArrayView nonce,
                                                     QByteArrayView cipher, QByteArrayView aad,
                                                     QByteArrayView tag)
{
    if (key.size() != kKeyBytes || nonce.isEmpty() || tag.size() != kAesTagBytes)
        return std::nullopt;
    CipherCtx ctx(EVP_CIPHER_CTX_new());
    SecretBytes out(std::size_t(cipher.size()));
    unsigned char sink[16];
    int len = 0;
    bool ok =
        ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1
        && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, int(nonce.size()), nullptr) == 1
        && EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, u(key), u(nonce)) == 1;
    if (ok && !aad.isEmpty())
        ok = EVP_DecryptUpdate(ctx.get(), nullptr, &len, u(aad), int(aad.size())) == 1;
    if (ok && !cipher.isEmpty())
        ok = EVP_DecryptUpdate(ctx.get(), out.data(), &len, u(cipher), int(cipher.size())) == 1;
    ok = ok
         && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kAesTagBytes,
                                const_cast<char *>(tag.data()))
                == 1
         && EVP_DecryptFinal_ex(ctx.get(), sink, &len) == 1;
    if (!ok)
        return std::nullopt;
    return out;
}

QByteArray E2eeHelper::aesEncrypt(QByteArrayView key, QByteArrayView plain)
{
    const QByteArray nonce = randomBytes(kAesNonceBytes);
    QByteArray tag;
    const QByteArray cipher = aesGcmEncrypt(key, nonce, plain, {}, &tag);
    return nonce + cipher + tag;
}

SecretBytes E2eeHelper::aesDecrypt(QByteArrayView key, QByteArrayView envelope)
{
    if (envelope.size() < kAesNonceBytes + kAesTagBytes)
        throw E2eeError("Enveloppe AES trop courte");
    requireKey(key, "AES-GCM");
    auto plain = aesGcmDecrypt(
        key, envelope.first(kAesNonceBytes),
        envelope.sliced(kAesNonceBytes, envelope.size() - kAesNonceBytes - kAesTagBytes), {},
        envelope.last(kAesTagBytes));
    if (!plain)
        throw E2eeError("Enveloppe AES invalide (mot de passe erroné ou données altérées)");
    return std::move(*plain);
}

std::optional<QString> E2eeHelper::decodeUtf8(QByteArrayView bytes)
{
    // Stateless: a sequence cut at the end is an error, not a state kept for more bytes.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom
                                                     | QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

SealedB64 E2eeHelper::encryptNameWithKey(const QString &text, QByteArrayView key)
{
    const Sealed s = secretboxEncrypt(text.toUtf8(), key);
    return {toBase64(s.cipher), toBase64(s.nonce)};
}

std::optional<QString> E2eeHelper::decryptNameWithKey(const QString &cipherB64,
                                                      const QString &nonceB64, QByteArrayView key)
{
    if (cipherB64.isEmpty() || nonceB64.isEmpty())
        return std::nullopt;
    try {
        auto plain = secretboxDecrypt(fromBase64(cipherB64), fromBase64(nonceB64), key);
        if (!plain)
            return std::nullopt;
        return decodeUtf8(plain->view());
    } catch (const E2eeError &) {
        return std::nullopt;
    }
}

SecretBytes E2eeHelper::signingSeedFromDmk(QByteArrayView dmk)
{
    requireKey(dmk, "dmk");
    return hkdfSha256(dmk, {}, "brivo/drive/signature/v1", crypto_sign_SEEDBYTES);
}

QByteArray E2eeHelper::signingPublicKeyFromDmk(QByteArrayView dmk)
{
    ensureSodium();
    const SecretBytes seed = signingSeedFromDmk(dmk);
    QByteArray pub(crypto_sign_PUBLICKEYBYTES, Qt::Uninitialized);
    SecretBytes secret(crypto_sign_SECRETKEYBYTES);
    crypto_sign_seed_keypair(u(pub), secret.data(), seed.data());
    return pub;
}

QByteArray E2eeHelper::messageV2(const ShareV2Fields &f)
{
    QByteArray msg("brivo-drive-partage-v2");
    msg.append('\0');
    const QString joined =
        QStringList{f.driveFile, f.recipient,     f.ephemeralPublicKey, f.encryptedKey,
                    f.keyNonce,  f.encryptedName, f.nameNonce}
            .join(QLatin1Char('|'));
    return msg + joined.toUtf8();
}

bool E2eeHelper::verifyShareV2(const ShareV2Fields &fields, const QString &signatureB64,
                               const QString &publicKeyB64)
{
    try {
        ensureSodium();
        const QByteArray sig = fromBase64(signatureB64);
        const QByteArray pub = fromBase64(publicKeyB64);
        if (sig.size() != crypto_sign_BYTES || pub.size() != crypto_sign_PUBLICKEYBYTES)
            return false;
        const QByteArray msg = messageV2(fields);
        return crypto_sign_verify_detached(u(sig), u(msg),
                                           static_cast<unsigned long long>(msg.size()), u(pub))
               == 0;
    } catch (const E2eeError &) {
        return false;
    }
}

}  // namespace brivo
