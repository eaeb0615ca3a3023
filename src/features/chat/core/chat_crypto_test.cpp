#include "features/chat/core/chat_crypto.h"
#include "features/chat/core/content.h"

#include "core/crypto/e2ee_helper.h"
#include "testing/brivo_test.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace brivo::chat {
namespace {

const QString kScripts = QStringLiteral(BRIVO_CHAT_SCRIPTS);
const QString kPeers = QStringLiteral(BRIVO_PEERS_DIR);

Json node(const Json &ops)
{
    const QByteArray out =
        test::runNodePeer(kScripts + QStringLiteral("/chat_interop_peer.js"), toBytes(ops), kPeers);
    auto j = parseJson(out);
    EXPECT_TRUE(j) << out.toStdString();
    return j.value_or(Json::array());
}

Json python(const Json &ops)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {kScripts + QStringLiteral("/chat_interop_peer.py")});
    EXPECT_TRUE(p.waitForStarted());
    p.write(toBytes(ops));
    p.closeWriteChannel();
    EXPECT_TRUE(p.waitForFinished(60000));
    const QByteArray out = p.readAllStandardOutput();
    auto j = parseJson(out);
    EXPECT_TRUE(j) << out.toStdString() << p.readAllStandardError().toStdString();
    return j.value_or(Json::array());
}

std::string b64(const QByteArray &bytes) { return E2eeHelper::toBase64(bytes).toStdString(); }
QByteArray unb64(const Json &v) { return E2eeHelper::fromBase64(qs(v.get<std::string>())); }

const QStringList kTexts = {QStringLiteral("Bonjour"), QStringLiteral("é à ü — 🎉 l’équipe"),
                            QString(), QString(5000, u'x'),
                            QStringLiteral(R"({"t":"poll","q":"Q","o":["a","b"],"multi":false})")};

TEST(ChatCryptoInteropTest, SealedTextsOpenBothWaysWithTweetnaclAndPyNaCl)
{
    const QByteArray key = ChatCrypto::randomBytes(32);
    Json ops = Json::array();
    std::vector<SealedText> ours;
    for (const QString &t : kTexts) {
        ours.push_back(ChatCrypto::seal(key, t));
        ops.push_back({{"op", "open"},
                       {"key", b64(key)},
                       {"ct", ss(ours.back().ct)},
                       {"nonce", ss(ours.back().nonce)}});
        ops.push_back({{"op", "seal"}, {"key", b64(key)}, {"text", ss(t)}});
    }
    for (const Json &results : {node(ops), python(ops)}) {
        ASSERT_EQ(results.size(), ops.size());
        for (int i = 0; i < kTexts.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(qs(results[2 * i].get<std::string>()), kTexts[i]);
            const Json &theirs = results[2 * i + 1];
            EXPECT_EQ(ChatCrypto::open(key, qs(theirs["ct"].get<std::string>()),
                                       qs(theirs["nonce"].get<std::string>())),
                      kTexts[i]);
            EXPECT_FALSE(ChatCrypto::open(ChatCrypto::randomBytes(32),
                                          qs(theirs["ct"].get<std::string>()),
                                          qs(theirs["nonce"].get<std::string>())));
        }
    }
    EXPECT_FALSE(ChatCrypto::open(key, QString(), ours[0].nonce));
    EXPECT_FALSE(ChatCrypto::open(key, ours[0].ct, QString()));
    EXPECT_FALSE(ChatCrypto::open(key, QStringLiteral("!!"), ours[0].nonce));
}

