#include "core/drive/format_morceaux.h"

#include "core/crypto/e2ee_helper.h"

#include <QFile>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <openssl/evp.h>

#include <algorithm>
#include <memory>

namespace brivo::drive {

namespace {

using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

const unsigned char *u(QByteArrayView v)
{
    return reinterpret_cast<const unsigned char *>(v.data());
}

void exigerCle(QByteArrayView key)
{
    if (key.size() != FormatMorceaux::kCle) {
        throw std::invalid_argument("AES-256-GCM : la clé doit faire 32 octets");
    }
}

void ecrireBe32(char *out, std::uint32_t v)
{
    out[0] = char(v >> 24);
    out[1] = char(v >> 16);
    out[2] = char(v >> 8);
    out[3] = char(v);
}

// Runs AES-256-GCM over [in, in + len) into out (which may equal in).
bool gcm(bool chiffrer, QByteArrayView key, const char nonce[12], const char aad[5], const char *in,
         std::int64_t len, char *out, char *tag)
{
    CipherCtx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    int n = 0;
    const auto *uin = reinterpret_cast<const unsigned char *>(in);
    auto *uout = reinterpret_cast<unsigned char *>(out);
    const auto *un = reinterpret_cast<const unsigned char *>(nonce);
    const auto *ua = reinterpret_cast<const unsigned char *>(aad);
    if (!ctx) {
        return false;
    }
    if (chiffrer) {
        bool ok = EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, u(key), un) == 1
                  && EVP_EncryptUpdate(ctx.get(), nullptr, &n, ua, 5) == 1;
        for (std::int64_t done = 0; ok && done < len;) {
            const int step = int(std::min<std::int64_t>(len - done, 1 << 30));
            ok = EVP_EncryptUpdate(ctx.get(), uout + done, &n, uin + done, step) == 1;
            done += step;
        }
        return ok && EVP_EncryptFinal_ex(ctx.get(), uout + len, &n) == 1
               && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, 16, tag) == 1;
    }
    bool ok = EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, u(key), un) == 1
              && EVP_DecryptUpdate(ctx.get(), nullptr, &n, ua, 5) == 1;
    for (std::int64_t done = 0; ok && done < len;) {
        const int step = int(std::min<std::int64_t>(len - done, 1 << 30));
        ok = EVP_DecryptUpdate(ctx.get(), uout + done, &n, uin + done, step) == 1;
        done += step;
    }
    unsigned char sink[16];
    return ok && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, 16, tag) == 1
           && EVP_DecryptFinal_ex(ctx.get(), sink, &n) == 1;
}

void remplirNonceAad(QByteArrayView iv, std::uint32_t index, bool derniere, char nonce[12],
                     char aad[5])
{
    if (iv.size() < 8) {
        throw std::invalid_argument("IV trop court");
    }
    std::copy_n(iv.data(), 8, nonce);
    ecrireBe32(nonce + 8, index);
    ecrireBe32(aad, index);
    aad[4] = derniere ? 1 : 0;
}

// Reads exactly `len` bytes at `pos`, or throws the changed-file error.
void lireExactement(QFile &file, std::int64_t pos, char *out, std::int64_t len)
{
    if (len <= 0) {
        return;
    }
    if (!file.seek(pos)) {
        throw FichierSourceErreur(FormatMorceaux::kFichierChange.toStdString());
    }
    std::int64_t lu = 0;
    while (lu < len) {
        const qint64 r = file.read(out + lu, len - lu);
        if (r <= 0) {
            throw FichierSourceErreur(FormatMorceaux::kFichierChange.toStdString());
        }
        lu += r;
    }
}

}  // namespace

QByteArray FormatMorceaux::nouvelIv()
{
    QByteArray iv = E2eeHelper::randomBytes(8);
    iv.append(4, '\0');
    return iv;
}

QByteArray FormatMorceaux::nonce(QByteArrayView iv, std::uint32_t index)
{
    QByteArray n(12, Qt::Uninitialized);
    char aad[5];
    remplirNonceAad(iv, index, false, n.data(), aad);
    return n;
}

