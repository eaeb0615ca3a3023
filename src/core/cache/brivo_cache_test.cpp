#include "core/cache/brivo_cache.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <sys/stat.h>

#include "core/storage/storage_test_support.h"
#include "testing/brivo_test.h"

namespace brivo {
namespace {

using test::runTask;

class BrivoCacheTest : public test::StorageFixture {
protected:
    void SetUp() override
    {
        StorageFixture::SetUp();
        Clock::setInstance(&clock_);
    }
    void TearDown() override
    {
        Clock::setInstance(nullptr);
        StorageFixture::TearDown();
    }
    BrivoCache &cache() { return BrivoCache::instance(); }
    QString root() { return dir_.filePath(QStringLiteral("cache/brivo_cache")); }
    QStringList files()
    {
        QStringList out;
        QDirIterator it(root(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            out << it.next().mid(root().size() + 1);
        out.sort();
        return out;
    }
    void overwrite(const QString &key, const QByteArray &bytes)
    {
        QFile f(*cache().fileOf(key));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        cache().dropMemory();
    }
    FakeClock clock_;
};

TEST_F(BrivoCacheTest, NothingIsCachedWhileNobodyIsSignedIn)
{
    EXPECT_EQ(cache().write("home", Json(1)), std::nullopt);
    EXPECT_EQ(cache().read("home"), std::nullopt);
    EXPECT_TRUE(files().isEmpty());
}

TEST_F(BrivoCacheTest, ScopeAndKeysMapToDistinctFilesInsideTheRoot)
{
    signIn(42);
    ActiveServerState::instance().setActiveServerId(QStringLiteral("srv-1"));
    const QStringList keys{"home", "a/b c", "a_b_c", "../../escape", "", "é"};
    for (int i = 0; i < keys.size(); ++i)
        ASSERT_TRUE(cache().write(keys[i], Json(i)));
    ActiveServerState::instance().setWorkspace(QStringLiteral("../7"));
    cache().write("home", Json("ws"));

    const auto names = files();
    ASSERT_EQ(names.size(), keys.size() + 1) << names.join(", ").toStdString();
    for (const auto &name : names) {
        EXPECT_TRUE(name.startsWith("srv-1/42/")) << name.toStdString();
        EXPECT_FALSE(name.contains("..")) << name.toStdString();
    }
    EXPECT_TRUE(names.contains("srv-1/42/defaut/home.json"));
    EXPECT_TRUE(std::any_of(names.begin(), names.end(), [](const QString &n) {
        return n.startsWith("srv-1/42/defaut/a_b_c~");
    })) << "a key with / and spaces keeps its shape, with a digest against collisions";

    // Every key reads back its own value after a restart (memory dropped).
    cache().dropMemory();
    EXPECT_EQ(cache().read("home")->data, Json("ws"));
    ActiveServerState::instance().setWorkspace(std::nullopt);
    for (int i = 0; i < keys.size(); ++i)
        EXPECT_EQ(cache().read(keys[i])->data, Json(i)) << keys[i].toStdString();
    EXPECT_EQ(cache().read("home")->savedAt, clock_.now());
}

TEST_F(BrivoCacheTest, FoldersAndFilesAreTheUsersAlone)
{
    signIn(42);
    ActiveServerState::instance().setActiveServerId(QStringLiteral("srv-1"));
    // A root left open by an older version is closed on the next write.
    ASSERT_TRUE(QDir().mkpath(root()));
    ASSERT_TRUE(QFile::setPermissions(root(), QFile::Permissions(0x7755)));
    ASSERT_TRUE(cache().write("home", Json::object({{"jeton", "x"}})));
    const auto mode = [](const QString &path) {
        struct stat info {};
        EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
        return info.st_mode & 0777;
    };
    EXPECT_EQ(mode(root()), 0700u);
    EXPECT_EQ(mode(root() + "/srv-1"), 0700u);
    EXPECT_EQ(mode(root() + "/srv-1/42"), 0700u);
    EXPECT_EQ(mode(root() + "/srv-1/42/defaut"), 0700u);
    EXPECT_EQ(mode(root() + "/srv-1/42/defaut/home.json"), 0600u);
}

TEST_F(BrivoCacheTest, DamagedOrForeignFilesReadAsAbsentAndAreReplaced)
{
    signIn(1);
    cache().write("k", Json::array({1, 2}));
    const QByteArray cases[] = {
        "not json",
        R"([1])",
        R"({"v":2,"saved_at":"2026-01-01T00:00:00.000","data":1})",
        R"({"v":1,"saved_at":"hier","data":1})",
        R"({"v":1,"saved_at":"2026-01-01T00:00:00.000","key":"other","data":1})",
    };
    for (const auto &bytes : cases) {
        SCOPED_TRACE(bytes.toStdString());
        overwrite("k", bytes);
        EXPECT_EQ(cache().read("k"), std::nullopt);
    }
    overwrite("k", R"({"v":1,"saved_at":"2026-01-01T08:00:00.000","data":{"x":1}})");
    EXPECT_EQ(cache().read("k")->data, (Json{{"x", 1}}));
    cache().write("k", Json(3));
    cache().dropMemory();
    EXPECT_EQ(cache().read("k")->data, Json(3));
}

TEST_F(BrivoCacheTest, StaleWhileRevalidate)
{
    signIn(1);
    struct Delivery {
        int value;
        bool fromCache;
        bool noNetwork;
    };
    auto run = [this](std::optional<int> cached, bool fetchFails, bool skipCached, bool badCache) {
        cache().clearAll();
        if (cached)
            cache().write("k", badCache ? Json("not a number") : Json(*cached));
        std::vector<Delivery> out;
        auto fetch = [fetchFails]() -> QCoro::Task<Json> {
            if (fetchFails)
                throw BrivoApiError::reseau();
            co_return Json(99);
        };
        auto deliver = [&out](const int &v, const CacheStatus &s) {
            out.push_back({v, s.fromCache, s.noNetwork()});
        };
        auto decode = [](const Json &j) -> int { return j.get<int>(); };
        runTask(cache().swr<int>("k", fetch, deliver, decode, skipCached));
        return out;
    };

    auto both = run(5, false, false, false);
    ASSERT_EQ(both.size(), 2u);
    EXPECT_TRUE(both[0].fromCache && both[0].value == 5);
    EXPECT_TRUE(!both[1].fromCache && both[1].value == 99);
    EXPECT_EQ(cache().read("k")->data, Json(99)) << "the fresh value is written";

    auto offline = run(5, true, false, false);
    ASSERT_EQ(offline.size(), 2u);
    EXPECT_TRUE(offline[1].fromCache && offline[1].noNetwork && offline[1].value == 5);

    auto skipped = run(5, false, true, false);
    ASSERT_EQ(skipped.size(), 1u);
    EXPECT_FALSE(skipped[0].fromCache);

    auto undecodable = run(5, false, false, true);
    ASSERT_EQ(undecodable.size(), 1u);
    EXPECT_EQ(undecodable[0].value, 99);

    EXPECT_THROW(run(std::nullopt, true, false, false), BrivoApiError);
}

TEST_F(BrivoCacheTest, ClearServerKeepsOtherServers)
{
    signIn(1);
    auto &state = ActiveServerState::instance();
    for (const char *id : {"A", "B"}) {
        state.setActiveServerId(QString::fromLatin1(id));
        cache().write("k", Json(id));
    }
    state.setActiveServerId(QStringLiteral("A"));
    cache().clearServer();
    EXPECT_EQ(cache().read("k"), std::nullopt);
    EXPECT_FALSE(QDir(root() + "/A").exists());
    state.setActiveServerId(QStringLiteral("B"));
    EXPECT_EQ(cache().read("k")->data, Json("B"));
    cache().clearAll();
    EXPECT_FALSE(QDir(root()).exists());
    EXPECT_EQ(cache().read("k"), std::nullopt);
}

}  // namespace
}  // namespace brivo