TEST(ChatCryptoInteropTest, DirectKeysAndGroupKeyEnvelopesMatchTweetnaclAndPyNaCl)
{
    const Json pair = node(Json::array({{{"op", "keypair"}}}))[0];
    const QByteArray theirPub = unb64(pair["pub"]);
    const QByteArray theirPriv = unb64(pair["priv"]);
    const QByteArray myPriv = ChatCrypto::randomBytes(32);
    const QByteArray myPub = E2eeHelper::x25519PublicKey(myPriv);

    // Both sides agree on the direct key.
    const auto mine = ChatCrypto::agree(theirPub, myPriv);
    ASSERT_TRUE(mine);
    const Json shared =
        node(Json::array({{{"op", "shared"}, {"pub", b64(myPub)}, {"priv", pair["priv"]}}}))[0];
    EXPECT_EQ(unb64(shared), *mine);

    // A group key wrapped here opens there, and theirs opens here.
    const QByteArray groupKey = ChatCrypto::randomBytes(32);
    const Json env = ChatCrypto::envelope(2, groupKey, theirPub, myPriv);
    const Json open = {{"op", "openEnvelope"},
                       {"encrypted_group_key", env["encrypted_group_key"]},
                       {"nonce", env["nonce"]},
                       {"pub", b64(myPub)},
                       {"priv", pair["priv"]}};
    const Json wrap = {{"op", "envelope"},
                       {"user_id", 1},
                       {"key", b64(groupKey)},
                       {"pub", b64(myPub)},
                       {"priv", pair["priv"]}};
    for (const Json &results :
         {node(Json::array({open, wrap})), python(Json::array({open, wrap}))}) {
        ASSERT_EQ(results.size(), 2u);
        EXPECT_EQ(unb64(results[0]), groupKey);
        const auto back = E2eeHelper::boxDecrypt(unb64(results[1]["encrypted_group_key"]),
                                                 unb64(results[1]["nonce"]), theirPub, myPriv);
        ASSERT_TRUE(back);
        EXPECT_TRUE(back->equals(groupKey));
    }
    (void)theirPriv;
}

TEST(ChatCryptoInteropTest, FilesDecryptInNodeAndNodeFilesDecryptHere)
{
    for (int size : {0, 15, 16, 100000}) {
        SCOPED_TRACE(size);
        const QByteArray plain = ChatCrypto::randomBytes(size);
        const EncryptedFile f = test::runTask(ChatCrypto::encryptFile(plain));
        EXPECT_EQ(f.data.size(), size + 16);
        const Json ops = Json::array(
            {{{"op", "aesDecrypt"}, {"data", b64(f.data)}, {"key", b64(f.key)}, {"iv", b64(f.iv)}},
             {{"op", "aesEncrypt"}, {"plain", b64(plain)}}});
        const Json r = node(ops);
        ASSERT_EQ(r.size(), 2u);
        EXPECT_EQ(unb64(r[0]["plain"]), plain);
        EXPECT_EQ(qs(r[0]["sha256"].get<std::string>()), f.sha256);
        const auto back = test::runTask(
            ChatCrypto::decryptFile(unb64(r[1]["data"]), unb64(r[1]["key"]), unb64(r[1]["iv"])));
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, plain);
    }
    EXPECT_FALSE(test::runTask(ChatCrypto::decryptFile(
        QByteArray(15, 'x'), ChatCrypto::randomBytes(32), ChatCrypto::randomBytes(12))));
    EncryptedFile f = test::runTask(ChatCrypto::encryptFile(QByteArray("abc")));
    f.data[0] = char(f.data[0] ^ 1);
    EXPECT_FALSE(test::runTask(ChatCrypto::decryptFile(f.data, f.key, f.iv)));
}