QByteArray FormatMorceaux::aad(std::uint32_t index, bool derniere)
{
    QByteArray a(5, Qt::Uninitialized);
    ecrireBe32(a.data(), index);
    a[4] = derniere ? 1 : 0;
    return a;
}

void FormatMorceaux::chiffrerUniteEnPlace(QByteArrayView key, QByteArrayView iv,
                                          std::uint32_t index, char *data, std::int64_t len,
                                          bool derniere)
{
    exigerCle(key);
    char n[12];
    char a[5];
    remplirNonceAad(iv, index, derniere, n, a);
    if (!gcm(true, key, n, a, data, len, data, data + len)) {
        throw FormatChiffreErreur("AES-256-GCM : chiffrement impossible");
    }
}

QByteArray FormatMorceaux::chiffrerUnite(QByteArrayView key, QByteArrayView iv, std::uint32_t index,
                                         QByteArrayView plain, bool derniere)
{
    QByteArray out(plain.size() + kTag, Qt::Uninitialized);
    std::copy_n(plain.data(), plain.size(), out.data());
    chiffrerUniteEnPlace(key, iv, index, out.data(), plain.size(), derniere);
    return out;
}

QByteArray FormatMorceaux::dechiffrerUnite(QByteArrayView key, QByteArrayView iv,
                                           std::uint32_t index, QByteArrayView unite, bool derniere)
{
    if (unite.size() < kTag) {
        throw FormatChiffreErreur(kUniteTronquee.toStdString());
    }
    exigerCle(key);
    char n[12];
    char a[5];
    remplirNonceAad(iv, index, derniere, n, a);
    const std::int64_t len = unite.size() - kTag;
    QByteArray out(len, Qt::Uninitialized);
    char tag[16];
    std::copy_n(unite.data() + len, 16, tag);
    if (!gcm(false, key, n, a, unite.data(), len, out.data(), tag)) {
        out.fill('\0');
        throw FormatChiffreErreur("Unité " + std::to_string(index) + " non authentique.");
    }
    return out;
}

std::int64_t FormatMorceaux::nbUnites(std::int64_t taille, std::int64_t unite)
{
    unite = uniteEffective(unite);
    return std::max<std::int64_t>(1, (std::max<std::int64_t>(taille, 0) + unite - 1) / unite);
}

std::int64_t FormatMorceaux::tailleChiffree(std::int64_t taille, std::int64_t unite)
{
    return std::max<std::int64_t>(taille, 0) + kTag * nbUnites(taille, unite);
}

std::int64_t FormatMorceaux::nbMorceaux(std::int64_t taille, bool clair)
{
    if (clair) {
        return std::max<std::int64_t>(1, (taille + kMorceauClair - 1) / kMorceauClair);
    }
    return (nbUnites(taille) + kUnitesParMorceau - 1) / kUnitesParMorceau;
}

std::int64_t FormatMorceaux::tailleMorceau(std::int64_t taille, bool clair, std::int64_t k)
{
    if (clair) {
        return std::clamp<std::int64_t>(taille - k * kMorceauClair, 0, kMorceauClair);
    }
    const std::int64_t n = nbUnites(taille);
    const std::int64_t premiere = k * kUnitesParMorceau;
    const std::int64_t fin = std::min(premiere + kUnitesParMorceau, n);
    if (premiere >= n) {
        return 0;
    }
    const std::int64_t clairs =
        std::clamp<std::int64_t>(taille - premiere * kUnite, 0, (fin - premiere) * kUnite);
    return clairs + (fin - premiere) * kTag;
}

