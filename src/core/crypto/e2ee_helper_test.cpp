#include "core/crypto/e2ee_helper.h"

#include "testing/brivo_test.h"

#include <gtest/gtest.h>

using namespace brivo;

namespace {

QByteArray hex(const char *h) { return QByteArray::fromHex(h); }
QByteArray hexOf(const SecretBytes &s) { return s.view().toByteArray().toHex(); }

}  // namespace

TEST(E2eeHelperVectors, HkdfSha256Rfc5869)
{
    // Test cases 1 and 3 of RFC 5869 (the second has an empty salt, as the signing seed does).
    const QByteArray ikm(22, '\x0b');
    EXPECT_EQ(
        hexOf(E2eeHelper::hkdfSha256(ikm, hex("000102030405060708090a0b0c"),
                                     hex("f0f1f2f3f4f5f6f7f8f9"), 42)),
        "3cb25f25faacd57a90434f64d0362f2a2d2d0a90cf1a5a4c5db02d56ecc4c5bf34007208d5b887185865");
    EXPECT_EQ(
        hexOf(E2eeHelper::hkdfSha256(ikm, {}, {}, 42)),
        "8da4e775a563c18f715f802a063c5a31b8a11f5c5ee1879ec3454e5f3c738d2d9d201395faa4b61a96c8");
}

TEST(E2eeHelperVectors, Pbkdf2HmacSha256Rfc7914)
{
    EXPECT_EQ(hexOf(E2eeHelper::pbkdf2Sha256("passwd", "salt", 1, 64)),
              "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
              "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783");
    EXPECT_EQ(hexOf(E2eeHelper::pbkdf2Sha256("Password", "NaCl", 80000, 64)),
              "4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56"
              "a1d425a1225833549adb841b51c9b3176a272bdebba1d078478f62b397f33c8d");
}

TEST(E2eeHelperVectors, Aes256GcmNist)
{
    struct Case {
        const char *key, *iv, *plain, *aad, *cipher, *tag;
    };
    const Case cases[] = {
        {"0000000000000000000000000000000000000000000000000000000000000000",
         "000000000000000000000000", "", "", "", "530f8afbc74536b9a963b4f1c4cb738b"},
        {"0000000000000000000000000000000000000000000000000000000000000000",
         "000000000000000000000000", "00000000000000000000000000000000", "",
         "cea7403d4d606b6e074ec5d3baf39d18", "d0d1c8a799996bf0265b98b5d48ab919"},
        {"feffe9928665731c6d6a8f9467308308feffe9928665731c6d6a8f9467308308",
         "cafebabefacedbaddecaf888",
         "d9313225f88406e5a55909c5aff5269a86a7a9531534f7da2e4c303d8a318a72"
         "1c3c0c95956809532fcf0e2449a6b525b16aedf5aa0de657ba637b39",
         "feedfacedeadbeeffeedfacedeadbeefabaddad2",
         "522dc1f099567d07f47f37a32a84427d643a8cdcbfe5c0c97598a2bd2555d1aa"
         "8cb08e48590dbb3da7b08b1056828838c5f61e6393ba7a0abcc9f662",
         "76fc6ece0f4e1768cddf8853bb2d551b"},
    };
    for (const Case &c : cases) {
        QByteArray tag;
        EXPECT_EQ(E2eeHelper::aesGcmEncrypt(hex(c.key), hex(c.iv), hex(c.plain), hex(c.aad), &tag)
                      .toHex(),
                  c.cipher);
        EXPECT_EQ(tag.toHex(), c.tag);
        auto plain =
            E2eeHelper::aesGcmDecrypt(hex(c.key), hex(c.iv), hex(c.cipher), hex(c.aad), hex(c.tag));
        ASSERT_TRUE(plain);
        EXPECT_EQ(hexOf(*plain), c.plain);
        QByteArray badTag = hex(c.tag);
        badTag[0] = char(badTag[0] ^ 1);
        EXPECT_FALSE(
            E2eeHelper::aesGcmDecrypt(hex(c.key), hex(c.iv), hex(c.cipher), hex(c.aad), badTag));
    }
}

