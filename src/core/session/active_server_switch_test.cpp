// One switch of the active server: stored, set at run time, a new principal client, one
// emission; the theme follows it, and whatever listens sees the whole switch already done.

#include "core/api/api_client.h"
#include "core/session/theme_controller.h"
#include "core/storage/active_server_state.h"
#include "core/storage/preferences_store.h"
#include "core/storage/storage_test_support.h"

namespace brivo {
namespace {

// What a follower reads when the switch is announced.
struct Seen {
    std::optional<QString> storedId;
    std::optional<QString> runtimeId;
    std::optional<QString> workspace;
    QString clientUrl;
    std::optional<QString> activeServer;
    std::optional<Argb> brand;
};

class ActiveServerSwitchTest : public test::StorageFixture {
protected:
    void SetUp() override
    {
        StorageFixture::SetUp();
        ApiClient::reset();
        AppPreferences::saveServers({server("a", "https://alpha.example.com/", "#112233"),
                                     server("b", "https://beta.example.com", "#445566")});
        PreferencesStore::instance().setString(AppPreferences::workspaceKey(QStringLiteral("b")),
                                               QStringLiteral("12"));
        ThemeController::instance();  // created before the switch, as at start-up
        connection_ =
            QObject::connect(&ApiClient::instance(), &ApiClient::activeServerChanged, [this]() {
                const std::shared_ptr<HttpClient> client = ApiClient::clientPrincipal();
                const std::optional<SavedServer> &active = ApiClient::instance().activeServer();
                seen_.push_back({AppPreferences::getActiveServerId(),
                                 ActiveServerState::instance().activeServerId(),
                                 ActiveServerState::instance().workspace(),
                                 client ? client->baseUrl() : QString(),
                                 active ? std::optional<QString>(active->id) : std::nullopt,
                                 ThemeController::instance().brand()});
            });
    }
    void TearDown() override
    {
        QObject::disconnect(connection_);
        ApiClient::reset();
        StorageFixture::TearDown();
    }

    static SavedServer server(const char *id, const char *url, const char *color)
    {
        SavedServer s;
        s.id = QString::fromLatin1(id);
        s.url = QString::fromLatin1(url);
        s.name = QStringLiteral("Espace ") + s.id;
        s.primaryColor = QString::fromLatin1(color);
        s.addedAt = QDateTime(QDate(2026, 3, 4), QTime(9, 0));
        return s;
    }

    QMetaObject::Connection connection_;
    std::vector<Seen> seen_;
};

TEST_F(ActiveServerSwitchTest, StartAndSwitchEmitOnceWithEverythingInPlace)
{
    AppPreferences::setActiveServerId(QStringLiteral("a"));
    ApiClient::init();
    ASSERT_EQ(seen_.size(), 1u) << "start-up announces the active server once";
    EXPECT_EQ(seen_[0].runtimeId, QStringLiteral("a"));
    EXPECT_EQ(seen_[0].clientUrl, QStringLiteral("https://alpha.example.com"));
    EXPECT_EQ(seen_[0].activeServer, QStringLiteral("a"));
    EXPECT_EQ(ThemeController::instance().brand(), Argb{0xFF112233});

    ApiClient::updateBaseUrl(QStringLiteral("https://beta.example.com/"), QStringLiteral("b"));
    ASSERT_EQ(seen_.size(), 2u) << "one switch, one emission";
    const Seen &s = seen_[1];
    EXPECT_EQ(s.storedId, QStringLiteral("b")) << "stored before the followers hear of it";
    EXPECT_EQ(s.runtimeId, QStringLiteral("b"));
    EXPECT_EQ(s.workspace, QStringLiteral("12")) << "the workspace remembered for that server";
    EXPECT_EQ(s.clientUrl, QStringLiteral("https://beta.example.com"));
    EXPECT_EQ(s.activeServer, QStringLiteral("b"));
    EXPECT_EQ(ThemeController::instance().brand(), Argb{0xFF445566});
    EXPECT_EQ(SecureStorage::currentServerId(), QStringLiteral("b"));
}

TEST_F(ActiveServerSwitchTest, AnAddressWithoutSavedServerClearsTheBrandAndKeepsTheStoredChoice)
{
    AppPreferences::setActiveServerId(QStringLiteral("a"));
    ApiClient::init();
    ApiClient::updateBaseUrl(QStringLiteral("http://127.0.0.1:8000/"), std::nullopt);
    ASSERT_EQ(seen_.size(), 2u);
    EXPECT_EQ(seen_[1].runtimeId, std::nullopt);
    EXPECT_EQ(seen_[1].activeServer, std::nullopt);
    EXPECT_EQ(seen_[1].clientUrl, QStringLiteral("http://127.0.0.1:8000"));
    EXPECT_EQ(AppPreferences::getActiveServerId(), QStringLiteral("a"));
    EXPECT_EQ(ThemeController::instance().brand(), std::nullopt);
}

TEST_F(ActiveServerSwitchTest, ARedirectMovesTheActiveServerRecordWithoutASwitch)
{
    AppPreferences::setActiveServerId(QStringLiteral("a"));
    ApiClient::init();
    ApiClient::persistCanonicalOrigin(QStringLiteral("https://alpha2.example.com"));
    EXPECT_EQ(seen_.size(), 1u);
    ASSERT_TRUE(ApiClient::instance().activeServer());
    EXPECT_EQ(ApiClient::instance().activeServer()->url,
              QStringLiteral("https://alpha2.example.com"));
    EXPECT_EQ(AppPreferences::getActiveServer()->url, QStringLiteral("https://alpha2.example.com"));
}

}  // namespace
}  // namespace brivo
