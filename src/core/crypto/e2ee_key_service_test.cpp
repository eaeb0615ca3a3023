#include "core/crypto/e2ee_key_service.h"
#include "core/crypto/recovery_phrase.h"

#include "testing/brivo_test.h"

#include <gtest/gtest.h>

#include <QSet>

using namespace brivo;
using brivo::test::runTask;

namespace {

// One user's key pair, loaded into the service on demand.
struct User {
    SecretBytes priv = E2eeHelper::randomSecret(32);
    QString pubB64 = E2eeHelper::toBase64(E2eeHelper::x25519PublicKey(priv.view()));
    void load() const { E2eeKeyService::chargerEnMemoire(priv); }
};

class E2eeKeyServiceTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        E2eeKeyService::lock();
        E2eeKeyService::setCurrentDriveUserId(std::nullopt);
    }
};

QString flipB64(const QString &b64, int byteIndex)
{
    QByteArray raw = E2eeHelper::fromBase64(b64);
    raw[byteIndex] = char(raw[byteIndex] ^ 0x01);
    return E2eeHelper::toBase64(raw);
}

// A format 2 share from `owner` (signing key from its dmk) to the loaded user.
Json signedShare(const User &owner, const QString &recipientPubB64, const QByteArray &fileKey,
                 const QString &name, std::optional<int> recipientId)
{
    const QByteArray eph = E2eeHelper::randomBytes(32);
    const QByteArray recipientPub = E2eeHelper::fromBase64(recipientPubB64);
    const Sealed k = E2eeHelper::boxEncrypt(fileKey, recipientPub, eph);
    const Sealed n = E2eeHelper::boxEncrypt(name.toUtf8(), recipientPub, eph);
    Json share = {
        {"file", {{"id", 99}}},
        {"share_id", 5},
        {"share_format", 2},
        {"share_ephemeral_public_key", ss(E2eeHelper::toBase64(E2eeHelper::x25519PublicKey(eph)))},
        {"share_encrypted_key", ss(E2eeHelper::toBase64(k.cipher))},
        {"share_key_nonce", ss(E2eeHelper::toBase64(k.nonce))},
        {"share_encrypted_name", ss(E2eeHelper::toBase64(n.cipher))},
        {"share_name_nonce", ss(E2eeHelper::toBase64(n.nonce))}};
    if (recipientId)
        share["recipient_id"] = *recipientId;
    const SecretBytes seed =
        E2eeHelper::signingSeedFromDmk(E2eeKeyService::dmkDe(owner.priv).view());
    unsigned char pk[32], sk[64], sig[64];
    crypto_sign_seed_keypair(pk, sk, seed.data());
    ShareV2Fields f{"99",
                    recipientId ? QString::number(*recipientId) : QStringLiteral("31"),
                    qs(share["share_ephemeral_public_key"]),
                    qs(share["share_encrypted_key"]),
                    qs(share["share_key_nonce"]),
                    qs(share["share_encrypted_name"]),
                    qs(share["share_name_nonce"])};
    const QByteArray msg = E2eeHelper::messageV2(f);
    crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char *>(msg.data()),
                         msg.size(), sk);
    sodium_memzero(sk, sizeof sk);
    share["share_signature"] =
        ss(E2eeHelper::toBase64(QByteArray(reinterpret_cast<char *>(sig), 64)));
    share["owner_signing_public_key"] =
        ss(E2eeHelper::toBase64(QByteArray(reinterpret_cast<char *>(pk), 32)));
    return share;
}

}  // namespace

TEST(RecoveryPhrase, TableAndDrawing)
{
    const QStringList &table = reserveEmojis();
    ASSERT_EQ(table.size(), 783);
    EXPECT_EQ(QSet<QString>(table.begin(), table.end()).size(), 712);
    EXPECT_EQ(table.filter(QChar(0xFE0F)).size(), 31);
    EXPECT_TRUE(table.filter(QChar(0x200D)).isEmpty());
    const QStringList seq = tirerSequence();
    ASSERT_EQ(seq.size(), 20);
    for (const QString &e : seq)
        EXPECT_TRUE(table.contains(e));
    EXPECT_NE(tirerSequence(), seq);
}

