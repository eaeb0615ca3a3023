// The key record over real HTTP against the stand-in service: set-up, unlock, recovery,
// reopening the keychain copy, the published signing key and share adoption. A Node script
// written from the record's format opens what we register, and we open what it makes.

#include "core/api/api_client.h"
#include "core/crypto/e2ee_key_service.h"
#include "core/crypto/recovery_phrase.h"
#include "core/storage/storage_test_support.h"
#include "testing/brivo_test.h"
#include "testing/service_local_process.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace brivo {
namespace {

using test::runTask;

constexpr std::int64_t kUser = 1;
const QString kPassword = QStringLiteral("chiffrement «été» 2026");

class E2eeKeyRecordTest : public test::StorageFixture {
protected:
    test::ServiceLocalProcess service;
    const QString serverId = QStringLiteral("7d1e-srv-crypto");
    test::ServiceTokens tokens;

    void SetUp() override
    {
        StorageFixture::SetUp();
        ApiClient::reset();
        SavedServer s;
        s.id = serverId;
        s.url = service.baseUrl().toString();
        s.name = QStringLiteral("Atelier");
        s.addedAt = QDateTime(QDate(2026, 1, 2), QTime(10, 0));
        AppPreferences::saveServers({s});
        AppPreferences::setActiveServerId(serverId);
        ApiClient::init();
        tokens = service.mintTokens(int(kUser), 3600, true);
        runTask(SecureStorage::saveTokens(tokens.access, tokens.refresh, serverId));
    }
    void TearDown() override
    {
        E2eeKeyService::lock();
        ApiClient::reset();
        StorageFixture::TearDown();
    }