void FormatMorceaux::chiffrerMorceauDans(QByteArray &out, const QString &path, QByteArrayView bytes,
                                         bool clair, std::int64_t k, std::int64_t taille,
                                         QByteArrayView key, QByteArrayView iv)
{
    const std::int64_t longueur = tailleMorceau(taille, clair, k);
    out.resize(longueur);
    std::unique_ptr<QFile> file;
    if (!path.isEmpty()) {
        file = std::make_unique<QFile>(path);
        if (!file->open(QIODevice::ReadOnly)) {
            throw FichierSourceErreur(kFichierChange.toStdString());
        }
    }
    auto lire = [&](std::int64_t pos, char *dest, std::int64_t len) {
        if (file) {
            lireExactement(*file, pos, dest, len);
        } else {
            if (pos + len > bytes.size()) {
                throw FichierSourceErreur(kFichierChange.toStdString());
            }
            std::copy_n(bytes.data() + pos, len, dest);
        }
    };
    if (clair) {
        lire(k * kMorceauClair, out.data(), longueur);
        return;
    }
    exigerCle(key);
    const std::int64_t n = nbUnites(taille);
    char *dest = out.data();
    for (std::int64_t i = k * kUnitesParMorceau; i < std::min(n, (k + 1) * kUnitesParMorceau);
         ++i) {
        const std::int64_t len = std::clamp<std::int64_t>(taille - i * kUnite, 0, kUnite);
        lire(i * kUnite, dest, len);
        chiffrerUniteEnPlace(key, iv, std::uint32_t(i), dest, len, i == n - 1);
        dest += len + kTag;
    }
}

QCoro::Task<QByteArray> FormatMorceaux::chiffrerMorceau(QString path, QByteArray bytes, bool clair,
                                                        std::int64_t k, std::int64_t taille,
                                                        QByteArray key, QByteArray iv)
{
    // A worker's exception reaches QFuture only as QUnhandledException: carry it by hand. The
    // future is made outside the co_await (GCC 12 and lambda temporaries).
    struct Resultat {
        QByteArray octets;
        std::exception_ptr erreur;
    };
    QFuture<Resultat> future = QtConcurrent::run([path, bytes, clair, k, taille, key, iv]() {
        Resultat r;
        try {
            chiffrerMorceauDans(r.octets, path, bytes, clair, k, taille, key, iv);
        } catch (...) {
            r.erreur = std::current_exception();
        }
        return r;
    });
    Resultat r = co_await future;
    if (r.erreur) {
        std::rethrow_exception(r.erreur);
    }
    co_return std::move(r.octets);
}

QByteArray FormatMorceaux::dechiffrer(QByteArrayView key, QByteArrayView iv, QByteArrayView objet,
                                      std::int64_t unite)
{
    const std::int64_t e = uniteEffective(unite) + kTag;
    const std::int64_t l = objet.size();
    const std::int64_t count = std::max<std::int64_t>(1, (l + e - 1) / e);
    QByteArray out;
    out.reserve(std::max<std::int64_t>(0, l - count * kTag));
    for (std::int64_t i = 0; i < count; ++i) {
        const std::int64_t debut = std::min(i * e, l);
        const std::int64_t fin = std::min((i + 1) * e, l);
        out.append(dechiffrerUnite(key, iv, std::uint32_t(i), objet.sliced(debut, fin - debut),
                                   i == count - 1));
    }
    return out;
}

QByteArray FormatMorceaux::dechiffrerFormat1(QByteArrayView key, QByteArrayView objet)
{
    if (objet.size() < 28) {
        throw FormatChiffreErreur(kFichierTronque.toStdString());
    }
    exigerCle(key);
    const std::int64_t len = objet.size() - 28;
    QByteArray out(len, Qt::Uninitialized);
    CipherCtx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    int n = 0;
    unsigned char sink[16];
    bool ok =
        ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, u(key), u(objet)) == 1;
    if (ok && len > 0) {
        ok = EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char *>(out.data()), &n,
                               u(objet) + 12, int(len))
             == 1;
    }
    ok = ok
         && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, 16,
                                const_cast<char *>(objet.data() + objet.size() - 16))
                == 1
         && EVP_DecryptFinal_ex(ctx.get(), sink, &n) == 1;
    if (!ok) {
        out.fill('\0');
        throw FormatChiffreErreur("Fichier non authentique.");
    }
    return out;
}

QByteArray FormatMorceaux::ivDepuisTexte(const QString &b64)
{
    QString t = b64;
    while (t.size() % 4 != 0) {
        t.append(u'=');
    }
    return QByteArray::fromBase64(t.toLatin1());
}

}  // namespace brivo::drive