TEST(RecoveryPhrase, NormalisedInput)
{
    const QString phrase = QStringLiteral("🌀☕\uFE0F🍞");
    struct Row {
        QString typed;
        QString expected;
    };
    const Row rows[] = {
        {QStringLiteral("🌀 ☕\uFE0F 🍞\n"), phrase},
        {QStringLiteral("🌀\u200B☕\uFE0F\uFEFF🍞"), phrase},
        {QStringLiteral("\u00A0🌀\u3000☕\uFE0F\u2028🍞\t\r\n"), phrase},
        {QStringLiteral("🌀\u200C\u2060☕\uFE0F🍞"), phrase},
        {QStringLiteral("🌀\u200D☕\uFE0F🍞"), QStringLiteral("🌀\u200D☕\uFE0F🍞")},
        {QStringLiteral(" \n\u200B "), QString()},
    };
    for (const Row &r : rows)
        EXPECT_EQ(normaliserSaisie(r.typed), r.expected) << r.typed.toStdString();
    EXPECT_EQ(sequenceLisible({"🌀", "☕\uFE0F"}), QStringLiteral("🌀 ☕\uFE0F"));
}

TEST_F(E2eeKeyServiceTest, RecordOpensWithPasswordAndPhraseOnly)
{
    const ClesPreparees keys =
        runTask(E2eeKeyService::preparerCles(QStringLiteral("chiffrement-42")));
    const Json &rec = keys.envelopes;
    EXPECT_EQ(E2eeHelper::fromBase64(qs(rec["public_key"])),
              E2eeHelper::x25519PublicKey(keys.privateKey.view()));
    EXPECT_NE(rec["salt"], rec["recovery_salt"]);
    ASSERT_EQ(keys.recoverySequence.size(), 20);

    auto byPassword = runTask(E2eeKeyService::ouvrirAvecMotDePasse(rec, "chiffrement-42"));
    ASSERT_TRUE(byPassword);
    EXPECT_TRUE(byPassword->equals(keys.privateKey.view()));

    // The readable form pasted back, with invisible separators, opens the recovery envelope.
    QString pasted = sequenceLisible(keys.recoverySequence) + QStringLiteral("\n");
    pasted.insert(2, QChar(0x200B));
    auto byPhrase = runTask(E2eeKeyService::ouvrirAvecSequence(rec, pasted));
    ASSERT_TRUE(byPhrase);
    EXPECT_TRUE(byPhrase->equals(keys.privateKey.view()));

    EXPECT_FALSE(runTask(E2eeKeyService::ouvrirAvecMotDePasse(rec, "motdepasse-de-connexion")));
    QStringList swapped = keys.recoverySequence;
    if (swapped[0] == swapped[1])
        swapped[1] = swapped[1] == "🌀" ? "🌁" : "🌀";
    else
        swapped.swapItemsAt(0, 1);
    EXPECT_FALSE(runTask(E2eeKeyService::ouvrirAvecSequence(rec, phraseDeSequence(swapped))));
    EXPECT_FALSE(runTask(E2eeKeyService::ouvrirAvecSequence(rec, " \u200B ")));

    // Tampered envelope: the tag check refuses it like a wrong password.
    Json tampered = rec;
    tampered["encrypted_private_key"] = ss(flipB64(qs(rec["encrypted_private_key"]), 30));
    EXPECT_FALSE(runTask(E2eeKeyService::ouvrirAvecMotDePasse(tampered, "chiffrement-42")));

    // A second preparation shares nothing with the first.
    const ClesPreparees other =
        runTask(E2eeKeyService::preparerCles(QStringLiteral("chiffrement-42")));
    for (const char *k : {"public_key", "salt", "encrypted_private_key", "recovery_salt"})
        EXPECT_NE(other.envelopes[k], rec[k]) << k;
}