    QString keychainKey() const
    {
        return QStringLiteral("chat_priv_key_") + serverId + QLatin1Char('_')
               + QString::number(kUser);
    }
    std::optional<QString> keychainCopy() const
    {
        const auto &entries = keychain_->entries();
        const auto it = entries.find(keychainKey());
        return it == entries.end() ? std::nullopt : std::optional<QString>(it->second);
    }
    test::HttpResult call(const QByteArray &method, const QString &path,
                          const std::optional<Json> &body = std::nullopt)
    {
        return service.request(method, path, body,
                               {{"Authorization", "Bearer " + tokens.access.toUtf8()}});
    }
    Json record() { return call("GET", "/chat/crypto/").json; }
    std::vector<Json> logged(const std::string &path, const std::string &method)
    {
        std::vector<Json> out;
        for (const Json &r : service.requestLog())
            if (r["path"] == path && r["method"] == method)
                out.push_back(r);
        return out;
    }
    void fault(const char *kind, const char *method, const char *path, int status = 0)
    {
        // Qt sends a request again once when its connection drops: drop it both times.
        const int times = std::string_view(kind) == "drop" ? 2 : 1;
        Json f = {{"kind", kind}, {"method", method}, {"path_prefix", path}, {"times", times}};
        if (status)
            f.update({{"status", status}, {"body", {{"detail", "Panne."}}}});
        service.addFault(f);
    }
};

Json runRecordPeer(const Json &input)
{
    const QByteArray out =
        test::runNodePeer(QStringLiteral(BRIVO_CRYPTO_SCRIPTS "/e2ee_record_peer.js"),
                          toBytes(input), QStringLiteral(BRIVO_PEERS_DIR), 120000);
    return parseJson(out).value_or(Json::object());
}

TEST_F(E2eeKeyRecordTest, SetUpRegistersAKeyThatOpensByPasswordAndPhraseElsewhere)
{
    ASSERT_TRUE(QDir(QStringLiteral(BRIVO_PEERS_DIR "/tweetnacl")).exists());
    EXPECT_FALSE(runTask(E2eeKeyService::hasKeys()));
    const QStringList sequence = runTask(E2eeKeyService::setupKeys(kPassword, kUser));
    ASSERT_EQ(sequence.size(), kSequenceLength);
    EXPECT_TRUE(E2eeKeyService::unlockedNotifier().value());
    EXPECT_TRUE(runTask(E2eeKeyService::hasKeys()));

    const Json rec = record();
    const auto copy = keychainCopy();
    ASSERT_TRUE(copy);
    const SecretBytes priv = E2eeHelper::fromBase64Secret(*copy);
    EXPECT_TRUE(priv.equals(E2eeKeyService::privateKey()->view()));
    EXPECT_EQ(qs(rec["public_key"]),
              E2eeHelper::toBase64(E2eeHelper::x25519PublicKey(priv.view())));

    // An independent reading of the record: password and joined emojis open the same key;
    // wrong password, tampered and truncated envelopes fail.
    const Json peer = runRecordPeer({{"record", rec},
                                     {"password", ss(kPassword)},
                                     {"phrase", ss(sequence.join(QString()))},
                                     {"make", {{"password", "x"}, {"phrase", "y"}}}});
    EXPECT_EQ(qs(peer["byPassword"]), *copy);
    EXPECT_EQ(qs(peer["byPhrase"]), *copy);
    EXPECT_EQ(peer["publicKeyMatches"], true);
    for (const char *bad : {"wrongPassword", "phraseAsPassword", "tampered", "truncated"})
        EXPECT_TRUE(peer["errors"][bad].is_string()) << bad;

    // A second set-up of the same account replaces every value.
    E2eeKeyService::lock();
    runTask(E2eeKeyService::setupKeys(kPassword, kUser));
    const Json again = record();
    for (const char *key : {"public_key", "encrypted_private_key", "salt",
                            "recovery_encrypted_private_key", "recovery_salt"})
        EXPECT_NE(again[key], rec[key]) << key;
    EXPECT_NE(again["salt"], again["recovery_salt"]);
}

TEST_F(E2eeKeyRecordTest, UnlockAndRecoveryWithARecordMadeElsewhere)
{
    const QString phrase = QStringLiteral("🌀☕\uFE0F🍞🦊");
    const Json peer =
        runRecordPeer({{"record", Json::object()},
                       {"password", ""},
                       {"phrase", ""},
                       {"make", {{"password", ss(kPassword)}, {"phrase", ss(phrase)}}}});
    ASSERT_TRUE(peer.contains("made"));
    ASSERT_EQ(call("PUT", "/chat/crypto/", peer["made"]["record"]).status, 200);
    const QString privB64 = qs(peer["made"]["privateKey"]);

    // The sign-in password is not the encryption password: nothing unlocks, nothing stored.
    EXPECT_FALSE(runTask(E2eeKeyService::unlockKeys(QStringLiteral("brivo-demo"), kUser)));
    EXPECT_FALSE(E2eeKeyService::unlockedNotifier().value());
    EXPECT_FALSE(keychainCopy());
    EXPECT_TRUE(runTask(E2eeKeyService::unlockKeys(kPassword, kUser)));
    EXPECT_EQ(keychainCopy(), privB64);
    E2eeKeyService::lock();

    // Empty or reordered phrases give false before anything is sent.
    EXPECT_FALSE(runTask(E2eeKeyService::reprendreAvecSequence("nouveau-mdp", " \u200B\n", kUser)));
    EXPECT_FALSE(runTask(
        E2eeKeyService::reprendreAvecSequence("nouveau-mdp", "☕\uFE0F🌀🍞🦊", kUser)));
    EXPECT_EQ(logged("/chat/crypto/", "PUT").size(), 1u);
    // The readable form with a line break opens it and rewraps under the new password.
    const QString typed = QStringLiteral("🌀 ☕\uFE0F\u00A0🍞\u200B🦊\n");
    EXPECT_TRUE(runTask(E2eeKeyService::reprendreAvecSequence("nouveau-mdp", typed, kUser)));
    EXPECT_TRUE(E2eeKeyService::isUnlocked());
    const Json rec = record();
    EXPECT_EQ(rec["public_key"], peer["made"]["record"]["public_key"]);
    EXPECT_NE(rec["recovery_salt"], peer["made"]["record"]["recovery_salt"]);
    E2eeKeyService::lock();
    EXPECT_FALSE(runTask(E2eeKeyService::unlockKeys(kPassword, kUser)));
    EXPECT_TRUE(runTask(E2eeKeyService::unlockKeys("nouveau-mdp", kUser)));
    EXPECT_EQ(E2eeHelper::toBase64(E2eeKeyService::privateKey()->view()), privB64);
    const auto byPhrase = runTask(E2eeKeyService::ouvrirAvecSequence(rec, phrase));
    ASSERT_TRUE(byPhrase);
    EXPECT_EQ(E2eeHelper::toBase64(byPhrase->view()), privB64);
}

TEST_F(E2eeKeyRecordTest, FailuresOfTheServiceAreNeverTakenForNoKeys)
{
    // No recovery envelope: the state error, before any key derivation.
    Json noRecovery = runTask(E2eeKeyService::preparerCles(kPassword)).envelopes;
    noRecovery["recovery_salt"] = "";
    ASSERT_EQ(call("PUT", "/chat/crypto/", noRecovery).status, 200);
    try {
        runTask(E2eeKeyService::reprendreAvecSequence("nouveau", "🌀", kUser));
        ADD_FAILURE() << "expected sans_sequence";
    } catch (const E2eeStateError &e) {
        EXPECT_STREQ(e.what(), "sans_sequence");
    }

    // hasKeys answers only for 200 and 404; every other outcome is an error.
    struct Case {
        const char *kind;
        int status;
    };
    for (const Case c : {Case{"refusal", 500}, Case{"refusal", 403}, Case{"drop", 0}}) {
        fault(c.kind, "GET", "/chat/crypto/", c.status);
        EXPECT_ANY_THROW(runTask(E2eeKeyService::hasKeys())) << c.kind << c.status;
        fault(c.kind, "GET", "/chat/crypto/", c.status);
        EXPECT_ANY_THROW(runTask(E2eeKeyService::unlockKeys(kPassword, kUser)))
            << c.kind << c.status;
        EXPECT_FALSE(E2eeKeyService::isUnlocked());
    }
    // A failed PUT unlocks nothing and stores nothing.
    fault("refusal", "PUT", "/chat/crypto/", 500);
    EXPECT_ANY_THROW(runTask(E2eeKeyService::setupKeys(kPassword, kUser)));
    EXPECT_FALSE(E2eeKeyService::isUnlocked());
    EXPECT_FALSE(keychainCopy());
}

TEST_F(E2eeKeyRecordTest, KeychainCopyReopensOnlyWhileItMatchesTheRecord)
{
    // Nothing stored.
    EXPECT_FALSE(runTask(E2eeKeyService::rouvrirDepuisTrousseau(kUser)));
    try {
        runTask(E2eeKeyService::restoreFromStorage(kUser));
        ADD_FAILURE() << "expected an error";
    } catch (const E2eeStateError &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), e2ee_texts::kClePriveeAbsente);
    }

    // A copy for an account without a record (404): stale, locked and deleted.
    const SecretBytes orphan = E2eeHelper::randomSecret(32);
    runTask(SecureStorage::saveChatPrivKey(kUser, E2eeHelper::toBase64(orphan.view())));
    EXPECT_FALSE(runTask(E2eeKeyService::rouvrirDepuisTrousseau(kUser)));
    EXPECT_FALSE(E2eeKeyService::unlockedNotifier().value());
    EXPECT_FALSE(keychainCopy());

    // The matching copy reopens; with the network down it stays in use.
    runTask(E2eeKeyService::setupKeys(kPassword, kUser));
    const auto copy = keychainCopy();
    E2eeKeyService::lock();
    EXPECT_TRUE(runTask(E2eeKeyService::rouvrirDepuisTrousseau(kUser)));
    E2eeKeyService::lock();
    fault("drop", "GET", "/chat/crypto/");
    EXPECT_TRUE(runTask(E2eeKeyService::rouvrirDepuisTrousseau(kUser)));
    EXPECT_TRUE(E2eeKeyService::isUnlocked());
    E2eeKeyService::lock();

    // New keys set up elsewhere make the copy stale.
    const Json other = runTask(E2eeKeyService::preparerCles("ailleurs")).envelopes;
    ASSERT_EQ(call("PUT", "/chat/crypto/", other).status, 200);
    EXPECT_FALSE(runTask(E2eeKeyService::rouvrirDepuisTrousseau(kUser)));
    EXPECT_FALSE(E2eeKeyService::isUnlocked());
    EXPECT_FALSE(keychainCopy());
    EXPECT_TRUE(copy);
}

