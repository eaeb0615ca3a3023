// Values sealed here open with tweetnacl, libsodium-wrappers and Node's WebCrypto, and
// values they seal open here (e2ee_peer.js).

#include "core/crypto/e2ee_key_service.h"
#include "core/crypto/recovery_phrase.h"

#include "testing/brivo_test.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

using namespace brivo;
using brivo::test::runTask;

namespace {

Json runPeer(const Json &input)
{
    const QByteArray out = test::runNodePeer(QStringLiteral(BRIVO_CRYPTO_SCRIPTS "/e2ee_peer.js"),
                                             toBytes(input), QStringLiteral(BRIVO_PEERS_DIR));
    return parseJson(out).value_or(Json());
}

}  // namespace

TEST(E2eeInterop, NodePeersOpenOursAndWeOpenTheirs)
{
    ASSERT_TRUE(QDir(QStringLiteral(BRIVO_PEERS_DIR "/tweetnacl")).exists());
    // Our side: a key record, a secret box, a box, a one-time link, a format 1 share.
    const ClesPreparees keys = runTask(E2eeKeyService::preparerCles(QStringLiteral("clé-de-test")));
    const SecretBytes recipientPriv = E2eeHelper::randomSecret(32);
    const QByteArray recipientPub = E2eeHelper::x25519PublicKey(recipientPriv.view());
    E2eeKeyService::chargerEnMemoire(keys.privateKey);
    const QString ownerPub = E2eeHelper::toBase64(E2eeKeyService::publicKey());
    const NouvelleCleFichier f =
        E2eeKeyService::nouvelleCleFichier(QStringLiteral("Note «été».md"));
    const auto otl =
        E2eeKeyService::createOtlBundle(f.encryptedKey, f.fileKeyNonce, "Note «été».md");
    const auto boxedKey = E2eeKeyService::reEncryptFileKeyForUser(
        f.encryptedKey, f.fileKeyNonce, E2eeHelper::toBase64(recipientPub));
    const auto boxedName =
        E2eeKeyService::encryptNameForUser("Note «été».md", E2eeHelper::toBase64(recipientPub));
    ASSERT_TRUE(otl && boxedKey && boxedName);
    const QByteArray sbKey = E2eeHelper::randomBytes(32);
    const Sealed sb = E2eeHelper::secretboxEncrypt("secret box", sbKey);
    const Sealed bx = E2eeHelper::boxEncrypt("box", recipientPub, keys.privateKey.view());
    // The link key travels in a fragment as base64url without padding.
    QString linkKeyUrl = qs((*otl)["link_key"]);
    linkKeyUrl.replace('+', '-').replace('/', '_').remove('=');

    const Json input = {
        {"secretbox",
         {{"key", ss(E2eeHelper::toBase64(sbKey))},
          {"cipher", ss(E2eeHelper::toBase64(sb.cipher))},
          {"nonce", ss(E2eeHelper::toBase64(sb.nonce))}}},
        {"box",
         {{"cipher", ss(E2eeHelper::toBase64(bx.cipher))},
          {"nonce", ss(E2eeHelper::toBase64(bx.nonce))},
          {"senderPub", ss(ownerPub)},
          {"recipientPriv", ss(E2eeHelper::toBase64(recipientPriv.view()))}}},
        {"record", keys.envelopes},
        {"password", "clé-de-test"},
        {"phrase", ss(phraseDeSequence(keys.recoverySequence))},
        {"otl",
         {{"encrypted_key", (*otl)["encrypted_key"]},
          {"key_nonce", (*otl)["key_nonce"]},
          {"encrypted_name", (*otl)["encrypted_name"]},
          {"name_nonce", (*otl)["name_nonce"]},
          {"link_key_url", ss(linkKeyUrl)}}},
        {"share",
         {{"owner_public_key", ss(ownerPub)},
          {"share_encrypted_key", (*boxedKey)["encrypted_key"]},
          {"share_key_nonce", (*boxedKey)["key_nonce"]},
          {"share_encrypted_name", (*boxedName)["encrypted_name"]},
          {"share_name_nonce", (*boxedName)["name_nonce"]}}},
        {"recipientPriv", ss(E2eeHelper::toBase64(recipientPriv.view()))},
        {"recipientPub", ss(E2eeHelper::toBase64(recipientPub))},
    };
    const Json out = runPeer(input);
    ASSERT_TRUE(out.is_object());

    const QString privB64 = E2eeHelper::toBase64(keys.privateKey.view());
    EXPECT_EQ(qs(out["secretbox"]), E2eeHelper::toBase64(QByteArray("secret box")));
    EXPECT_EQ(qs(out["boxTweetnacl"]), E2eeHelper::toBase64(QByteArray("box")));
    EXPECT_EQ(qs(out["boxSodium"]), E2eeHelper::toBase64(QByteArray("box")));
    EXPECT_EQ(qs(out["byPassword"]), privB64);
    EXPECT_EQ(qs(out["byPhrase"]), privB64);
    EXPECT_EQ(out["publicKeyMatches"], true);
    EXPECT_EQ(out["wrongPasswordOpens"], false);
    EXPECT_EQ(
        qs(out["signingPub"]),
        E2eeHelper::toBase64(E2eeHelper::signingPublicKeyFromDmk(E2eeKeyService::dmk()->view())));
    EXPECT_EQ(qs(out["otlKey"]), E2eeHelper::toBase64(f.fileKey.view()));
    EXPECT_EQ(qs(out["otlName"]), "Note «été».md");
    EXPECT_EQ(qs(out["shareKey"]), E2eeHelper::toBase64(f.fileKey.view()));
    EXPECT_EQ(qs(out["shareName"]), "Note «été».md");

    // Their side.
    const Json &made = out["made"];
    auto plain =
        E2eeHelper::secretboxDecrypt(E2eeHelper::fromBase64(qs(made["secretbox"]["cipher"])),
                                     E2eeHelper::fromBase64(qs(made["secretbox"]["nonce"])),
                                     E2eeHelper::fromBase64(qs(made["secretbox"]["key"])));
    ASSERT_TRUE(plain);
    EXPECT_EQ(E2eeHelper::decodeUtf8(plain->view()), "Réunion «budget»");
    auto byPassword =
        runTask(E2eeKeyService::ouvrirAvecMotDePasse(made["record"], qs(made["password"])));
    ASSERT_TRUE(byPassword);
    EXPECT_EQ(E2eeHelper::toBase64(byPassword->view()), qs(made["privateKey"]));
    auto byPhrase = runTask(E2eeKeyService::ouvrirAvecSequence(made["record"], "🌀 ☕\uFE0F 🍞"));
    ASSERT_TRUE(byPhrase);
    EXPECT_TRUE(byPhrase->equals(byPassword->view()));
    EXPECT_EQ(E2eeHelper::toBase64(E2eeHelper::signingPublicKeyFromDmk(
                  E2eeHelper::fromBase64(qs(made["ownerDmk"])))),
              qs(made["ownerSigningPub"]));

    // The peer's signed share opens for the recipient, and is refused once tampered.
    E2eeKeyService::chargerEnMemoire(recipientPriv);
    auto opened = E2eeKeyService::openReceivedShare(made["share"]);
    ASSERT_TRUE(opened);
    EXPECT_EQ(E2eeHelper::toBase64(opened->fileKey.view()), qs(made["shareFileKey"]));
    EXPECT_EQ(opened->name, "Plan étage.pdf");
    Json tampered = made["share"];
    tampered["recipient_id"] = 13;
    EXPECT_FALSE(E2eeKeyService::openReceivedShare(tampered));
    E2eeKeyService::lock();
}
