// Reading uploaded files back from the stand-in over real HTTP: whole, to a file a few units per
// request, and by ranges through the unit cache; missing keys and refused resumptions.

#include "core/drive/lecture_drive.h"

#include "core/api/brivo_api_error.h"
#include "core/crypto/e2ee_helper.h"
#include "core/crypto/e2ee_key_service.h"
#include "core/drive/envoi_drive.h"
#include "core/drive/format_morceaux.h"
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

QByteArray source(std::int64_t n)
{
    QByteArray b(n, Qt::Uninitialized);
    std::uint32_t x = 5;
    for (auto &c : b) {
        x = x * 1664525u + 1013904223u;
        c = char(x >> 24);
    }
    return b;
}

int lectures(test::ServiceLocalProcess &service)
{
    int n = 0;
    for (const Json &r : service.requestLog()) {
        n += qs(r.value("path", "")).endsWith(QStringLiteral("/blob/")) ? 1 : 0;
    }
    return n;
}

class LectureDriveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        E2eeKeyService::chargerEnMemoire(E2eeHelper::randomSecret(32));
        HttpClientOptions options;
        options.baseUrl = service.baseUrl().toString();
        options.defaultHeaders.append(
            {"Authorization", "Bearer " + service.mintTokens().access.toUtf8()});
        client = HttpClient::create(options, &nam);
    }
    void TearDown() override { E2eeKeyService::lock(); }

    DriveFile televerser(const QByteArray &plain)
    {
        const QString path = dir.filePath(QString::number(plain.size()));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(plain);
        f.close();
        auto job = std::make_shared<EnvoiChiffre>();
        job->chemin = path;
        job->nom = QStringLiteral("x");
        const Json r = test::runTask(EnvoisDrive::envoyer(client, job));
        return DriveFile::fromJson(Json{{"id", r["id"]},
                                        {"file_size", plain.size()},
                                        {"owner_encrypted_key", ss(job->cleScellee)},
                                        {"owner_key_nonce", ss(job->nonceCle)},
                                        {"file_iv", ss(E2eeHelper::toBase64(job->iv))},
                                        {"format_chiffre", 2},
                                        {"taille_unite", F::kUnite}});
    }

    QTemporaryDir dir;
    test::ServiceLocalProcess service;
    QNetworkAccessManager nam;
    std::shared_ptr<HttpClient> client;
};

}  // namespace

TEST_F(LectureDriveTest, WholeToFileAndByRange)
{
    const QByteArray plain = source(5 * F::kUnite + 10);
    const DriveFile file = televerser(plain);
    EXPECT_EQ(test::runTask(LectureDrive::enMemoire(client, file)), plain);

    std::vector<double> etapes;
    const QString copie = dir.filePath(QStringLiteral("copie"));
    test::runTask(LectureDrive::versFichier(client, file, copie,
                                            [&etapes](double p) { etapes.push_back(p); }));
    QFile f(copie);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), plain);
    EXPECT_EQ(etapes, (std::vector<double>{4.0 / 6.0, 1.0}));

    CacheUnites cache;
    const SecretBytes key = LectureDrive::cle(file);
    const struct {
        std::int64_t a;
        std::int64_t b;
        int requetes;
    } cas[] = {
        {0, 1, 1},
        {10, 20, 0},  // cached
        {F::kUnite - 3, 3 * F::kUnite + 5, 1},
        {5 * F::kUnite, 1LL << 40, 1},  // clamped to the size
        {plain.size(), plain.size() + 5, 0},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.a);
        const int avant = lectures(service);
        const QByteArray got =
            test::runTask(LectureDrive::plage(client, file, c.a, c.b, &cache, key));
        EXPECT_EQ(got, plain.mid(c.a, std::min<std::int64_t>(c.b, plain.size()) - c.a));
        EXPECT_EQ(lectures(service) - avant, c.requetes);
    }
}

TEST_F(LectureDriveTest, EmptyFileMissingKeyAndWrongKey)
{
    const DriveFile vide = televerser({});
    const QString copie = dir.filePath(QStringLiteral("vide"));
    test::runTask(LectureDrive::versFichier(client, vide, copie));
    EXPECT_EQ(QFile(copie).size(), 0);

    DriveFile sansCle = vide;
    sansCle.ownerEncryptedKey.reset();
    const int avant = lectures(service);
    try {
        test::runTask(
            LectureDrive::versFichier(client, sansCle, dir.filePath(QStringLiteral("non"))));
        ADD_FAILURE();
    } catch (const BrivoApiError &e) {
        EXPECT_EQ(e.code(), QStringLiteral("illisible"));
        EXPECT_EQ(e.message(), LectureDrive::kCleAbsente);
    }
    EXPECT_EQ(lectures(service), avant);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("non"))));

    // Another user's keys: the file key does not open.
    E2eeKeyService::chargerEnMemoire(E2eeHelper::randomSecret(32));
    try {
        (void)test::runTask(LectureDrive::enMemoire(client, vide));
        ADD_FAILURE();
    } catch (const BrivoApiError &e) {
        EXPECT_EQ(e.message(), LectureDrive::kIndechiffrable);
    }
}

TEST(CacheUnites, KeepsTheSixteenMostRecentlyUsed)
{
    CacheUnites cache;
    for (int i = 0; i < 16; ++i) {
        cache.ecrire(i, QByteArray(1, char(i)));
    }
    ASSERT_TRUE(cache.lire(0));  // now the most recent
    cache.ecrire(16, "x");
    EXPECT_EQ(cache.taille(), 16u);
    EXPECT_TRUE(cache.lire(0));
    EXPECT_FALSE(cache.lire(1));
    cache.ecrire(0, "y");
    EXPECT_EQ(*cache.lire(0), "y");
    EXPECT_EQ(cache.taille(), 16u);
}
