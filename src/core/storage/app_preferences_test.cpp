#include "core/storage/app_preferences.h"

#include <QFile>

#include "core/adresses/server_address.h"
#include "core/storage/storage_test_support.h"

namespace brivo {
namespace {

class AppPreferencesTest : public test::StorageFixture {
protected:
    static SavedServer server(QString id, QString url)
    {
        SavedServer s;
        s.id = std::move(id);
        s.url = std::move(url);
        s.name = QStringLiteral("Instance ") + s.id;
        s.addedAt = QDateTime(QDate(2026, 3, 1), QTime(10, 30, 5, 120));
        return s;
    }
    void writeFile(const QByteArray &bytes)
    {
        QFile f(prefsPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
};

TEST_F(AppPreferencesTest, StoreKeepsAnyKeyAcrossReopenAndSetAsideACorruptFile)
{
    auto &prefs = PreferencesStore::instance();
    const QString odd = QStringLiteral("brivo-workspace-a/b c=d\\é");
    prefs.setString(odd, QStringLiteral("12"));
    prefs.setBool(QStringLiteral("flag"), true);
    prefs.setValue(QStringLiteral("n"), Json(3));
    EXPECT_THROW(prefs.setValue(QStringLiteral("obj"), Json::object()), StorageError);
    reopenPreferences();
    auto &again = PreferencesStore::instance();
    EXPECT_EQ(again.string(odd), QStringLiteral("12"));
    EXPECT_EQ(again.boolean(QStringLiteral("flag")), true);
    EXPECT_EQ(again.string(QStringLiteral("flag")), std::nullopt) << "kinds stay apart";
    EXPECT_FALSE(again.contains(QStringLiteral("obj")));

    // A damaged file is kept aside, never overwritten.
    writeFile("{\"saved_servers\": \"[...");
    reopenPreferences();
    EXPECT_FALSE(PreferencesStore::instance().contains(odd));
    const auto aside = QDir(QFileInfo(prefsPath()).absolutePath())
                           .entryList({QStringLiteral("preferences.json.corrupt-*")});
    ASSERT_EQ(aside.size(), 1);
    PreferencesStore::instance().setBool(QStringLiteral("flag"), false);
    QFile kept(QFileInfo(prefsPath()).absolutePath() + "/" + aside.first());
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("{\"saved_servers\": \"[..."));
}

TEST_F(AppPreferencesTest, FailedWriteThrowsAndKeepsThePreviousValues)
{
    // The folder of the file is a plain file: nothing can be written there.
    QFile blocker(dir_.filePath(QStringLiteral("blocked")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    PreferencesStore store(dir_.filePath(QStringLiteral("blocked/preferences.json")));
    EXPECT_THROW(store.setString(QStringLiteral("k"), QStringLiteral("v")), StorageError);
    EXPECT_FALSE(store.contains(QStringLiteral("k")));
}

TEST_F(AppPreferencesTest, SavedServerListsDecodeWholeOrNotAtAll)
{
    struct Case {
        const char *name;
        const char *json;
        int count;  // -1: unreadable
    };
    const Case cases[] = {
        {"complete",
         R"([{"id":"a","url":"https://x","name":"X","logo_url":null,"primary_color":"#112233","added_at":"2026-01-02T03:04:05.678"}])",
         1},
        {"no colour",
         R"([{"id":"a","url":"https://x","name":"X","added_at":"2026-01-02T03:04:05"}])", 1},
        {"offset date",
         R"([{"id":"a","url":"u","name":"X","added_at":"2026-01-02T03:04:05.123456Z"}])", 1},
        {"one lacks name",
         R"([{"id":"a","url":"u","name":"X","added_at":"2026-01-02T03:04:05"},{"id":"b","url":"v","added_at":"2026-01-02T03:04:05"}])",
         -1},
        {"bad date", R"([{"id":"a","url":"u","name":"X","added_at":"hier"}])", -1},
        {"id not text", R"([{"id":1,"url":"u","name":"X","added_at":"2026-01-02T03:04:05"}])", -1},
        {"colour not text",
         R"([{"id":"a","url":"u","name":"X","primary_color":5,"added_at":"2026-01-02T03:04:05"}])",
         -1},
        {"not an array", R"({"id":"a"})", -1},
        {"not json", "[{", -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto list = SavedServer::decode(QString::fromUtf8(c.json));
        EXPECT_EQ(list ? int(list->size()) : -1, c.count);
        PreferencesStore::instance().setString(AppPreferences::kSavedServers,
                                               QString::fromUtf8(c.json));
        EXPECT_EQ(int(AppPreferences::getServers().size()), std::max(c.count, 0));
    }
    const auto plain = SavedServer::decode(QString::fromUtf8(cases[1].json));
    EXPECT_EQ(plain->first().primaryColor, QStringLiteral("#24B4B1"));
    EXPECT_EQ(plain->first().logoUrl, std::nullopt);

    // Round trip, date to the millisecond.
    const QList<SavedServer> servers{server("a", "https://a.example"),
                                     server("b", "http://b:8000")};
    EXPECT_EQ(SavedServer::decode(SavedServer::encode(servers)), servers);
}

TEST_F(AppPreferencesTest, UpsertMatchesByAddressRemoveForgetsTheActiveId)
{
    AppPreferences::upsertServer(server("1", "https://a.example"));
    AppPreferences::upsertServer(server("2", "https://b.example"));
    auto list = AppPreferences::upsertServer(server("3", "https://a.example"));
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].id, "3") << "same address: replaced in place";
    list = AppPreferences::upsertServer(server("4", "https://a.example/"));
    EXPECT_EQ(list.size(), 3) << "addresses compare exactly";

    AppPreferences::setActiveServerId("2");
    EXPECT_EQ(AppPreferences::getActiveServer()->url, "https://b.example");
    AppPreferences::removeServer("3");
    EXPECT_EQ(AppPreferences::getActiveServerId(), QStringLiteral("2"));
    AppPreferences::removeServer("2");
    EXPECT_EQ(AppPreferences::getActiveServerId(), std::nullopt);
    EXPECT_EQ(AppPreferences::getActiveServer(), std::nullopt);
    AppPreferences::setActiveServerId("gone");
    EXPECT_EQ(AppPreferences::getActiveServer(), std::nullopt);

    EXPECT_TRUE(AppPreferences::replaceServer(server("4", "https://c.example")));
    EXPECT_EQ(AppPreferences::getServers().last().url, "https://c.example");
    EXPECT_FALSE(AppPreferences::replaceServer(server("9", "https://d.example")));
}

TEST_F(AppPreferencesTest, AddressesAreNormalisedWhenStoredAndLookedUp)
{
    const QString own = QStringLiteral("https://app.") + serviceDomain();
    AppPreferences::upsertServer(server("1", own));
    QString typed = own;
    typed.replace(0, 5, QStringLiteral("http"));
    EXPECT_EQ(AppPreferences::serverForUrl(typed + "/")->id, "1");
    EXPECT_EQ(AppPreferences::serverForUrl(QStringLiteral("http://other.test")), std::nullopt);

    AppPreferences::setApiUrl(QStringLiteral("  http://other.test:8000// "));
    EXPECT_EQ(AppPreferences::getApiUrl(), QStringLiteral("http://other.test:8000"));
    AppPreferences::clearApiUrl();
    EXPECT_EQ(AppPreferences::getApiUrl(), std::nullopt);
}

TEST_F(AppPreferencesTest, QrMigrationFlagRemovesTheOlderPairingFlag)
{
    PreferencesStore::instance().setBool(AppPreferences::kDevicePaired, true);
    EXPECT_FALSE(AppPreferences::migrationQrFaite());
    AppPreferences::marquerMigrationQrFaite();
    EXPECT_TRUE(AppPreferences::migrationQrFaite());
    EXPECT_FALSE(PreferencesStore::instance().contains(AppPreferences::kDevicePaired));
}

TEST_F(AppPreferencesTest, ActiveServerStateRemembersWorkspacesAndPointsTheKeychain)
{
    auto &prefs = PreferencesStore::instance();
    prefs.setString(QStringLiteral("brivo-workspace-local"), QStringLiteral("root"));
    prefs.setString(QStringLiteral("brivo-workspace-S1"), QStringLiteral("17"));
    prefs.setString(QStringLiteral("brivo-workspace-S2"), QString());
    EXPECT_EQ(ActiveServerState::projetMemorise(std::nullopt), QStringLiteral("root"));
    EXPECT_EQ(ActiveServerState::projetMemorise(QStringLiteral("S1")), QStringLiteral("17"));
    EXPECT_EQ(ActiveServerState::projetMemorise(QStringLiteral("S2")), std::nullopt);
    EXPECT_EQ(ActiveServerState::projetMemorise(QStringLiteral("S3")), std::nullopt);

    auto &state = ActiveServerState::instance();
    int workspaceSignals = 0;
    QObject context;  // ends the connection with the test
    QObject::connect(&state, &ActiveServerState::workspaceChanged, &context,
                     [&workspaceSignals]() { ++workspaceSignals; });
    state.setActiveServerId(QStringLiteral("S1"));
    EXPECT_EQ(SecureStorage::currentServerId(), QStringLiteral("S1"));
    state.setWorkspace(QStringLiteral("17"));
    state.setWorkspace(QStringLiteral("17"));
    EXPECT_EQ(workspaceSignals, 1);
    state.setActiveServerId(std::nullopt);
    EXPECT_EQ(SecureStorage::currentServerId(), std::nullopt);
}

}  // namespace
}  // namespace brivo
