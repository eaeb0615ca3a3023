#include "core/drive/lecture_drive.h"

#include "core/api/brivo_api_error.h"
#include "core/crypto/e2ee_key_service.h"
#include "core/drive/drive_noms.h"
#include "core/drive/format_morceaux.h"

#include <QFile>
#include <QSaveFile>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

namespace brivo::drive {

namespace {

using F = FormatMorceaux;

BrivoApiError indechiffrable()
{
    return BrivoApiError(-1, QStringLiteral("dechiffrement"), LectureDrive::kIndechiffrable);
}

struct Lot {
    std::vector<QByteArray> plains;
    bool ok = true;
};

// Decrypts units first, first + 1, ... cut from `octets` on a worker.
QCoro::Task<std::vector<QByteArray>> dechiffrerLot(QByteArray key, QByteArray iv,
                                                   std::int64_t first, QByteArray octets,
                                                   std::int64_t unite, std::int64_t n)
{
    QFuture<Lot> future = QtConcurrent::run([key, iv, first, octets, unite, n]() {
        Lot lot;
        const std::int64_t e = unite + F::kTag;
        try {
            for (std::int64_t pos = 0, i = first; pos < octets.size(); pos += e, ++i) {
                const std::int64_t len = std::min<std::int64_t>(e, octets.size() - pos);
                lot.plains.push_back(F::dechiffrerUnite(key, iv, std::uint32_t(i),
                                                        QByteArrayView(octets).sliced(pos, len),
                                                        i == n - 1));
            }
        } catch (const std::exception &) {
            lot.ok = false;
        }
        return lot;
    });
    Lot lot = co_await future;
    if (!lot.ok) {
        throw indechiffrable();
    }
    co_return std::move(lot.plains);
}

QCoro::Task<HttpResponse> octets(std::shared_ptr<HttpClient> client, std::int64_t id,
                                 QByteArray range)
{
    HttpRequest request;
    request.path = DriveEndpoints::fileBlob(id);
    request.responseType = ResponseType::Bytes;
    if (!range.isEmpty()) {
        request.headers.append({"Range", range});
    }
    try {
        HttpResponse r = co_await client->fetch(request);
        co_return r;
    } catch (...) {
        throw BrivoApiError::from(std::current_exception());
    }
}

}  // namespace

void CacheUnites::ecrire(std::int64_t index, QByteArray unite)
{
    unites_.remove_if([index](const auto &e) { return e.first == index; });
    unites_.emplace_back(index, std::move(unite));
    while (unites_.size() > kCapacite) {
        unites_.pop_front();
    }
}

const QByteArray *CacheUnites::lire(std::int64_t index)
{
    for (auto it = unites_.begin(); it != unites_.end(); ++it) {
        if (it->first == index) {
            unites_.splice(unites_.end(), unites_, it);
            return &unites_.back().second;
        }
    }
    return nullptr;
}

SecretBytes LectureDrive::cle(const DriveFile &file)
{
    if (!file.ownerEncryptedKey || !file.ownerKeyNonce || file.ownerEncryptedKey->isEmpty()
        || file.ownerKeyNonce->isEmpty()) {
        throw BrivoApiError(-1, QStringLiteral("illisible"), kCleAbsente);
    }
    std::optional<SecretBytes> key;
    try {
        key = E2eeKeyService::ouvrirCleFichier(*file.ownerEncryptedKey, *file.ownerKeyNonce,
                                               file.ownerPublicKey.value_or(QString()));
    } catch (const std::exception &) {
        key.reset();
    }
    if (!key || key->size() != std::size_t(F::kCle)) {
        throw indechiffrable();
    }
    return std::move(*key);
}

QCoro::Task<QByteArray> LectureDrive::enMemoire(std::shared_ptr<HttpClient> client, DriveFile file,
                                                std::function<void(double)> progres)
{
    const QByteArray key = cle(file).view().toByteArray();
    const HttpResponse r = co_await octets(client, file.id, {});
    if (progres) {
        progres(0.92);
    }
    const QByteArray iv = F::ivDepuisTexte(file.fileIv.value_or(QString()));
    const bool format2 = file.formatChiffre == 2;
    const std::int64_t unite = F::uniteEffective(file.tailleUnite);
    const QByteArray objet = r.bytes;
    QFuture<std::optional<QByteArray>> future =
        QtConcurrent::run([key, iv, objet, format2, unite]() -> std::optional<QByteArray> {
            try {
                return format2 ? F::dechiffrer(key, iv, objet, unite)
                               : F::dechiffrerFormat1(key, objet);
            } catch (const std::exception &) {
                return std::nullopt;
            }
        });
    std::optional<QByteArray> plain = co_await future;
    if (!plain) {
        throw indechiffrable();
    }
    if (progres) {
        progres(1.0);
    }
    co_return std::move(*plain);
}

QCoro::Task<QString> LectureDrive::versFichier(std::shared_ptr<HttpClient> client, DriveFile file,
                                               QString destination,
                                               std::function<void(double)> progres)
{
    const QByteArray key = cle(file).view().toByteArray();
    if (file.formatChiffre != 2) {
        const QByteArray plain = co_await enMemoire(client, file, progres);
        QSaveFile out(destination);
        if (!out.open(QIODevice::WriteOnly) || out.write(plain) != plain.size() || !out.commit()) {
            throw indechiffrable();
        }
        co_return destination;
    }
    const QByteArray iv = F::ivDepuisTexte(file.fileIv.value_or(QString()));
    const std::int64_t unite = F::uniteEffective(file.tailleUnite);
    const std::int64_t e = unite + F::kTag;
    const std::int64_t n = F::nbUnites(file.size, unite);
    const std::int64_t stockee = file.size + F::kTag * n;
    QFile out(destination);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        throw indechiffrable();
    }
    for (std::int64_t w = 0; w < n;) {
        const std::int64_t fin = std::min(w + kUnitesParLot, n);
        const QByteArray range = "bytes=" + QByteArray::number(e * w) + '-'
                                 + QByteArray::number(std::min(e * fin, stockee) - 1);
        const HttpResponse r = co_await octets(client, file.id, range);
        if (r.status != 206) {
            throw BrivoApiError(-1, QStringLiteral("plage"), kSansReprise);
        }
        const std::vector<QByteArray> plains =
            co_await dechiffrerLot(key, iv, w, r.bytes, unite, n);
        if (plains.empty()) {
            throw BrivoApiError(0, QStringLiteral("reseau"),
                                QStringLiteral("Connexion perdue pendant le téléchargement."));
        }
        for (const QByteArray &p : plains) {
            if (out.write(p) != p.size()) {
                throw indechiffrable();
            }
        }
        w += std::int64_t(plains.size());
        if (progres) {
            progres(std::min(1.0, double(w) / double(n)));
        }
    }
    out.flush();
    out.close();
    co_return destination;
}

