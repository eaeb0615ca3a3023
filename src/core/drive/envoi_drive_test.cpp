// Encrypted uploads to the stand-in over real HTTP: an interrupted upload resumed sending only
// the missing chunks, the object decrypting to the source, and a changed source refused.

#include "core/drive/envoi_drive.h"

#include "core/api/brivo_api_error.h"
#include "core/crypto/e2ee_helper.h"
#include "core/crypto/e2ee_key_service.h"
#include "core/drive/format_morceaux.h"
#include "core/envois/morceaux.h"
#include "core/json/brivo_json.h"
#include "testing/brivo_test.h"
#include "testing/service_local_process.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>

using namespace brivo;
using namespace brivo::drive;
using F = FormatMorceaux;

namespace {

QByteArray source(std::int64_t n)
{
    QByteArray b(n, Qt::Uninitialized);
    std::uint32_t x = 99;
    for (auto &c : b) {
        x = x * 1664525u + 1013904223u;
        c = char(x >> 24);
    }
    return b;
}

int morceauxEnvoyes(test::ServiceLocalProcess &service, const QString &id)
{
    int n = 0;
    for (const Json &r : service.requestLog()) {
        if (r.value("method", "") == "PUT"
            && qs(r.value("path", "")).startsWith(QStringLiteral("/drive/envois/") + id)) {
            ++n;
        }
    }
    return n;
}

}  // namespace

TEST(EnvoisDrive, InterruptedUploadResumesWithOnlyTheMissingChunks)
{
    E2eeKeyService::chargerEnMemoire(E2eeHelper::randomSecret(32));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("rapport.bin"));
    const QByteArray plain = source(3 * F::kMorceauClair + 777);  // four chunks
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(plain);
    }
    test::ServiceLocalProcess service;
    QNetworkAccessManager nam;
    HttpClientOptions options;
    options.baseUrl = service.baseUrl().toString();
    options.defaultHeaders.append(
        {"Authorization", "Bearer " + service.mintTokens().access.toUtf8()});
    auto client = HttpClient::create(options, &nam);

    auto job = std::make_shared<EnvoiChiffre>();
    job->chemin = path;
    job->nom = QStringLiteral("Rapport annuel.bin");
    // Stop taking new chunks once the first has gone: the in-flight ones finish.
    std::vector<double> etapes;
    EXPECT_THROW(test::runTask(EnvoisDrive::envoyer(client, job,
                                                    [&etapes, job](double p) {
                                                        etapes.push_back(p);
                                                        if (p > 0) {
                                                            job->actif = false;
                                                        }
                                                    })),
                 CommandeAnnulee);
    ASSERT_FALSE(job->id.isEmpty());
    const int premiers = morceauxEnvoyes(service, job->id);
    EXPECT_GE(premiers, 1);
    EXPECT_LT(premiers, 4);

    job->actif = true;
    etapes.clear();
    const Json resultat = test::runTask(
        EnvoisDrive::envoyer(client, job, [&etapes](double p) { etapes.push_back(p); }));
    EXPECT_EQ(morceauxEnvoyes(service, job->id), 4) << "a chunk was sent twice";
    ASSERT_TRUE(std::is_sorted(etapes.begin(), etapes.end()));
    EXPECT_EQ(etapes.back(), 1.0);

    const std::int64_t id = resultat.value("id", std::int64_t(0));
    ASSERT_GT(id, 0);
    QNetworkRequest req(service.url(QStringLiteral("/drive/files/%1/blob/").arg(id)));
    req.setRawHeader("Authorization", options.defaultHeaders.first().second);
    QNetworkReply *reply = nam.get(req);
    test::waitUntil([reply]() { return reply->isFinished(); }, 60000);
    const QByteArray objet = reply->readAll();
    reply->deleteLater();
    EXPECT_EQ(QCryptographicHash::hash(F::dechiffrer(job->cle.view(), job->iv, objet),
                                       QCryptographicHash::Sha256),
              QCryptographicHash::hash(plain, QCryptographicHash::Sha256));
    E2eeKeyService::lock();
}

TEST(EnvoisDrive, ChangedSourceIsNeverEncryptedAgainUnderTheSameKey)
{
    E2eeKeyService::chargerEnMemoire(E2eeHelper::randomSecret(32));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("plan.bin"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(source(F::kMorceauClair + 1));
    }
    test::ServiceLocalProcess service;
    QNetworkAccessManager nam;
    HttpClientOptions options;
    options.baseUrl = service.baseUrl().toString();
    options.defaultHeaders.append(
        {"Authorization", "Bearer " + service.mintTokens().access.toUtf8()});
    auto client = HttpClient::create(options, &nam);
    auto job = std::make_shared<EnvoiChiffre>();
    job->chemin = path;
    job->nom = QStringLiteral("plan.bin");
    EXPECT_THROW(test::runTask(EnvoisDrive::envoyer(client, job,
                                                    [job](double p) {
                                                        if (p > 0) {
                                                            job->actif = false;
                                                        }
                                                    })),
                 CommandeAnnulee);
    ASSERT_FALSE(job->id.isEmpty());
    const int avant = morceauxEnvoyes(service, job->id);
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write("plus");
    }
    job->actif = true;
    EXPECT_THROW(test::runTask(EnvoisDrive::envoyer(client, job)), ErreurFichier);
    EXPECT_EQ(morceauxEnvoyes(service, job->id), avant);
    test::runTask(EnvoisDrive::annuler(client, job));
    EXPECT_EQ(service
                  .request("GET", QStringLiteral("/drive/envois/"), std::nullopt,
                           {{"Authorization", options.defaultHeaders.first().second}})
                  .json["envois"]
                  .size(),
              0u);
    E2eeKeyService::lock();
}

TEST(EnvoisDrive, OpenBodyKeysInOrder)
{
    EnvoiChiffre job;
    job.taille = 5;
    job.iv = F::nouvelIv();
    const Json body = EnvoisDrive::corpsOuverture(job, Json::object());
    std::vector<std::string> cles;
    for (auto it = body.begin(); it != body.end(); ++it) {
        cles.push_back(it.key());
    }
    EXPECT_EQ(cles, (std::vector<std::string>{
                        "destination", "mime_type", "taille", "taille_morceau", "file_size",
                        "taille_unite", "file_iv", "visibility", "encrypted_name", "name_nonce",
                        "owner_encrypted_key", "owner_key_nonce"}));
    EXPECT_EQ(body["taille"], 21);
    job.reservation = QStringLiteral("r1");
    job.folderId = 4;
    const Json avec = EnvoisDrive::corpsOuverture(job, Json::object());
    EXPECT_EQ(std::next(avec.begin(), 2).key(), "reservation");
    EXPECT_EQ(std::prev(avec.end()).key(), "folder_id");
}
