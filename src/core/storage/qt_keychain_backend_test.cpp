// Runs against a real Secret Service (a private D-Bus session with an unlocked keyring), as
// CTest's keychain_secret_service test starts it.

#include "core/storage/qt_keychain_backend.h"

#include <QUuid>

#include "core/storage/secure_storage.h"
#include "testing/brivo_test.h"

namespace brivo {
namespace {

using test::runTask;

class QtKeychainTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A service name of its own, so nothing of a real user's keyring is touched.
        backend_ = std::make_shared<QtKeychainBackend>(
            QStringLiteral("brivo-test-") + QUuid::createUuid().toString(QUuid::WithoutBraces));
    }
    void TearDown() override { SecureStorage::setBackend(nullptr); }
    std::shared_ptr<QtKeychainBackend> backend_;
};

TEST_F(QtKeychainTest, ReadsWritesAndDeletesSecrets)
{
    const QString secret = QStringLiteral("eyJ.é’«»\n.sig");
    EXPECT_EQ(runTask(backend_->read("absent")), std::nullopt);
    runTask(backend_->write("k", "first"));
    runTask(backend_->write("k", secret));
    EXPECT_EQ(runTask(backend_->read("k")), secret);
    runTask(backend_->remove("k"));
    EXPECT_EQ(runTask(backend_->read("k")), std::nullopt);
    EXPECT_NO_THROW(runTask(backend_->remove("k"))) << "deleting a missing key succeeds";
    EXPECT_THROW(runTask(backend_->readAll()), KeychainError);
}

TEST_F(QtKeychainTest, SecureStorageListsAndWipesThroughItsIndex)
{
    SecureStorage::setBackend(backend_);
    runTask(SecureStorage::saveTokens("acc", "ref", QStringLiteral("S")));
    runTask(SecureStorage::saveChatPrivKeyPour("S", 3, "cle"));
    EXPECT_EQ(runTask(SecureStorage::getAccessToken(QStringLiteral("S"))), QStringLiteral("acc"));
    EXPECT_EQ(runTask(SecureStorage::chatPrivKeyDeServeur("S")), (ChatPrivKey{"cle", 3}));
    runTask(SecureStorage::clearAll());
    for (const char *key : {"access_S", "refresh_S", "chat_priv_key_S_3", "__brivo_index_cles__"})
        EXPECT_EQ(runTask(backend_->read(key)), std::nullopt) << key;
}

}  // namespace
}  // namespace brivo