TEST(ChatCryptoInteropTest, PayloadsAndFramesEqualTheNodeWriter)
{
    struct Row {
        QString ours;
        Json theirs;
    };
    MediaItem item;
    item.kind = MediaKind::image;
    item.blob = BlobRef{QStringLiteral("b_1"), QByteArray(32, 'k'), QByteArray(12, 'i'), 1234,
                        QStringLiteral("aGFzaA==")};
    item.name = QStringLiteral("photo é.jpg");
    item.mime = QStringLiteral("image/jpeg");
    item.size = 1218;
    item.width = 640;
    item.height = 480;
    const std::vector<Row> rows = {
        {buildTextPayload(
             QStringLiteral("Salut “toi”"),
             LinkPreview{QStringLiteral("https://a.fr"), QStringLiteral("Titre"), {}, {}, {}},
             QString()),
         {{"kind", "text"},
          {"text", "Salut “toi”"},
          {"lp", {{"u", "https://a.fr"}, {"ti", "Titre"}}},
          {"fwd", ""}}},
        {buildPollPayload(QStringLiteral("Midi ?"), {QStringLiteral("Oui"), QStringLiteral("Non")},
                          true),
         {{"kind", "poll"}, {"q", "Midi ?"}, {"o", {"Oui", "Non"}}, {"multi", true}}},
        {buildLocationPayload(QStringLiteral("1 rue"), std::nullopt, 48.8566, 2.0),
         {{"kind", "loc"}, {"lat", 48.8566}, {"lng", 2}, {"addr", "1 rue"}}},
        {buildGifPayload(QStringLiteral("https://g/x.gif"), 200.0, 150.5),
         {{"kind", "gif"}, {"u", "https://g/x.gif"}, {"w", 200}, {"h", 150.5}}},
        {buildContactPayload(QStringLiteral("Léa"), {QStringLiteral("l@x.fr")}, {}, 4),
         {{"kind", "contact"},
          {"name", "Léa"},
          {"phones", Json::array()},
          {"emails", {"l@x.fr"}},
          {"uid", 4}}},
        {buildMediaPayload(item, QStringLiteral("  Vue  ")),
         {{"kind", "media"},
          {"t", "img"},
          {"b", item.blob->toJson()},
          {"n", "photo é.jpg"},
          {"m", "image/jpeg"},
          {"s", 1218},
          {"dim", {640, 480}},
          {"c", "  Vue  "}}},
        {buildDrivePayload(9, QStringLiteral("v.mp4"), QStringLiteral("video/mp4"), 30000000,
                           std::nullopt, 65000, 1920, 1080),
         {{"kind", "drive"},
          {"file_id", 9},
          {"nom", "v.mp4"},
          {"taille", 30000000},
          {"mime", "video/mp4"},
          {"d_ms", 65000},
          {"dim", {1920, 1080}}}},
    };
    Json ops = Json::array();
    for (const Row &r : rows)
        ops.push_back({{"op", "payload"}, {"p", r.theirs}});
    const Json out = node(ops);
    ASSERT_EQ(out.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i].ours.toStdString(), out[i].get<std::string>()) << i;
}

TEST(ChatCryptoTest, BatchesOpenInOrderOnEitherSideOfTheWorkerThreshold)
{
    const QByteArray key = ChatCrypto::randomBytes(32);
    for (int n : {23, 24, 30}) {
        std::vector<OpenJob> jobs;
        for (int i = 0; i < n; ++i) {
            const SealedText s = ChatCrypto::seal(key, QString::number(i));
            jobs.push_back(
                {i % 5 == 4 ? std::nullopt : std::optional<QByteArray>(key), s.ct, s.nonce});
        }
        const auto out = test::runTask(ChatCrypto::openBatch(jobs));
        ASSERT_EQ(int(out.size()), n);
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(out[i],
                      i % 5 == 4 ? std::nullopt : std::optional<QString>(QString::number(i)));
    }
}

TEST(ChatCryptoTest, PlanOfGeneralDistributionSkipsMeAndUnheldVersions)
{
    const Json pending = *parseJson(R"({"pending":[
        {"user_id":1,"public_key":"AAA","versions":[1]},
        {"user_id":2,"public_key":"BBB","versions":[2,1,9]},
        {"user_id":3,"public_key":"","versions":[1]},
        {"user_id":"4","public_key":"CCC","versions":[1]}]})");
    const PlanGeneral plan = ChatCrypto::planDistributionGeneral(pending, 1, {1, 2});
    ASSERT_EQ(plan.size(), 2u);
    EXPECT_EQ(plan[0].first, 2);
    EXPECT_EQ(plan[1].first, 1);
    ASSERT_EQ(plan[1].second.size(), 1u);
    EXPECT_EQ(plan[1].second[0].first, 2);
}

}  // namespace
}  // namespace brivo::chat
