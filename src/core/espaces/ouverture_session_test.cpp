// Opening the session against the stand-in: real end-to-end keys in the in-memory keychain,
// the published user, the server's last use and the live services started in order.

#include "core/espaces/ouverture_session.h"

#include "core/crypto/e2ee_key_service.h"
#include "core/espaces/resumes_espaces.h"
#include "core/realtime/stand_in_session_test_support.h"

namespace brivo {
namespace {

using test::runTask;

class OuvertureSessionTest : public test::StandInSessionFixture {
protected:
    const QString password = QStringLiteral("mot-de-passe-e2ee");
    std::vector<std::string> order;
    UserModel user;

    void SetUp() override
    {
        StandInSessionFixture::SetUp();
        E2eeKeyService::lock();
        DemarrageServices::effacer();
        DemarrageServices::avantSocket([this]() -> QCoro::Task<void> {
            order.push_back(RealtimeHub::instance().started() ? "push après socket" : "push");
            co_return;
        });
        DemarrageServices::apresSocket([this]() -> QCoro::Task<void> {
            order.push_back(RealtimeHub::instance().connecte() ? "appels" : "appels sans socket");
            co_return;
        });
        user.id = 1;
    }
    void TearDown() override
    {
        DemarrageServices::effacer();
        E2eeKeyService::lock();
        StandInSessionFixture::TearDown();
    }
    void keepPassword(const QString &value)
    {
        runTask(SecureStorage::backend().write(QStringLiteral("e2ee_pass_1"), value));
    }
};

TEST_F(OuvertureSessionTest, KeysFromTheKeychainUserPublishedServicesStartedInOrder)
{
    runTask(E2eeKeyService::setupKeys(password, 1));
    E2eeKeyService::lock();
    keepPassword(QStringLiteral("ne sert pas"));  // never needed when the keychain copy opens

    runTask(ouvrirSessionActive(user));
    EXPECT_TRUE(E2eeKeyService::isUnlocked());
    ASSERT_TRUE(AppSession::instance().user());
    EXPECT_EQ(AppSession::instance().user()->id, 1);
    EXPECT_TRUE(ResumesEspaces::derniereUtilisation(serverId).has_value());
    EXPECT_TRUE(RealtimeHub::instance().connecte());
    EXPECT_EQ(order, (std::vector<std::string>{"push", "appels"}));
}

TEST_F(OuvertureSessionTest, LockedKeysDoNotStopTheOpening)
{
    struct Row {
        const char *name;
        std::optional<QString> kept;
        bool unlocked;
    } rows[] = {
        {"no kept password", std::nullopt, false},
        {"a kept password that no longer unlocks", QStringLiteral("ancien"), false},
        {"the kept password unlocks", QStringLiteral("mot-de-passe-e2ee"), true},
    };
    runTask(E2eeKeyService::setupKeys(password, 1));
    for (const Row &row : rows) {
        E2eeKeyService::lock();
        // Without the keychain copy only the kept password can open the keys.
        runTask(SecureStorage::deleteChatPrivKey(1));
        runTask(SecureStorage::deleteE2eePassword(1));
        if (row.kept)
            keepPassword(*row.kept);
        AppSession::instance().setUser(std::nullopt);
        runTask(ouvrirSessionActive(user));
        EXPECT_EQ(E2eeKeyService::isUnlocked(), row.unlocked) << row.name;
        EXPECT_TRUE(AppSession::instance().user()) << row.name;
    }
}

TEST_F(OuvertureSessionTest, WithoutASavedServerNoLastUseIsRecorded)
{
    ApiClient::updateBaseUrl(service->baseUrl().toString(), std::nullopt);
    runTask(ouvrirSessionActive(user));
    EXPECT_TRUE(AppSession::instance().user());
    EXPECT_FALSE(ResumesEspaces::derniereUtilisation(serverId).has_value());
}

TEST_F(OuvertureSessionTest, FailingLiveServicePropagatesAfterTheUserIsPublished)
{
    DemarrageServices::apresSocket([]() -> QCoro::Task<void> {
        throw std::runtime_error("service d’appels indisponible");
        co_return;
    });
    EXPECT_THROW(runTask(ouvrirSessionActive(user)), std::runtime_error);
    EXPECT_TRUE(AppSession::instance().user());
}

TEST(MobileHooks, AnswerWithoutEffect)
{
    EXPECT_TRUE(runTask(TempsReelAndroid::avantPartageEcran()));
    runTask(TempsReelAndroid::demarrer());
    runTask(TempsReelAndroid::restaurerSiSansEcran());
    EXPECT_EQ(&EcouteEspaces::instance(), &EcouteEspaces::instance());
}

}  // namespace
}  // namespace brivo