TEST_F(E2eeKeyRecordTest, SigningKeyIsPublishedOnce)
{
    runTask(E2eeKeyService::publishSigningKey());  // locked: nothing
    EXPECT_TRUE(logged("/drive/crypto/signature/", "GET").empty());
    runTask(E2eeKeyService::setupKeys(kPassword, kUser));
    fault("drop", "GET", "/drive/crypto/signature/");
    EXPECT_NO_THROW(runTask(E2eeKeyService::publishSigningKey()));
    EXPECT_TRUE(logged("/drive/crypto/signature/", "POST").empty());
    runTask(E2eeKeyService::publishSigningKey());
    runTask(E2eeKeyService::publishSigningKey());
    EXPECT_EQ(logged("/drive/crypto/signature/", "POST").size(), 1u);
    const QString expected =
        E2eeHelper::toBase64(E2eeHelper::signingPublicKeyFromDmk(E2eeKeyService::dmk()->view()));
    EXPECT_EQ(qs(call("GET", "/drive/crypto/signature/").json["verify_key"]), expected);
}

TEST_F(E2eeKeyRecordTest, AdoptionSkipsMalformedSharesAndPostsTheRest)
{
    // The owner shares two files in format 1.
    const SecretBytes ownerPriv = E2eeHelper::randomSecret(32);
    runTask(E2eeKeyService::setupKeys(kPassword, kUser));
    const QString recipientPub = E2eeHelper::toBase64(E2eeKeyService::publicKey());
    const SecretBytes recipientPriv = *E2eeKeyService::privateKey();
    E2eeKeyService::chargerEnMemoire(ownerPriv);
    const QString ownerPub = E2eeHelper::toBase64(E2eeKeyService::publicKey());
    auto share = [&recipientPub, &ownerPub](int id, const QString &name) {
        const NouvelleCleFichier f = E2eeKeyService::nouvelleCleFichier(name);
        const Json key =
            *E2eeKeyService::reEncryptFileKeyForUser(f.encryptedKey, f.fileKeyNonce, recipientPub);
        const Json boxedName = *E2eeKeyService::encryptNameForUser(name, recipientPub);
        return Json{{"file", {{"id", id}}},
                    {"share_id", id},
                    {"owner_public_key", ss(ownerPub)},
                    {"share_encrypted_key", key["encrypted_key"]},
                    {"share_key_nonce", key["key_nonce"]},
                    {"share_encrypted_name", boxedName["encrypted_name"]},
                    {"share_name_nonce", boxedName["name_nonce"]}};
    };
    Json shares = Json::array({share(11, "Devis.pdf"), share(12, "Plan «A».odt")});
    Json malformed = share(13, "x");
    malformed["share_encrypted_key"] = "%%%pas du base64";
    shares.insert(shares.begin(), malformed);
    E2eeKeyService::chargerEnMemoire(recipientPriv);

    EXPECT_EQ(runTask(E2eeKeyService::adoptShares(shares)), 2);
    const auto posts = logged("/drive/files/shared/adopt/", "POST");
    ASSERT_EQ(posts.size(), 1u);
    const Json &entries = posts[0]["body"]["adoptions"];
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0]["share_id"], "11");
    // What was posted reopens with our own dmk.
    Json adopted = shares[1];
    adopted.update(entries[0]);
    adopted.erase("owner_public_key");
    const auto opened = E2eeKeyService::openReceivedShare(adopted);
    ASSERT_TRUE(opened && opened->name);
    EXPECT_EQ(*opened->name, QStringLiteral("Devis.pdf"));

    // Already adopted: no request. A failed request: 0.
    EXPECT_EQ(runTask(E2eeKeyService::adoptShares(Json::array({adopted}))), 0);
    EXPECT_EQ(logged("/drive/files/shared/adopt/", "POST").size(), 1u);
    fault("refusal", "POST", "/drive/files/shared/adopt/", 500);
    EXPECT_EQ(runTask(E2eeKeyService::adoptShares(shares)), 0);
}

}  // namespace
}  // namespace brivo
