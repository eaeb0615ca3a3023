// Damaged sealed names and envelopes, sealed by a peer (tweetnacl) or cut and flipped here:
// each opens to nothing or a clear error, never to a shorter text.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>

#include "core/crypto/e2ee_key_service.h"
#include "testing/brivo_test.h"

using namespace brivo;
using brivo::test::runTask;

namespace {

Json sealByPeer(const Json &input)
{
    const QByteArray out =
        test::runNodePeer(QStringLiteral(BRIVO_CRYPTO_SCRIPTS "/e2ee_damaged_peer.js"),
                          toBytes(input), QStringLiteral(BRIVO_PEERS_DIR));
    return parseJson(out).value_or(Json());
}

QString b64(QByteArrayView bytes) { return E2eeHelper::toBase64(bytes); }
QByteArray raw(const Json &v) { return E2eeHelper::fromBase64(qs(v.get<std::string>())); }

class E2eeDamagedTest : public ::testing::Test {
protected:
    SecretBytes mine = E2eeHelper::randomSecret(32);
    SecretBytes peer = E2eeHelper::randomSecret(32);
    QByteArray peerPub = E2eeHelper::x25519PublicKey(peer.view());

    void SetUp() override
    {
        ASSERT_TRUE(QDir(QStringLiteral(BRIVO_PEERS_DIR "/tweetnacl")).exists());
        E2eeKeyService::chargerEnMemoire(mine);
    }
    void TearDown() override { E2eeKeyService::lock(); }