QCoro::Task<QByteArray> LectureDrive::plage(std::shared_ptr<HttpClient> client, DriveFile file,
                                            std::int64_t a, std::int64_t b, CacheUnites *cache,
                                            SecretBytes key)
{
    b = std::min(b, file.size);
    if (a < 0 || a >= b) {
        co_return QByteArray();
    }
    const std::int64_t unite = F::uniteEffective(file.tailleUnite);
    const std::int64_t e = unite + F::kTag;
    const std::int64_t n = F::nbUnites(file.size, unite);
    const std::int64_t g = a / unite;
    const std::int64_t l = (b - 1) / unite;
    std::optional<std::int64_t> m1;
    std::int64_t m2 = 0;
    for (std::int64_t i = g; i <= l; ++i) {
        if (!cache->lire(i)) {
            m1 = m1.value_or(i);
            m2 = i;
        }
    }
    if (m1) {
        const QByteArray range =
            "bytes=" + QByteArray::number(e * *m1) + '-'
            + QByteArray::number(std::min(e * (m2 + 1), file.size + F::kTag * n) - 1);
        const HttpResponse r = co_await octets(client, file.id, range);
        if (r.status != 206) {
            throw BrivoApiError(-1, QStringLiteral("plage"), kSansReprise);
        }
        const QByteArray iv = F::ivDepuisTexte(file.fileIv.value_or(QString()));
        const std::vector<QByteArray> plains =
            co_await dechiffrerLot(key.view().toByteArray(), iv, *m1, r.bytes, unite, n);
        for (std::size_t k = 0; k < plains.size(); ++k) {
            cache->ecrire(*m1 + std::int64_t(k), plains[k]);
        }
    }
    QByteArray out;
    out.reserve(b - a);
    for (std::int64_t i = g; i <= l; ++i) {
        const QByteArray *u = cache->lire(i);
        if (!u) {
            throw indechiffrable();
        }
        const std::int64_t debut = i == g ? a - unite * g : 0;
        const std::int64_t fin = i == l ? b - unite * l : u->size();
        out.append(u->mid(debut, fin - debut));
    }
    co_return out;
}

}  // namespace brivo::drive
