// Encrypted objects uploaded in chunks to the stand-in over real HTTP: resumption from what the
// server holds, refused chunks and bodies, 507 reports, and the object read back whole and by
// range, decrypted unit by unit.

#include "core/drive/format_morceaux.h"

#include "core/crypto/e2ee_helper.h"
#include "core/json/brivo_json.h"
#include "testing/brivo_test.h"
#include "testing/service_local_process.h"

#include <gtest/gtest.h>

#include <QNetworkAccessManager>
#include <QNetworkReply>

using namespace brivo;
using namespace brivo::drive;
using F = FormatMorceaux;

namespace {

struct Http {
    test::ServiceLocalProcess &service;
    QByteArray bearer;
    QNetworkAccessManager nam{nullptr};

    test::HttpResult raw(const QByteArray &method, const QString &path, const QByteArray &body,
                         const QByteArray &range = {})
    {
        QNetworkRequest req(service.url(path));
        req.setRawHeader("Authorization", bearer);
        req.setHeader(QNetworkRequest::ContentTypeHeader, "application/octet-stream");
        if (!range.isEmpty()) {
            req.setRawHeader("Range", range);
        }
        QNetworkReply *reply = nam.sendCustomRequest(req, method, body);
        test::waitUntil([reply]() { return reply->isFinished(); }, 60000);
        test::HttpResult r;
        r.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        r.body = reply->readAll();
        for (const auto &h : reply->rawHeaderPairs()) {
            r.headers.append(h);
        }
        reply->deleteLater();
        return r;
    }
    test::HttpResult json(const QByteArray &method, const QString &path, const Json &body = {})
    {
        return service.request(method, path,
                               body.is_null() ? std::nullopt : std::optional<Json>(body),
                               {{"Authorization", bearer}});
    }
};

QByteArray octets(std::int64_t n, std::uint32_t x)
{
    QByteArray b(n, Qt::Uninitialized);
    for (auto &c : b) {
        x = x * 1664525u + 1013904223u;
        c = char(x >> 24);
    }
    return b;
}

Json ouverture(std::int64_t p, const QByteArray &iv)
{
    return Json{{"destination", "drive"},
                {"mime_type", "application/octet-stream"},
                {"taille", F::tailleChiffree(p)},
                {"taille_morceau", F::kMorceau},
                {"file_size", p},
                {"taille_unite", F::kUnite},
                {"file_iv", iv.toBase64().toStdString()},
                {"visibility", "private"},
                {"encrypted_name", "bm9t"},
                {"name_nonce", "bm9uY2U="},
                {"owner_encrypted_key", "Y2xl"},
                {"owner_key_nonce", "bm9uY2U="}};
}

}  // namespace