TEST(E2eeHelperBase64, TolerantDecoding)
{
    struct Row {
        const char *in;
        std::optional<QByteArray> out;
    };
    const Row rows[] = {
        {"YQ", QByteArray("a")},
        {"YWI", QByteArray("ab")},
        {"YWJj", QByteArray("abc")},
        {"YQ==", QByteArray("a")},
        {"-_8", QByteArray("\xfb\xff")},
        {"+/8=", QByteArray("\xfb\xff")},
        {"", QByteArray()},
        {"YWJjZ", std::nullopt},
        {"YW Jj", std::nullopt},
        {"YW*j", std::nullopt},
        {"Y=Jj", std::nullopt},
        {"YWJj\n", std::nullopt},
        {"éWJj", std::nullopt},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.in);
        if (r.out) {
            EXPECT_EQ(E2eeHelper::fromBase64(QString::fromUtf8(r.in)), *r.out);
        } else {
            EXPECT_THROW(E2eeHelper::fromBase64(QString::fromUtf8(r.in)), E2eeError);
        }
    }
    EXPECT_EQ(E2eeHelper::toBase64(QByteArray("\xfb\xff")), "+/8=");
    EXPECT_EQ(E2eeHelper::_normB64("YWJjZA"), "YWJjZA==");
}

TEST(E2eeHelperBoxes, SecretboxOpensOnlyUntampered)
{
    const QByteArray key = E2eeHelper::randomBytes(32);
    const Sealed s = E2eeHelper::secretboxEncrypt("bonjour", key);
    ASSERT_EQ(s.cipher.size(), 7 + 16);
    ASSERT_EQ(s.nonce.size(), 24);
    auto plain = E2eeHelper::secretboxDecrypt(s.cipher, s.nonce, key);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->view(), "bonjour");

    QByteArray flipped = s.cipher;
    flipped[20] = char(flipped[20] ^ 0x01);
    EXPECT_FALSE(E2eeHelper::secretboxDecrypt(flipped, s.nonce, key));
    EXPECT_FALSE(E2eeHelper::secretboxDecrypt(s.cipher, s.nonce, E2eeHelper::randomBytes(32)));
    EXPECT_FALSE(E2eeHelper::secretboxDecrypt(s.cipher, s.nonce.left(23), key));
    EXPECT_FALSE(E2eeHelper::secretboxDecrypt(s.cipher.left(15), s.nonce, key));
    EXPECT_THROW(E2eeHelper::secretboxEncrypt("x", key.left(31)), E2eeError);
}

TEST(E2eeHelperBoxes, BoxOpensWithEitherSideOfThePair)
{
    const QByteArray ownPriv = E2eeHelper::randomBytes(32);
    const QByteArray peerPriv = E2eeHelper::randomBytes(32);
    const Sealed s = E2eeHelper::boxEncrypt("clé", E2eeHelper::x25519PublicKey(peerPriv), ownPriv);
    auto plain =
        E2eeHelper::boxDecrypt(s.cipher, s.nonce, E2eeHelper::x25519PublicKey(ownPriv), peerPriv);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->view(), QByteArray("clé"));
    EXPECT_FALSE(E2eeHelper::boxDecrypt(s.cipher, s.nonce, E2eeHelper::x25519PublicKey(ownPriv),
                                        peerPriv.left(31)));
    EXPECT_FALSE(
        E2eeHelper::boxDecrypt(s.cipher, s.nonce, E2eeHelper::x25519PublicKey(peerPriv), peerPriv));
}

