// Names of drive items: opened under the right keys, cached, null while locked; envelopes.

#include "core/drive/drive_noms.h"

#include "core/crypto/e2ee_helper.h"
#include "core/crypto/e2ee_key_service.h"

#include "testing/brivo_test.h"

#include <gtest/gtest.h>

using namespace brivo;
using namespace brivo::drive;

namespace {

struct Cles {
    SecretBytes priv = E2eeHelper::randomSecret(32);
    QByteArray pub = E2eeHelper::x25519PublicKey(priv.view());
};

DriveFile fichier(const Json &nom, const char *ownerKey = nullptr)
{
    Json j{{"id", 1}, {"encrypted_name", nom["encrypted_name"]}, {"name_nonce", nom["name_nonce"]}};
    if (ownerKey) {
        j["owner_public_key"] = ownerKey;
    }
    return DriveFile::fromJson(j);
}

}  // namespace

TEST(DriveNoms, OpenedOnceUnderTheRightKeysAndNullWhileLocked)
{
    const SecretBytes priv = E2eeHelper::randomSecret(32);
    E2eeKeyService::chargerEnMemoire(priv);
    DriveCryptoOps::viderCache();
    const Json sealed = DriveCryptoOps::nomSousDmk(QStringLiteral("Été « 2026 ».pdf"));
    const DriveFile f = fichier(sealed);
    const std::int64_t avant = DriveCryptoOps::ouverturesFaites();
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(DriveCryptoOps::nomFichier(f), QStringLiteral("Été « 2026 ».pdf"));
    }
    EXPECT_EQ(DriveCryptoOps::ouverturesFaites() - avant, 1);

    // A box-sealed name from a colleague; a box name without nonce goes the master key way.
    const Cles autre;
    const Sealed bx =
        E2eeHelper::boxEncrypt("Devis.xlsx", E2eeKeyService::publicKey(), autre.priv.view());
    const QString autrePub = E2eeHelper::toBase64(autre.pub);
    DriveFile recu = fichier({{"encrypted_name", ss(E2eeHelper::toBase64(bx.cipher))},
                              {"name_nonce", ss(E2eeHelper::toBase64(bx.nonce))}},
                             autrePub.toLatin1().constData());
    EXPECT_EQ(DriveCryptoOps::nomFichier(recu), QStringLiteral("Devis.xlsx"));
    recu.nameNonce.reset();
    EXPECT_EQ(DriveCryptoOps::nomFichier(recu), std::nullopt);

    // Project folders show their project's name, even locked.
    const DriveFolder projet = DriveFolder::fromJson(
        Json{{"id", 3}, {"encrypted_name", "x"}, {"projet", {{"id", 9}, {"name", "Atlas"}}}});
    E2eeKeyService::lock();
    EXPECT_EQ(DriveCryptoOps::nomFichier(f), std::nullopt);
    EXPECT_EQ(DriveCryptoOps::nomDossier(projet), QStringLiteral("Atlas"));
    EXPECT_ANY_THROW((void)DriveCryptoOps::nomSousDmk(QStringLiteral("x")));

    // Other keys: the cache of the previous ones is not used.
    E2eeKeyService::chargerEnMemoire(E2eeHelper::randomSecret(32));
    EXPECT_EQ(DriveCryptoOps::nomFichier(f), std::nullopt);
    E2eeKeyService::lock();
}

TEST(DriveNoms, EnvelopesOpenForTheRecipient)
{
    E2eeKeyService::chargerEnMemoire(E2eeHelper::randomSecret(32));
    const NouvelleCleFichier cle = E2eeKeyService::nouvelleCleFichier(QStringLiteral("Plan.pdf"));
    const Cles dest;
    const QString destPub = E2eeHelper::toBase64(dest.pub);
    const std::optional<Json> env =
        DriveCryptoOps::enveloppeFichier(destPub, cle.encryptedKey, 42, cle.fileKeyNonce, {});
    ASSERT_TRUE(env);
    EXPECT_EQ((*env)["file_id"], 42);
    const QString ownerPub = E2eeHelper::toBase64(E2eeKeyService::publicKey());
    // The recipient opens the name ("Fichier" for an empty one) with their own keys.
    const QString cipher = qs((*env)["encrypted_name"]);
    const QString nonce = qs((*env)["name_nonce"]);
    E2eeKeyService::chargerEnMemoire(dest.priv);
    EXPECT_EQ(E2eeKeyService::decryptBoxName(cipher, nonce, ownerPub), QStringLiteral("Fichier"));
    E2eeKeyService::lock();

    EXPECT_EQ(DriveCryptoOps::enveloppeFichier(destPub, QStringLiteral("pas-une-cle"), 1,
                                               QStringLiteral("n"), QStringLiteral("a")),
              std::nullopt);
    EXPECT_THROW(
        (void)DriveCryptoOps::enveloppeDepuisServeur(Json{{"owner_encrypted_key", "k"}}, destPub),
        DriveFormatError);
}

TEST(DriveEndpoints, PathsTakeIdsInDecimal)
{
    EXPECT_EQ(DriveEndpoints::fileBlob(12), QStringLiteral("/drive/files/12/blob/"));
    EXPECT_EQ(DriveEndpoints::envoiMorceau(QStringLiteral("ab"), 3),
              QStringLiteral("/drive/envois/ab/morceaux/3/"));
    EXPECT_EQ(DriveEndpoints::folderProjetUnshare(5),
              QStringLiteral("/drive/folders/projet-shares/5/"));
}
