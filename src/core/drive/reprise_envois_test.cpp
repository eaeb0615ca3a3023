// Uploads interrupted, then taken up again by a fresh set of records (as after a restart): only
// the missing chunks are sent; a source changed meanwhile starts over under a new key and IV.

#include "core/drive/reprise_envois.h"

#include "core/api/brivo_api_error.h"
#include "core/crypto/e2ee_helper.h"
#include "core/crypto/e2ee_key_service.h"
#include "core/drive/drive_service.h"
#include "core/drive/format_morceaux.h"
#include "core/drive/lecture_drive.h"
#include "core/envois/morceaux.h"
#include "core/json/brivo_json.h"
#include "testing/brivo_test.h"
#include "testing/service_local_process.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QNetworkAccessManager>
#include <QTemporaryDir>

using namespace brivo;
using namespace brivo::drive;
using F = FormatMorceaux;

namespace {

QByteArray source(std::int64_t n, std::uint32_t x)
{
    QByteArray b(n, Qt::Uninitialized);
    for (auto &c : b) {
        x = x * 1664525u + 1013904223u;
        c = char(x >> 24);
    }
    return b;
}

class RepriseEnvoisTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        E2eeKeyService::chargerEnMemoire(E2eeHelper::randomSecret(32));
        HttpClientOptions options;
        options.baseUrl = service.baseUrl().toString();
        options.defaultHeaders.append(
            {"Authorization", "Bearer " + service.mintTokens().access.toUtf8()});
        client = HttpClient::create(options, &nam);
        EnvoisDrive::setReprise(std::make_shared<RepriseEnvois>(fichier(), options.baseUrl));
    }
    void TearDown() override
    {
        EnvoisDrive::setReprise(nullptr);
        E2eeKeyService::lock();
    }
    QString fichier() const { return dir.filePath(QStringLiteral("reprise.json")); }

    // Opens an upload of `plain` and stops it after its first chunk.
    QString interrompu(const QString &path, const QByteArray &plain)
    {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(plain);
        f.close();
        auto job = std::make_shared<EnvoiChiffre>();
        job->chemin = path;
        job->nom = QStringLiteral("gros.bin");
        EXPECT_THROW(test::runTask(EnvoisDrive::envoyer(client, job,
                                                        [job](double p) {
                                                            if (p > 0) {
                                                                job->actif = false;
                                                            }
                                                        })),
                     CommandeAnnulee);
        return job->id;
    }
    int morceaux(const QString &id)
    {
        int n = 0;
        for (const Json &r : service.requestLog()) {
            n +=
                r.value("method", "") == "PUT"
                        && qs(r.value("path", "")).startsWith(QStringLiteral("/drive/envois/") + id)
                    ? 1
                    : 0;
        }
        return n;
    }
    QByteArray contenu(std::int64_t id)
    {
        DriveService drive(client);
        for (const DriveFile &f : test::runTask(drive.lister()).files) {
            if (f.id == id) {
                return test::runTask(LectureDrive::enMemoire(client, f));
            }
        }
        return "absent";
    }

    QTemporaryDir dir;
    test::ServiceLocalProcess service;
    QNetworkAccessManager nam;
    std::shared_ptr<HttpClient> client;
};

}  // namespace

TEST_F(RepriseEnvoisTest, RestartSendsOnlyTheMissingChunks)
{
    const QByteArray plain = source(3 * F::kMorceauClair + 9, 1);
    const QString id = interrompu(dir.filePath(QStringLiteral("a.bin")), plain);
    ASSERT_EQ(RepriseEnvois(fichier(), service.baseUrl().toString()).lus().size(), 1u);
    const int avant = morceaux(id);

    // A restart: new records object on the same file.
    RepriseEnvois apres(fichier(), service.baseUrl().toString());
    const RepriseEnvois::Bilan bilan = test::runTask(apres.reprendreInterrompus(client));
    ASSERT_EQ(bilan.resultats.size(), 1u);
    EXPECT_TRUE(bilan.autres.empty());
    EXPECT_EQ(morceaux(id), 4) << "before: " << avant;
    EXPECT_EQ(apres.lus().size(), 0u);
    EXPECT_EQ(contenu(bilan.resultats[0].value("id", std::int64_t(0))), plain);
}

TEST_F(RepriseEnvoisTest, ChangedSourceStartsOverAndForeignUploadsAreSetAside)
{
    const QString path = dir.filePath(QStringLiteral("b.bin"));
    const QString id = interrompu(path, source(F::kMorceauClair + 5, 2));
    const int avant = morceaux(id);
    const QByteArray nouveau = source(F::kMorceauClair + 11, 3);
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(nouveau);
    }
    // An upload recorded for another server is left alone and set aside here.
    EnvoisDrive::setReprise(
        std::make_shared<RepriseEnvois>(fichier(), QStringLiteral("http://ailleurs")));
    const QString autre = interrompu(dir.filePath(QStringLiteral("c.bin")), source(10, 4));

    RepriseEnvois reprise(fichier(), service.baseUrl().toString());
    const RepriseEnvois::Bilan bilan = test::runTask(reprise.reprendreInterrompus(client));
    EXPECT_EQ(morceaux(id), avant) << "the old upload got chunks under its old key";
    ASSERT_EQ(bilan.resultats.size(), 1u);
    ASSERT_EQ(bilan.autres.size(), 1u);
    EXPECT_EQ(qs(bilan.autres[0].value("id", "")), autre);
    EXPECT_EQ(contenu(bilan.resultats[0].value("id", std::int64_t(0))), nouveau);
    const Json restants = reprise.lus();
    ASSERT_EQ(restants.size(), 1u);
    EXPECT_EQ(restants[0]["instance"], "http://ailleurs");
}

TEST(RepriseEnvois, MalformedRecordsReadAsEmpty)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("r.json"));
    for (const QByteArray &contenu :
         {QByteArray("pas du json"), QByteArray("{\"a\":1}"), QByteArray("[1]")}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(contenu);
        f.close();
        EXPECT_EQ(RepriseEnvois(path, QStringLiteral("x")).lus(), Json::array())
            << contenu.constData();
    }
}
