#include "features/chat/core/chat_db.h"

#include "testing/brivo_test.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace brivo::chat {
namespace {

using test::runTask;

QString sqlite(const QString &path, const QString &sql)
{
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {path, sql});
    EXPECT_TRUE(p.waitForFinished(30000));
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

Json msg(std::int64_t id, const char *ts)
{
    Json m = {{"id", id}, {"sender_id", 2}, {"encrypted_content", "Y3Q="}, {"nonce", "bg=="}};
    if (ts)
        m["timestamp"] = ts;
    return m;
}

class ChatDbTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::shared_ptr<ChatDb> db;
    void SetUp() override { db = runTask(ChatDb::openFile(dir.filePath(QStringLiteral("t.db")))); }
};

TEST_F(ChatDbTest, TheCliFindsTheSchemaIntegrityAndVersion)
{
    db.reset();
    const QString path = dir.filePath(QStringLiteral("t.db"));
    EXPECT_EQ(sqlite(path, QStringLiteral("PRAGMA user_version")), "1");
    EXPECT_EQ(sqlite(path, QStringLiteral("PRAGMA integrity_check")), "ok");
    EXPECT_EQ(sqlite(path, QStringLiteral("PRAGMA journal_mode")), "wal");
    const QString schema =
        sqlite(path, QStringLiteral("SELECT sql FROM sqlite_master ORDER BY rowid"));
    EXPECT_EQ(
        schema,
        "CREATE TABLE messages (\n          conv TEXT NOT NULL,\n          id INTEGER NOT NULL,\n"
        "          ts INTEGER NOT NULL,\n          json TEXT NOT NULL,\n          PRIMARY KEY "
        "(conv, id)\n"
        "        )\n\nCREATE INDEX messages_ts ON messages (conv, ts)\n"
        "CREATE TABLE outbox (\n          client_id TEXT PRIMARY KEY,\n          conv TEXT NOT "
        "NULL,\n"
        "          frame TEXT NOT NULL,\n          created INTEGER NOT NULL\n        )\n\n"
        "CREATE TABLE kv (k TEXT PRIMARY KEY, v TEXT NOT NULL)");
}

TEST_F(ChatDbTest, MessagesPagesAndDeletes)
{
    const ConvKey k = ConvKey::dm(2);
    const int before = db->statementCount();
    runTask(db->upsertMessages(k, {}));
    EXPECT_EQ(db->statementCount(), before);  // no statement, no transaction
    std::vector<Json> rows;
    for (int i = 1; i <= 100; ++i)
        rows.push_back(msg(i, i == 50 ? nullptr : "2026-01-01T10:00:00Z"));
    rows.push_back(msg(0, "2026-01-01T10:00:00Z"));
    rows.push_back({{"message_id", 300}, {"timestamp", "2026-01-02T10:00:00Z"}});
    runTask(db->upsertMessages(k, rows));
    runTask(db->upsertMessages(k, {msg(7, "2026-01-03T10:00:00Z")}));  // later JSON wins
    EXPECT_EQ(runTask(db->maxId(k)), 300);
    const auto page = runTask(db->latest(k));
    ASSERT_EQ(page.size(), 80u);
    EXPECT_EQ(page.back()["id"], 7);
    EXPECT_EQ(page[page.size() - 2]["message_id"], 300);
    EXPECT_EQ(page[page.size() - 3]["id"], 100);  // same ts: by id
    const auto older = runTask(db->latest(k, 20));
    ASSERT_EQ(older.size(), 19u);
    EXPECT_EQ(older.front()["id"], 1);
    EXPECT_EQ(runTask(db->all(k)).front()["id"], 50);  // no timestamp: ts 0, first in time
    runTask(db->deleteMessages(k, {1, 2, 3}));
    EXPECT_EQ(runTask(db->all(k)).size(), 98u);
    runTask(db->poserSuivi(k, 300));
    EXPECT_EQ(runTask(db->suivi(k)), 300);
    runTask(db->set(ChatDb::cleSuivi(k), QStringLiteral("abc")));
    EXPECT_FALSE(runTask(db->suivi(k)));
    runTask(db->clearConversation(k));
    EXPECT_TRUE(runTask(db->all(k)).empty());
    EXPECT_FALSE(runTask(db->get(ChatDb::cleSuivi(k))));
}

TEST_F(ChatDbTest, OutboxKeepsInsertionOrderAndSkipsBadRows)
{
    for (int i = 0; i < 5; ++i)
        runTask(db->outboxPut(QStringLiteral("c%1").arg(i), ConvKey::group(3), {{"n", i}}));
    db.reset();
    const QString path = dir.filePath(QStringLiteral("t.db"));
    sqlite(path, QStringLiteral("INSERT INTO outbox VALUES ('bad', 'zz:1', '{}', 0)"));
    db = runTask(ChatDb::openFile(path));
    const auto rows = runTask(db->outboxAll());
    ASSERT_EQ(rows.size(), 5u);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(rows[i].frame["n"], i);
    runTask(db->outboxRemove(QStringLiteral("c0")));
    EXPECT_EQ(runTask(db->outboxAll()).size(), 4u);
}

TEST_F(ChatDbTest, AClosedHandleGivesEveryFallback)
{
    const ConvKey k = ConvKey::group(1);
    runTask(db->upsertMessages(k, {msg(1, "2026-01-01T10:00:00Z")}));
    runTask(db->close());
    EXPECT_FALSE(db->ouverte());
    EXPECT_FALSE(runTask(db->get(QStringLiteral("x"))));
    EXPECT_NO_THROW(runTask(db->set(QStringLiteral("x"), QStringLiteral("y"))));
    EXPECT_FALSE(runTask(db->maxId(k)));
    EXPECT_TRUE(runTask(db->latest(k)).empty());
    EXPECT_TRUE(runTask(db->all(k)).empty());
    EXPECT_TRUE(runTask(db->everything()).empty());
    EXPECT_TRUE(runTask(db->outboxAll()).empty());
    EXPECT_NO_THROW(runTask(db->upsertMessages(k, {msg(2, nullptr)})));
    EXPECT_NO_THROW(runTask(db->deleteMessages(k, {1})));
    EXPECT_NO_THROW(runTask(db->outboxPut(QStringLiteral("c"), k, Json::object())));
}

}  // namespace
}  // namespace brivo::chat