TEST_F(E2eeKeyServiceTest, UnreadableRecordsGiveClearErrors)
{
    const Json good = {{"encrypted_private_key", ss(E2eeHelper::toBase64(QByteArray(60, 'x')))},
                       {"salt", "c2FsdA=="}};
    struct Row {
        const char *what;
        Json record;
        const char *message;
    };
    const Row rows[] = {
        {"missing envelope", {{"salt", "c2FsdA=="}}, "Enregistrement de clés incomplet"},
        {"number salt",
         {{"encrypted_private_key", "eA=="}, {"salt", 4}},
         "Enregistrement de clés incomplet"},
        {"not base64",
         {{"encrypted_private_key", "@@@@"}, {"salt", "c2FsdA=="}},
         "Enregistrement de clés illisible (base64 invalide)"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        try {
            runTask(E2eeKeyService::ouvrirAvecMotDePasse(r.record, "x"));
            ADD_FAILURE() << "no error";
        } catch (const E2eeStateError &e) {
            EXPECT_STREQ(e.what(), r.message);
        }
    }
    try {
        runTask(E2eeKeyService::ouvrirAvecSequence(Json{{"recovery_salt", ""}}, "🌀"));
        ADD_FAILURE() << "no error";
    } catch (const E2eeStateError &e) {
        EXPECT_STREQ(e.what(), "sans_sequence");
    }
    EXPECT_FALSE(runTask(E2eeKeyService::ouvrirAvecMotDePasse(good, "x")));
}

TEST_F(E2eeKeyServiceTest, LockedServiceRefusesToSealAndOpensNothing)
{
    const User me;
    me.load();
    EXPECT_TRUE(E2eeKeyService::unlockedNotifier().value());
    const NouvelleCleFichier f = E2eeKeyService::nouvelleCleFichier(QStringLiteral("a.txt"));
    E2eeKeyService::cacheGroupKey(3, 1, E2eeKeyService::generateGroupKey());
    E2eeKeyService::lock();
    EXPECT_FALSE(E2eeKeyService::unlockedNotifier().value());
    EXPECT_FALSE(E2eeKeyService::groupKey(3, 1));
    try {
        E2eeKeyService::nouvelleCleFichier(QStringLiteral("b.txt"));
        ADD_FAILURE();
    } catch (const E2eeError &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), e2ee_texts::kNonDeverrouille);
    }
    EXPECT_THROW(E2eeKeyService::encryptNameDmk("x"), E2eeError);
    EXPECT_FALSE(E2eeKeyService::ouvrirCleFichier(f.encryptedKey, f.fileKeyNonce));
    EXPECT_FALSE(E2eeKeyService::decryptName(f.encryptedName, f.nameNonce));
    EXPECT_FALSE(E2eeKeyService::createOtlBundle(f.encryptedKey, f.fileKeyNonce, "a.txt"));
    EXPECT_TRUE(runTask(E2eeKeyService::preparerAdoptions(Json::array({Json::object()})))
                    .adoptions.empty());
    // A record made for another key is stale for the held one, and always while locked.
    EXPECT_TRUE(E2eeKeyService::clePerimeeSelon(Json{{"public_key", ss(me.pubB64)}}));
    me.load();
    EXPECT_FALSE(E2eeKeyService::clePerimeeSelon(Json{{"public_key", ss(me.pubB64)}}));
    EXPECT_TRUE(E2eeKeyService::clePerimeeSelon(Json{{"public_key", ""}}));
    EXPECT_TRUE(E2eeKeyService::clePerimeeSelon(Json{{"public_key", ss(User().pubB64)}}));
}