    // Plain bytes sealed by the peer under the dmk and in a box from the peer to us.
    Json seal(const QList<QByteArray> &plains)
    {
        Json hex = Json::array();
        for (const QByteArray &p : plains)
            hex.push_back(p.toHex().toStdString());
        return sealByPeer({{"key", ss(b64(E2eeKeyService::dmk()->view()))},
                           {"senderPriv", ss(b64(peer.view()))},
                           {"recipientPub", ss(b64(E2eeKeyService::publicKey()))},
                           {"plains", hex}});
    }
};

TEST_F(E2eeDamagedTest, CutOrMalformedUtf8NeverOpensAsAShorterName)
{
    const QByteArray fileKey = E2eeHelper::randomBytes(32);
    const QList<QByteArray> malformed = {
        QByteArray::fromHex("41c3"), QByteArray::fromHex("41e282"), QByteArray::fromHex("41f09f98"),
        QByteArray::fromHex("e282"), QByteArray::fromHex("4180"),   QByteArray::fromHex("eda080")};
    QList<QByteArray> plains = malformed;
    plains << QStringLiteral("Été.pdf").toUtf8() << fileKey;
    const Json sealed = seal(plains);
    ASSERT_EQ(sealed["secretbox"].size(), std::size_t(plains.size()));
    const Json &boxedKey = sealed["box"][plains.size() - 1];

    for (int i = 0; i < plains.size() - 1; ++i) {
        const bool valid = i == malformed.size();
        SCOPED_TRACE(plains[i].toHex().toStdString());
        const QString cipher = qs(sealed["secretbox"][i]["cipher"]);
        const QString nonce = qs(sealed["secretbox"][i]["nonce"]);
        const QString boxCipher = qs(sealed["box"][i]["cipher"]);
        const QString boxNonce = qs(sealed["box"][i]["nonce"]);
        const std::optional<QString> want =
            valid ? std::optional<QString>(QStringLiteral("Été.pdf")) : std::nullopt;
        EXPECT_EQ(E2eeKeyService::decryptNameDmk(cipher, nonce), want);
        EXPECT_EQ(E2eeKeyService::decryptName(cipher, nonce), want);
        EXPECT_EQ(E2eeKeyService::decryptName(nonce + QLatin1Char('|') + cipher, std::nullopt),
                  want);
        EXPECT_EQ(E2eeKeyService::decryptBoxName(boxCipher, boxNonce, b64(peerPub)), want);

        // A received share keeps its key but not a name that does not decode, and adoption
        // never seals a shortened name for good.
        const Json share = {{"file", {{"id", 7}}},
                            {"share_id", 70 + i},
                            {"owner_public_key", ss(b64(peerPub))},
                            {"share_encrypted_key", boxedKey["cipher"]},
                            {"share_key_nonce", boxedKey["nonce"]},
                            {"share_encrypted_name", ss(boxCipher)},
                            {"share_name_nonce", ss(boxNonce)}};
        const std::optional<PartageOuvert> opened = E2eeKeyService::openReceivedShare(share);
        ASSERT_TRUE(opened);
        EXPECT_TRUE(opened->fileKey.equals(fileKey));
        EXPECT_EQ(opened->name, want);
        const LotAdoption lot = E2eeKeyService::adoptionsAvec(Json::array({share}), mine,
                                                              *E2eeKeyService::dmk(), std::nullopt);
        ASSERT_EQ(lot.adoptions.size(), 1u);
        EXPECT_EQ(lot.adoptions[0].contains("recipient_encrypted_name"), valid);
    }
}

TEST_F(E2eeDamagedTest, CutFlippedOrForeignSealsOpenToNothing)
{
    const Json sealed = seal({QStringLiteral("Rapport annuel 2026.pdf").toUtf8()});
    const QByteArray cipher = raw(sealed["secretbox"][0]["cipher"]);
    const QByteArray nonce = raw(sealed["secretbox"][0]["nonce"]);
    const QByteArray boxCipher = raw(sealed["box"][0]["cipher"]);
    const QByteArray boxNonce = raw(sealed["box"][0]["nonce"]);
    const auto flip = [](QByteArray b, qsizetype i) {
        b[i] = char(b[i] ^ 0x20);
        return b;
    };
    struct Damage {
        const char *name;
        std::function<QByteArray(QByteArray)> cipher;  // empty: unchanged
        std::function<QByteArray(QByteArray)> nonce;
        bool foreignKey = false;
    };
    const auto apply = [](const std::function<QByteArray(QByteArray)> &damage,
                          const QByteArray &b) { return damage ? damage(b) : b; };
    const Damage rows[] = {
        {"last byte cut", [](QByteArray c) { return c.chopped(1); }},
        {"cut to the tag", [](QByteArray c) { return c.left(16); }},
        {"cut inside the tag", [](QByteArray c) { return c.left(15); }},
        {"tag flipped", [&](QByteArray c) { return flip(c, 3); }},
        {"text flipped", [&](QByteArray c) { return flip(c, c.size() - 1); }},
        {"nonce flipped", {}, [&](QByteArray n) { return flip(n, 0); }},
        {"nonce cut", {}, [](QByteArray n) { return n.chopped(1); }},
        {"another key", {}, {}, true},
    };
    const SecretBytes otherKey = E2eeHelper::randomSecret(32);
    const SecretBytes otherPriv = E2eeHelper::randomSecret(32);
    for (const Damage &row : rows) {
        SCOPED_TRACE(row.name);
        const QByteArrayView key = row.foreignKey ? otherKey.view() : E2eeKeyService::dmk()->view();
        EXPECT_EQ(E2eeHelper::decryptNameWithKey(b64(apply(row.cipher, cipher)),
                                                 b64(apply(row.nonce, nonce)), key),
                  std::nullopt);
        EXPECT_FALSE(E2eeHelper::boxDecrypt(apply(row.cipher, boxCipher),
                                            apply(row.nonce, boxNonce), peerPub,
                                            row.foreignKey ? otherPriv.view() : mine.view()));
    }
    EXPECT_EQ(
        E2eeHelper::decryptNameWithKey(b64(cipher), b64(nonce), E2eeKeyService::dmk()->view()),
        QStringLiteral("Rapport annuel 2026.pdf"));
}

TEST_F(E2eeDamagedTest, DamagedPasswordEnvelopesAnswerWrongPassword)
{
    const ClesPreparees keys =
        runTask(E2eeKeyService::preparerCles(QStringLiteral("mot-de-passe-7")));
    const QByteArray envelope = raw(keys.envelopes["encrypted_private_key"]);
    struct Row {
        const char *name;
        QByteArray envelope;
        const char *password = "mot-de-passe-7";
    };
    QByteArray flippedNonce = envelope;
    flippedNonce[0] = char(flippedNonce[0] ^ 1);
    QByteArray flippedTag = envelope;
    flippedTag[flippedTag.size() - 1] = char(flippedTag[flippedTag.size() - 1] ^ 1);
    const Row rows[] = {
        {"shorter than a nonce and a tag", envelope.left(27)},
        {"empty", QByteArray()},
        {"one byte cut", envelope.chopped(1)},
        {"nonce flipped", flippedNonce},
        {"tag flipped", flippedTag},
        {"wrong password", envelope, "mot-de-passe-8"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Json record = keys.envelopes;
        record["encrypted_private_key"] = ss(b64(row.envelope));
        if (row.envelope.isEmpty()) {
            // An empty envelope is an incomplete record: a clear error, not a wrong password.
            EXPECT_THROW(runTask(E2eeKeyService::ouvrirAvecMotDePasse(record, row.password)),
                         E2eeStateError);
            continue;
        }
        EXPECT_FALSE(runTask(E2eeKeyService::ouvrirAvecMotDePasse(record, row.password)));
    }
    const std::optional<SecretBytes> opened = runTask(
        E2eeKeyService::ouvrirAvecMotDePasse(keys.envelopes, QStringLiteral("mot-de-passe-7")));
    ASSERT_TRUE(opened);
    EXPECT_TRUE(opened->equals(keys.privateKey.view()));
}

}  // namespace
