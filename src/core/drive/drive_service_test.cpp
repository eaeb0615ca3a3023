// The drive service against the stand-in over real HTTP: folders made with sealed names, files
// uploaded into them, listings opened and sorted by name with each name opened once.

#include "core/drive/drive_service.h"

#include "core/api/brivo_api_error.h"
#include "core/crypto/e2ee_helper.h"
#include "core/crypto/e2ee_key_service.h"
#include "core/drive/drive_noms.h"
#include "testing/brivo_test.h"
#include "testing/service_local_process.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QNetworkAccessManager>
#include <QTemporaryDir>

using namespace brivo;
using namespace brivo::drive;

TEST(DriveServiceStandIn, FoldersAndFilesListedWithOpenedSortedNames)
{
    E2eeKeyService::chargerEnMemoire(E2eeHelper::randomSecret(32));
    DriveCryptoOps::viderCache();
    test::ServiceLocalProcess service;
    QNetworkAccessManager nam;
    HttpClientOptions options;
    options.baseUrl = service.baseUrl().toString();
    options.defaultHeaders.append(
        {"Authorization", "Bearer " + service.mintTokens().access.toUtf8()});
    DriveService drive(HttpClient::create(options, &nam));

    for (const char *nom : {"zèbre", "abeille", "Abeille"}) {
        EXPECT_TRUE(test::runTask(drive.creerDossier(QString::fromUtf8(nom))));
    }
    const auto parent = test::runTask(drive.creerDossier(QStringLiteral("Photos")));
    ASSERT_TRUE(parent);
    EXPECT_TRUE(test::runTask(drive.creerDossier(QStringLiteral("2026"), parent)));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.txt"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("bonjour");
    }
    const auto id = test::runTask(drive.televerserFichier(path, QStringLiteral("Été.txt"), parent));
    ASSERT_TRUE(id);
    EXPECT_TRUE(test::runTask(drive.televerserFichier(path, QStringLiteral("Zoé.txt"))));
    EXPECT_TRUE(test::runTask(drive.televerserFichier(path, QStringLiteral("Ahmed.txt"))));

    const std::int64_t avant = DriveCryptoOps::ouverturesFaites();
    DriveListing racine = test::runTask(drive.lister());
    DriveService::trierParNom(racine);
    DriveService::trierParNom(racine);
    std::vector<QString> noms;
    for (const DriveFolder &d : racine.folders) {
        noms.push_back(DriveCryptoOps::nomDossier(d).value_or(QString()));
    }
    for (const DriveFile &f : racine.files) {
        noms.push_back(DriveCryptoOps::nomFichier(f).value_or(QString()));
    }
    EXPECT_EQ(noms, (std::vector<QString>{QStringLiteral("Abeille"), QStringLiteral("Photos"),
                                          QStringLiteral("abeille"), QStringLiteral("zèbre"),
                                          QStringLiteral("Ahmed.txt"), QStringLiteral("Zoé.txt")}));
    EXPECT_EQ(DriveCryptoOps::ouverturesFaites() - avant, 6);

    const DriveListing photos = test::runTask(drive.lister(parent));
    ASSERT_EQ(photos.folders.size(), 1u);
    ASSERT_EQ(photos.files.size(), 1u);
    EXPECT_EQ(photos.files[0].id, *id);
    EXPECT_EQ(photos.files[0].size, 7);
    EXPECT_EQ(DriveCryptoOps::nomFichier(photos.files[0]), QStringLiteral("Été.txt"));
    EXPECT_EQ(test::runTask(drive.dechiffrer(photos.files[0])), QByteArray("bonjour"));

    E2eeKeyService::lock();
    try {
        (void)test::runTask(drive.creerDossier(QStringLiteral("x")));
        ADD_FAILURE();
    } catch (const BrivoApiError &e) {
        EXPECT_EQ(e.message(),
                  QStringLiteral("E2EE non déverrouillé — appelez unlockKeys() d'abord"));
    }
}