TEST(DriveStandIn, ChunkedUploadResumesAndReadsBackByRange)
{
    test::ServiceLocalProcess service;
    Http http{service, "Bearer " + service.mintTokens().access.toUtf8()};
    const std::int64_t p = 2 * F::kMorceauClair + 12345;  // three chunks
    const QByteArray plain = octets(p, 7);
    const QByteArray key = E2eeHelper::randomBytes(32);
    const QByteArray iv = F::nouvelIv();

    const test::HttpResult ouvert =
        http.json("POST", QStringLiteral("/drive/envois/"), ouverture(p, iv));
    ASSERT_EQ(ouvert.status, 201) << ouvert.body.toStdString();
    const QString id = qs(ouvert.json["id"]);
    ASSERT_EQ(ouvert.json["nb_morceaux"], 3);
    const QString base = QStringLiteral("/drive/envois/") + id + u'/';

    QByteArray m;
    auto envoyer = [&](std::int64_t k) {
        F::chiffrerMorceauDans(m, {}, plain, false, k, p, key, iv);
        return http.raw("PUT", base + QStringLiteral("morceaux/%1/").arg(k), m).status;
    };
    // Chunk 1 only, then a finish that must refuse the gap; a wrong-sized body is refused.
    EXPECT_EQ(envoyer(1), 200);
    EXPECT_EQ(http.raw("PUT", base + QStringLiteral("morceaux/0/"), QByteArray(100, 'x')).status,
              400);
    EXPECT_EQ(http.raw("PUT", base + QStringLiteral("morceaux/3/"), QByteArray(17, 'x')).status,
              404);
    EXPECT_EQ(http.json("POST", base + QStringLiteral("terminer/")).status, 409);
    const test::HttpResult etat = http.json("GET", base);
    EXPECT_EQ(etat.json["recus"], Json::array({1}));
    EXPECT_EQ(etat.json["octets_recus"], F::kMorceau);
    const test::HttpResult ouverts = http.json("GET", QStringLiteral("/drive/envois/"));
    ASSERT_EQ(ouverts.json["envois"].size(), 1u);
    EXPECT_EQ(ouverts.json["envois"][0]["file_iv"], iv.toBase64().toStdString());

    // Resume: only the missing chunks.
    EXPECT_EQ(envoyer(0), 200);
    EXPECT_EQ(envoyer(2), 200);
    const test::HttpResult fini = http.json("POST", base + QStringLiteral("terminer/"));
    ASSERT_EQ(fini.status, 200);
    const std::int64_t fichier = fini.json["resultat"]["id"].get<std::int64_t>();
    EXPECT_EQ(http.json("GET", base).status, 404);

    const QString blob = QStringLiteral("/drive/files/%1/blob/").arg(fichier);
    const test::HttpResult entier = http.raw("GET", blob, {});
    ASSERT_EQ(entier.status, 200);
    ASSERT_EQ(entier.body.size(), F::tailleChiffree(p));
    EXPECT_EQ(F::dechiffrer(key, iv, entier.body), plain);

    // Units 8 to 9 by range, decrypted on their own.
    const std::int64_t e = F::kUnite + 16;
    const test::HttpResult r =
        http.raw("GET", blob, {},
                 "bytes=" + QByteArray::number(8 * e) + '-' + QByteArray::number(10 * e - 1));
    ASSERT_EQ(r.status, 206);
    EXPECT_EQ(r.header("Content-Range"), "bytes " + QByteArray::number(8 * e) + '-'
                                             + QByteArray::number(10 * e - 1) + '/'
                                             + QByteArray::number(F::tailleChiffree(p)));
    EXPECT_EQ(F::dechiffrerUnite(key, iv, 9, r.body.mid(e), false),
              plain.mid(9 * F::kUnite, F::kUnite));
    const struct {
        QByteArray range;
        int status;
    } plages[] = {
        {"bytes=" + QByteArray::number(F::tailleChiffree(p)) + "-", 416},
        {"bytes=5-2", 416},
        {"bytes=-0", 416},
        {"octets=0-1", 400},
        {"bytes=-16", 206},
    };
    for (const auto &c : plages) {
        SCOPED_TRACE(c.range.toStdString());
        EXPECT_EQ(http.raw("GET", blob, {}, c.range).status, c.status);
    }
}

TEST(DriveStandIn, RefusedOpeningsAndMissingSpace)
{
    test::ServiceLocalProcess service;
    Http http{service, "Bearer " + service.mintTokens().access.toUtf8()};
    const QByteArray iv = F::nouvelIv();
    Json incoherent = ouverture(10, iv);
    incoherent["taille"] = 10;
    Json sansIv = ouverture(10, iv);
    sansIv["file_iv"] = "abc";
    Json inconnue = ouverture(10, iv);
    inconnue["destination"] = "ailleurs";
    for (const Json &body : {incoherent, sansIv, inconnue}) {
        EXPECT_EQ(http.json("POST", QStringLiteral("/drive/envois/"), body).status, 400)
            << body.dump();
    }

    service.control("POST", QStringLiteral("drive-quota"), Json{{"user", 1}, {"bytes", 1000}});
    const test::HttpResult plein =
        http.json("POST", QStringLiteral("/drive/envois/"), ouverture(F::kUnite, iv));
    EXPECT_EQ(plein.status, 507);
    EXPECT_EQ(plein.json["manque"], F::tailleChiffree(F::kUnite) - 1000);
    EXPECT_EQ(plein.json["libre"], 1000);
    // A reservation holds space until released.
    const test::HttpResult res =
        http.json("POST", QStringLiteral("/drive/envois/reservation/"), Json{{"octets", 900}});
    ASSERT_EQ(res.status, 201);
    EXPECT_EQ(http.json("POST", QStringLiteral("/drive/envois/"), ouverture(200, iv)).status, 507);
    Json avec = ouverture(200, iv);
    avec["reservation"] = res.json["reservation"];
    EXPECT_EQ(http.json("POST", QStringLiteral("/drive/envois/"), avec).status, 201);
}
