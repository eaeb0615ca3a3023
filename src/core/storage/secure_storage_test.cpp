#include "core/storage/secure_storage.h"

#include <QDir>
#include <QFile>

#include "core/storage/storage_test_support.h"
#include "testing/brivo_test.h"

namespace brivo {
namespace {

using test::runTask;

class SecureStorageTest : public test::StorageFixture {
protected:
    QStringList index() { return runTask(SecureStorage::indexedKeys()); }
};

TEST_F(SecureStorageTest, TokensPerServerAreIndexedAndDefaultToCurrentServer)
{
    runTask(SecureStorage::saveTokens(QStringLiteral("a1"), QStringLiteral("r1"),
                                      QStringLiteral("S1")));
    ActiveServerState::instance().setActiveServerId(QStringLiteral("S2"));
    runTask(SecureStorage::saveTokens(QStringLiteral("a2"), QStringLiteral("r2")));

    EXPECT_EQ(index(), (QStringList{"access_S1", "refresh_S1", "access_S2", "refresh_S2"}));
    EXPECT_EQ(runTask(SecureStorage::getAccessToken()), QStringLiteral("a2"));
    EXPECT_EQ(runTask(SecureStorage::getRefreshToken(QStringLiteral("S1"))), QStringLiteral("r1"));

    // No current server: the older single-server keys.
    ActiveServerState::instance().setActiveServerId(std::nullopt);
    runTask(SecureStorage::saveTokens(QStringLiteral("a0"), QStringLiteral("r0")));
    EXPECT_EQ(keychain_->entries().at("access_token"), "a0");
    EXPECT_EQ(runTask(SecureStorage::getAccessToken()), QStringLiteral("a0"));
    EXPECT_EQ(keychain_->entries().count("access_token"), 1u)
        << "nothing moves without a server id";
}

TEST_F(SecureStorageTest, OlderTokensMoveToTheServerWithoutOverwriting)
{
    struct Case {
        const char *name;
        std::optional<QString> existing;
        QString expectedAccess, expectedRefresh;
    };
    const Case cases[] = {
        {"nothing for S: older tokens move", std::nullopt, "old-a", "old-r"},
        {"token already for S: it stays", QStringLiteral("new-a"), "new-a", "new-r"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        keychain_->put("access_token", "old-a");
        keychain_->put("refresh_token", "old-r");
        if (c.existing) {
            keychain_->put("access_S", *c.existing);
            keychain_->put("refresh_S", "new-r");
        }
        EXPECT_EQ(runTask(SecureStorage::getAccessToken(QStringLiteral("S"))), c.expectedAccess);
        EXPECT_EQ(runTask(SecureStorage::getRefreshToken(QStringLiteral("S"))), c.expectedRefresh);
        EXPECT_EQ(keychain_->entries().count("access_token"), 0u);
        EXPECT_EQ(keychain_->entries().count("refresh_token"), 0u);
        EXPECT_FALSE(index().contains("access_token"));
        runTask(SecureStorage::clearAll());
    }
}

// Many writes and deletes at once, on a keychain that cannot list its items: the index must
// end up naming exactly the keys that exist, or clearAll would leave secrets behind.
TEST_F(SecureStorageTest, ConcurrentUpdatesLoseNoIndexEntry)
{
    keychain_->setListingSupported(false);
    std::vector<QCoro::Task<void>> tasks;
    for (int u = 1; u <= 12; ++u)
        tasks.push_back(SecureStorage::saveChatPrivKeyPour(QStringLiteral("S"), u,
                                                           QStringLiteral("k%1").arg(u)));
    for (int s = 1; s <= 4; ++s)
        tasks.push_back(SecureStorage::saveTokens("a", "r", QStringLiteral("T%1").arg(s)));
    for (auto &t : tasks)
        runTask(std::move(t));
    EXPECT_EQ(index().size(), 12 + 8);

    tasks.clear();
    for (int u = 1; u <= 12; u += 2)
        tasks.push_back(SecureStorage::saveChatPrivKeyPour(QStringLiteral("S"), u, QString()));
    tasks.push_back(SecureStorage::deleteChatPrivKeysForServer(QStringLiteral("S")));
    tasks.push_back(SecureStorage::clearTokens(QStringLiteral("T1")));
    for (auto &t : tasks)
        runTask(std::move(t));
    auto keys = index();
    keys.sort();
    EXPECT_EQ(keys, (QStringList{"access_T2", "access_T3", "access_T4", "refresh_T2", "refresh_T3",
                                 "refresh_T4"}));

    runTask(SecureStorage::clearAll());
    EXPECT_TRUE(keychain_->entries().empty()) << "clearAll leaves no indexed entry and no index";
}

TEST_F(SecureStorageTest, ChatKeysOfAServerAndOlderFormsPurge)
{
    for (bool listing : {true, false}) {
        SCOPED_TRACE(listing ? "keychain lists" : "index fallback");
        keychain_->setListingSupported(listing);
        runTask(SecureStorage::saveChatPrivKeyPour("S", 7, ""));  // empty value: skipped
        runTask(SecureStorage::saveChatPrivKeyPour("S", 8, "cle-8"));
        runTask(SecureStorage::saveChatPrivKeyPour("S", 10, "cle-10"));
        ActiveServerState::instance().setActiveServerId(std::nullopt);
        runTask(SecureStorage::saveChatPrivKey(42, "old"));  // older form, no server
        ActiveServerState::instance().setActiveServerId(QStringLiteral("S"));
        runTask(SecureStorage::saveChatPrivKey(9, "cle-9"));
        // Written by earlier versions, so never indexed: only a listing keychain shows it.
        keychain_->put("e2ee_pass_42", "pw");
        keychain_->put("chat_priv_key_S_x1", "not-a-user");

        EXPECT_EQ(runTask(SecureStorage::chatPrivKeyDeServeur("S")), (ChatPrivKey{"cle-10", 10}));
        EXPECT_EQ(runTask(SecureStorage::getChatPrivKey(9)), QStringLiteral("cle-9"));
        EXPECT_EQ(runTask(SecureStorage::chatPrivKeyDeServeur("other")), std::nullopt);

        runTask(SecureStorage::purgerAnciennesClesE2ee());
        EXPECT_EQ(keychain_->entries().count("chat_priv_key_42"), 0u);
        EXPECT_EQ(keychain_->entries().count("chat_priv_key_S_8"), 1u);
        EXPECT_EQ(keychain_->entries().count("e2ee_pass_42"), listing ? 0u : 1u);

        runTask(SecureStorage::clearUser(42));
        EXPECT_EQ(runTask(SecureStorage::getE2eePassword(42)), std::nullopt);
        runTask(SecureStorage::deleteChatPrivKeysForServer("S"));
        EXPECT_EQ(runTask(SecureStorage::chatPrivKeyDeServeur("S")), std::nullopt);
        EXPECT_EQ(keychain_->entries().count("chat_priv_key_S_x1"), listing ? 0u : 1u);
        keychain_->setListingSupported(true);
        runTask(SecureStorage::clearAll());
        keychain_->put("chat_priv_key_S_x1", "");
        runTask(SecureStorage::deleteChatPrivKeysForServer("S"));
    }
}

TEST_F(SecureStorageTest, ClearTokensRunsCallbacksOnlyForTheCurrentServer)
{
    ActiveServerState::instance().setActiveServerId(QStringLiteral("S1"));
    signIn(5);
    QStringList calls;
    SecureStorage::addClearTokensCallback([&calls]() -> QCoro::Task<void> {
        calls << "first";
        throw std::runtime_error("chat engine failed");
        co_return;
    });
    SecureStorage::addClearTokensCallback([&calls]() -> QCoro::Task<void> {
        calls << "second";
        co_return;
    });
    runTask(SecureStorage::saveTokens("a1", "r1", QStringLiteral("S1")));
    runTask(SecureStorage::saveTokens("a2", "r2", QStringLiteral("S2")));
    BrivoCache::instance().write("k", Json(1));
    ActiveServerState::instance().setActiveServerId(QStringLiteral("S2"));
    BrivoCache::instance().write("k", Json(2));
    ActiveServerState::instance().setActiveServerId(QStringLiteral("S1"));

    runTask(SecureStorage::clearTokens(QStringLiteral("S2")));
    EXPECT_TRUE(calls.isEmpty()) << "another server than the current one runs no callback";
    EXPECT_EQ(runTask(SecureStorage::getAccessToken(QStringLiteral("S2"))), std::nullopt);
    EXPECT_FALSE(QDir(dir_.filePath("cache/brivo_cache/S2")).exists());
    EXPECT_EQ(runTask(SecureStorage::getAccessToken(QStringLiteral("S1"))), QStringLiteral("a1"));

    runTask(SecureStorage::clearTokens());
    EXPECT_EQ(calls, (QStringList{"first", "second"})) << "errors are swallowed, order kept";
    EXPECT_EQ(runTask(SecureStorage::getAccessToken()), std::nullopt);
    EXPECT_FALSE(BrivoCache::instance().read("k"));
    EXPECT_TRUE(index().isEmpty());
}

TEST_F(SecureStorageTest, KeychainFailuresReachTheCaller)
{
    keychain_->setFailingKeys({"access_S"});
    EXPECT_THROW(runTask(SecureStorage::saveTokens("a", "r", QStringLiteral("S"))), KeychainError);
    EXPECT_THROW(runTask(SecureStorage::getAccessToken(QStringLiteral("S"))), KeychainError);
    // The refresh token was written alongside and is indexed; the failed one is not.
    EXPECT_EQ(index(), QStringList{"refresh_S"});
    // A corrupt index reads as empty and is replaced by the next write.
    keychain_->put(SecureStorage::kIndexKey, "{not json");
    EXPECT_TRUE(index().isEmpty());
    runTask(SecureStorage::saveChatPrivKeyPour("S", 1, "k"));
    EXPECT_EQ(index(), QStringList{"chat_priv_key_S_1"});
}

}  // namespace
}  // namespace brivo