TEST_F(E2eeKeyServiceTest, OwnFileKeysAndNames)
{
    const User me;
    me.load();
    const NouvelleCleFichier f =
        E2eeKeyService::nouvelleCleFichier(QStringLiteral("Bilan 2025.xlsx"));
    auto key = E2eeKeyService::ouvrirCleFichier(f.encryptedKey, f.fileKeyNonce);
    ASSERT_TRUE(key);
    EXPECT_TRUE(key->equals(f.fileKey.view()));
    EXPECT_NE(f.fileKeyNonce, f.nameNonce);
    EXPECT_EQ(E2eeKeyService::decryptName(f.encryptedName, f.nameNonce), "Bilan 2025.xlsx");
    EXPECT_EQ(E2eeKeyService::decryptName(f.nameNonce + "|" + f.encryptedName, std::nullopt),
              "Bilan 2025.xlsx");
    EXPECT_FALSE(E2eeKeyService::decryptName(f.encryptedName, std::nullopt));
    EXPECT_FALSE(E2eeKeyService::ouvrirCleFichier(f.encryptedKey, f.fileKeyNonce, "@@"));

    const auto b1 =
        E2eeKeyService::createOtlBundle(f.encryptedKey, f.fileKeyNonce, "Bilan 2025.xlsx");
    const auto b2 =
        E2eeKeyService::createOtlBundle(f.encryptedKey, f.fileKeyNonce, "Bilan 2025.xlsx");
    ASSERT_TRUE(b1 && b2);
    EXPECT_NE((*b1)["link_key"], (*b2)["link_key"]);
    const QByteArray k1 = E2eeHelper::fromBase64(qs((*b1)["link_key"]));
    const QByteArray k2 = E2eeHelper::fromBase64(qs((*b2)["link_key"]));
    auto opened = E2eeHelper::secretboxDecrypt(E2eeHelper::fromBase64(qs((*b1)["encrypted_key"])),
                                               E2eeHelper::fromBase64(qs((*b1)["key_nonce"])), k1);
    ASSERT_TRUE(opened);
    EXPECT_TRUE(opened->equals(f.fileKey.view()));
    EXPECT_FALSE(
        E2eeHelper::decryptNameWithKey(qs((*b1)["encrypted_name"]), qs((*b1)["name_nonce"]), k2));
    EXPECT_EQ(
        E2eeHelper::decryptNameWithKey(qs((*b1)["encrypted_name"]), qs((*b1)["name_nonce"]), k1),
        "Bilan 2025.xlsx");
}