TEST(E2eeHelperAes, EnvelopeLayoutAndFailures)
{
    const SecretBytes key = brivo::test::runTask(
        E2eeHelper::deriveAesKey(QStringLiteral("mot de passe"), E2eeHelper::randomBytes(16)));
    const QByteArray plain = E2eeHelper::randomBytes(32);
    const QByteArray env = E2eeHelper::aesEncrypt(key.view(), plain);
    ASSERT_EQ(env.size(), 60);
    EXPECT_EQ(E2eeHelper::toBase64(env).size(), 80);
    EXPECT_EQ(E2eeHelper::aesDecrypt(key.view(), env).view(), plain);

    QByteArray last = env;
    last[59] = char(last[59] ^ 0x80);
    EXPECT_THROW(E2eeHelper::aesDecrypt(key.view(), last), E2eeError);
    EXPECT_THROW(E2eeHelper::aesDecrypt(key.view(), env.left(27)), E2eeError);
    // Derivation matches the blocking PBKDF2 with the password's UTF-8 bytes, unnormalised.
    const QByteArray salt = "0123456789abcdef";
    EXPECT_TRUE(brivo::test::runTask(E2eeHelper::deriveAesKey(QStringLiteral("e\u0301"), salt))
                    .equals(E2eeHelper::pbkdf2Sha256("e\xcc\x81", salt, 310000, 32).view()));
}

TEST(E2eeHelperNames, SealAndOpen)
{
    const QByteArray key = E2eeHelper::randomBytes(32);
    const SealedB64 a = E2eeHelper::encryptNameWithKey(QStringLiteral("Devis «été».pdf"), key);
    const SealedB64 b = E2eeHelper::encryptNameWithKey(QStringLiteral("Devis «été».pdf"), key);
    EXPECT_NE(a.cipher, b.cipher);
    EXPECT_NE(a.nonce, b.nonce);
    EXPECT_EQ(E2eeHelper::decryptNameWithKey(a.cipher, a.nonce, key), "Devis «été».pdf");
    EXPECT_FALSE(E2eeHelper::decryptNameWithKey({}, a.nonce, key));
    EXPECT_FALSE(E2eeHelper::decryptNameWithKey(a.cipher, {}, key));
    EXPECT_FALSE(E2eeHelper::decryptNameWithKey(QStringLiteral("%%%"), a.nonce, key));
    // Sealed bytes that are not UTF-8 do not open as a name.
    const Sealed raw = E2eeHelper::secretboxEncrypt(QByteArray("\xff\xfe"), key);
    EXPECT_FALSE(E2eeHelper::decryptNameWithKey(E2eeHelper::toBase64(raw.cipher),
                                                E2eeHelper::toBase64(raw.nonce), key));
}

TEST(E2eeHelperSigning, DeterministicKeyAndShareSignature)
{
    const QByteArray dmk = E2eeHelper::randomBytes(32);
    const QByteArray pub = E2eeHelper::signingPublicKeyFromDmk(dmk);
    EXPECT_EQ(pub.size(), 32);
    EXPECT_EQ(E2eeHelper::signingPublicKeyFromDmk(dmk), pub);

    // RFC 8032 test 1: the seed's key pair and the signature of the empty message.
    const QByteArray seed = hex("9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60");
    unsigned char pk[32], sk[64], sig[64];
    crypto_sign_seed_keypair(pk, sk, reinterpret_cast<const unsigned char *>(seed.data()));
    EXPECT_EQ(QByteArray(reinterpret_cast<char *>(pk), 32).toHex(),
              "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a");

    ShareV2Fields f{"42", "7", "ZXBo", "a2V5", "bm9uY2U=", "", ""};
    EXPECT_EQ(E2eeHelper::messageV2(f),
              QByteArray("brivo-drive-partage-v2") + '\0' + "42|7|ZXBo|a2V5|bm9uY2U=||");
    const QByteArray msg = E2eeHelper::messageV2(f);
    crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char *>(msg.data()),
                         msg.size(), sk);
    const QString sigB64 = E2eeHelper::toBase64(QByteArray(reinterpret_cast<char *>(sig), 64));
    const QString pkB64 = E2eeHelper::toBase64(QByteArray(reinterpret_cast<char *>(pk), 32));
    EXPECT_TRUE(E2eeHelper::verifyShareV2(f, sigB64, pkB64));
    ShareV2Fields changed = f;
    changed.keyNonce = "bm9uY2U";  // same bytes, other text: the texts are what is signed
    EXPECT_FALSE(E2eeHelper::verifyShareV2(changed, sigB64, pkB64));
    EXPECT_FALSE(E2eeHelper::verifyShareV2(f, sigB64.left(10), pkB64));
    EXPECT_FALSE(E2eeHelper::verifyShareV2(f, QStringLiteral("***"), pkB64));
}
