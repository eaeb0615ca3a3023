// What the app stored survives a restart, and a process killed in the middle of a write
// leaves the previous files whole. The writing side runs in a child process: this same test
// executable, running one of the DISABLED_ child tests below.

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <csignal>

#include "core/storage/app_preferences.h"
#include "core/storage/storage_test_support.h"

namespace brivo {
namespace {

const char *kDirVar = "BRIVO_STORAGE_CHILD_DIR";

// Points the stores at the folder given by the parent.
void useChildFolder()
{
    const QString dir = qEnvironmentVariable(kDirVar);
    ASSERT_FALSE(dir.isEmpty()) << "run by StorageRestartTest only";
    PreferencesStore::setInstance(
        std::make_shared<PreferencesStore>(dir + "/config/preferences.json"));
    BrivoCache::instance().setRoot(dir + "/cache/brivo_cache");
}

SavedServer server(const QString &id, const QString &url)
{
    SavedServer s;
    s.id = id;
    s.url = url;
    s.name = "Instance " + id;
    s.primaryColor = "#1D3557";
    s.addedAt = QDateTime(QDate(2026, 2, 3), QTime(4, 5, 6, 789));
    return s;
}

void signInOn(const QString &serverId, const QString &workspace)
{
    UserModel user;
    user.id = 77;
    AppSession::instance().setUser(user);
    ActiveServerState::instance().setActiveServerId(serverId);
    ActiveServerState::instance().setWorkspace(workspace);
}

TEST(StorageRestartChild, DISABLED_WriteSession)
{
    useChildFolder();
    AppPreferences::upsertServer(server("S1", "https://un.example"));
    AppPreferences::upsertServer(server("S2", "http://deux.test:8000"));
    AppPreferences::setActiveServerId("S2");
    AppPreferences::setApiUrl("http://deux.test:8000/");
    PreferencesStore::instance().setString(AppPreferences::workspaceKey(QStringLiteral("S2")),
                                           "12");
    signInOn("S2", "12");
    ASSERT_TRUE(BrivoCache::instance().write("accueil/tableau", Json{{"cartes", {1, 2, 3}}}));
}

// Rewrites a large preference and a large cache entry forever, announcing each round; the
// parent kills it at some point of a write.
TEST(StorageRestartChild, DISABLED_WriteForever)
{
    useChildFolder();
    signInOn("S1", "root");
    for (int round = 0;; ++round) {
        const std::string fill(4 << 20, char('a' + round % 26));
        printf("round %d\n", round);
        fflush(stdout);
        PreferencesStore::instance().setValue("gros", Json(fill));
        BrivoCache::instance().write("gros", Json(fill));
    }
}

class StorageRestartTest : public test::StorageFixture {
protected:
    QProcess *startChild(const char *test)
    {
        auto *child = new QProcess();
        children_.emplace_back(child);
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert(kDirVar, dir_.path());
        child->setProcessEnvironment(env);
        child->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child->start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--gtest_also_run_disabled_tests"),
                      QStringLiteral("--gtest_filter=StorageRestartChild.") + test});
        return child;
    }
    std::vector<std::unique_ptr<QProcess>> children_;
};

TEST_F(StorageRestartTest, SessionSurvivesARestart)
{
    QProcess *child = startChild("DISABLED_WriteSession");
    ASSERT_TRUE(child->waitForFinished(120000));
    ASSERT_EQ(child->exitCode(), 0) << child->readAllStandardOutput().toStdString();

    // This process never wrote: everything below comes from the files.
    PreferencesStore::setInstance(
        std::make_shared<PreferencesStore>(dir_.path() + "/config/preferences.json"));
    BrivoCache::instance().setRoot(dir_.path() + "/cache/brivo_cache");
    EXPECT_EQ(AppPreferences::getServers(),
              (QList<SavedServer>{server("S1", "https://un.example"),
                                  server("S2", "http://deux.test:8000")}));
    EXPECT_EQ(AppPreferences::getActiveServer()->id, "S2");
    EXPECT_EQ(AppPreferences::getApiUrl(), QStringLiteral("http://deux.test:8000"));
    EXPECT_EQ(ActiveServerState::projetMemorise(QStringLiteral("S2")), QStringLiteral("12"));
    signInOn("S2", *ActiveServerState::projetMemorise(QStringLiteral("S2")));
    auto entry = BrivoCache::instance().read("accueil/tableau");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->data, (Json{{"cartes", {1, 2, 3}}}));
}

TEST_F(StorageRestartTest, KilledWriterLeavesWholeFiles)
{
    QProcess *child = startChild("DISABLED_WriteForever");
    // Killed once a few rounds have completed, while the next one is being written.
    int rounds = 0;
    while (rounds < 4) {
        ASSERT_TRUE(child->waitForReadyRead(120000)) << "the writer stopped";
        while (child->canReadLine())
            if (child->readLine().startsWith("round "))
                ++rounds;
    }
    ::kill(static_cast<pid_t>(child->processId()), SIGKILL);
    ASSERT_TRUE(child->waitForFinished(60000));

    auto whole = [](const Json &value) {
        if (!value.is_string())
            return false;
        const auto &s = value.get_ref<const std::string &>();
        return s.size() == (4u << 20) && s.find_first_not_of(s.front()) == std::string::npos;
    };
    PreferencesStore prefs(dir_.path() + "/config/preferences.json");
    ASSERT_TRUE(prefs.value("gros")) << "the preferences file is whole and readable";
    EXPECT_TRUE(whole(*prefs.value("gros")));
    EXPECT_TRUE(QDir(dir_.path() + "/config").entryList({"*.corrupt-*"}).isEmpty());

    BrivoCache::instance().setRoot(dir_.path() + "/cache/brivo_cache");
    signInOn("S1", "root");
    auto entry = BrivoCache::instance().read("gros");
    ASSERT_TRUE(entry) << "the cache file is whole and readable";
    EXPECT_TRUE(whole(entry->data));
}

}  // namespace
}  // namespace brivo