TEST_F(E2eeKeyServiceTest, SharesOpenAdoptAndRefuseTampering)
{
    const User owner, me;
    owner.load();
    const NouvelleCleFichier f = E2eeKeyService::nouvelleCleFichier(QStringLiteral("Contrat.pdf"));
    const auto boxedKey =
        E2eeKeyService::reEncryptFileKeyForUser(f.encryptedKey, f.fileKeyNonce, me.pubB64);
    const auto boxedName =
        E2eeKeyService::encryptNameForUser(QStringLiteral("Contrat.pdf"), me.pubB64);
    ASSERT_TRUE(boxedKey && boxedName);
    EXPECT_FALSE(E2eeKeyService::encryptNameForUser("x", QStringLiteral("AAAA")));
    const Json v1 = {{"file", {{"id", 1}}},
                     {"share_id", "s1"},
                     {"owner_public_key", ss(owner.pubB64)},
                     {"share_encrypted_key", (*boxedKey)["encrypted_key"]},
                     {"share_key_nonce", (*boxedKey)["key_nonce"]},
                     {"share_encrypted_name", (*boxedName)["encrypted_name"]},
                     {"share_name_nonce", (*boxedName)["name_nonce"]}};
    const QByteArray fileKey2 = E2eeHelper::randomBytes(32);
    const Json v2 = signedShare(owner, me.pubB64, fileKey2, QStringLiteral("Plan.png"), 31);
    Json v2NoRecipient =
        signedShare(owner, me.pubB64, fileKey2, QStringLiteral("Plan.png"), std::nullopt);

    me.load();
    auto o1 = E2eeKeyService::openReceivedShare(v1);
    ASSERT_TRUE(o1);
    EXPECT_TRUE(o1->fileKey.equals(f.fileKey.view()));
    EXPECT_EQ(o1->name, "Contrat.pdf");
    EXPECT_EQ(E2eeKeyService::decryptBoxName(qs(v1["share_encrypted_name"]),
                                             qs(v1["share_name_nonce"]), owner.pubB64),
              "Contrat.pdf");

    auto o2 = E2eeKeyService::openReceivedShare(v2);
    ASSERT_TRUE(o2);
    EXPECT_TRUE(o2->fileKey.equals(fileKey2));
    EXPECT_EQ(o2->name, "Plan.png");
    // Without "recipient_id" the drive's current user stands in the signed message.
    EXPECT_FALSE(E2eeKeyService::openReceivedShare(v2NoRecipient));
    E2eeKeyService::setCurrentDriveUserId(QStringLiteral("31"));
    EXPECT_TRUE(E2eeKeyService::openReceivedShare(v2NoRecipient));

    Json tampered = v2;
    QString nonce = qs(v2["share_key_nonce"]);
    nonce[3] = nonce[3] == 'A' ? 'B' : 'A';
    tampered["share_key_nonce"] = ss(nonce);
    EXPECT_FALSE(E2eeKeyService::openReceivedShare(tampered));

    // Adopted key without adopted name: the key stays, the name comes from the envelope.
    const Sealed adoptedKey = E2eeHelper::secretboxEncrypt(fileKey2, E2eeKeyService::dmk()->view());
    Json half = v1;
    half["recipient_encrypted_key"] = ss(E2eeHelper::toBase64(adoptedKey.cipher));
    half["recipient_key_nonce"] = ss(E2eeHelper::toBase64(adoptedKey.nonce));
    auto oh = E2eeKeyService::openReceivedShare(half);
    ASSERT_TRUE(oh);
    EXPECT_TRUE(oh->fileKey.equals(fileKey2));
    EXPECT_EQ(oh->name, "Contrat.pdf");

    // A signed share whose signature fails is refused even when an adopted key opens.
    Json adoptedForged = tampered;
    adoptedForged["recipient_encrypted_key"] = half["recipient_encrypted_key"];
    adoptedForged["recipient_key_nonce"] = half["recipient_key_nonce"];
    EXPECT_FALSE(E2eeKeyService::openReceivedShare(adoptedForged));

    auto rewrap =
        E2eeKeyService::rewrapForLocalUse(PartageOuvert{SecretBytes(fileKey2), std::nullopt});
    ASSERT_TRUE(rewrap);
    EXPECT_TRUE((*rewrap)["owner_public_key"].is_null());
    EXPECT_EQ(
        E2eeKeyService::decryptName(qs((*rewrap)["encrypted_name"]), qs((*rewrap)["name_nonce"])),
        "Fichier partagé");

    // Malformed shares are skipped; the others are adopted.
    Json notText = v1;
    notText["share_encrypted_key"] = 12;
    Json notB64 = v1;
    notB64["share_key_nonce"] = "***";
    Json adopted = v1;
    adopted["recipient_encrypted_key"] = "x";
    adopted["recipient_encrypted_name"] = "y";
    const Json batch = Json::array({notText, v1, "pas un objet", tampered, notB64, v2, adopted});
    const LotAdoption lot = runTask(E2eeKeyService::preparerAdoptions(batch));
    ASSERT_EQ(lot.adoptions.size(), 2u);
    EXPECT_EQ(lot.skippedMalformed, 3);
    EXPECT_EQ(lot.skippedUnopened, 1);
    EXPECT_EQ(lot.adoptions[0]["share_id"], "s1");
    EXPECT_EQ(lot.adoptions[1]["share_id"], "5");
    Json adoptedV1 = v1;
    adoptedV1.update(lot.adoptions[0]);
    auto reopened = E2eeKeyService::openReceivedShare(adoptedV1);
    ASSERT_TRUE(reopened);
    EXPECT_TRUE(reopened->fileKey.equals(f.fileKey.view()));
    EXPECT_EQ(reopened->name, "Contrat.pdf");
    EXPECT_TRUE(runTask(E2eeKeyService::preparerAdoptions(Json::array({adopted, adoptedV1})))
                    .adoptions.empty());
}
