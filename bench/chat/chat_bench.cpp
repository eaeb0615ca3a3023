// The chat engine's budgets: a 200-message page written into a 100,000-message conversation
// and the newest page read back (against the same statements on the raw SQLite API), the UI
// stall while 1,200 messages decrypt, a 25 MiB blob sealed off the UI thread, and live
// messages merged into a 5,000-message room.

#include "features/chat/core/chat_crypto.h"
#include "features/chat/core/chat_db.h"
#include "features/chat/core/chat_room.h"
#include "features/chat/core/chat_store.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <sqlite3.h>

#include "../bench_main.h"

namespace {

using namespace brivo;
using namespace brivo::chat;

template <typename T>
T runTask(QCoro::Task<T> task)
{
    QEventLoop loop;
    std::optional<T> value;
    auto wrap = [](QCoro::Task<T> t, std::optional<T> &v, QEventLoop &l) -> QCoro::Task<> {
        v.emplace(co_await std::move(t));
        l.quit();
    };
    auto running = wrap(std::move(task), value, loop);
    if (!value)
        loop.exec();
    return std::move(*value);
}

void runVoid(QCoro::Task<void> task)
{
    runTask([](QCoro::Task<void> t) -> QCoro::Task<bool> {
        co_await std::move(t);
        co_return true;
    }(std::move(task)));
}

// Runs the task with a 1 ms ticker on the event loop; the longest gap between ticks.
template <typename T>
qint64 longestStall(QCoro::Task<T> task)
{
    QEventLoop loop;
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0, worst = 0;
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&]() {
        const qint64 now = clock.elapsed();
        worst = std::max(worst, now - last);
        last = now;
    });
    ticker.start();
    bool done = false;
    auto wrap = [](QCoro::Task<T> t, bool &d, QEventLoop &l) -> QCoro::Task<> {
        co_await std::move(t);
        d = true;
        l.quit();
    };
    auto running = wrap(std::move(task), done, loop);
    if (!done)
        loop.exec();
    return std::max(worst, clock.elapsed() - last);
}

Json message(std::int64_t id, std::int64_t sec)
{
    return {{"id", id},
            {"sender_id", 2},
            {"recipient_id", 1},
            {"encrypted_content", "uSGv2yq9i6oKpX0iQ5y2yQ1c0W3l2m8fZB0aXk9n4Q2p6kU="},
            {"nonce", "c2ZzZGZzZGZzZGZzZGZzZGZzZGZzZGZz"},
            {"key_version", 1},
            {"timestamp", ss(ChatTime::fromMs(1767225600000 + sec * 1000).iso())},
            {"reactions", Json::array()},
            {"attachments", Json::array()},
            {"meta", Json::object()}};
}

struct BigDb {
    QTemporaryDir dir;
    std::shared_ptr<ChatDb> db;
    std::int64_t next = 100001;
    BigDb()
    {
        db = runTask(ChatDb::openFile(dir.filePath(QStringLiteral("big.db"))));
        for (int start = 1; start <= 100000; start += 5000) {
            std::vector<Json> page;
            for (int i = start; i < start + 5000; ++i)
                page.push_back(message(i, i));
            runVoid(db->upsertMessages(ConvKey::dm(2), page));
        }
    }
};

BigDb &big()
{
    static BigDb b;  // its temporary folder goes at exit
    return b;
}

void BM_UpsertPage200(benchmark::State &state)
{
    BigDb &b = big();
    for (auto _ : state) {
        std::vector<Json> page;
        for (int i = 0; i < 200; ++i, ++b.next)
            page.push_back(message(b.next, b.next));
        runVoid(b.db->upsertMessages(ConvKey::dm(2), page));
    }
}
BENCHMARK(BM_UpsertPage200)->Unit(benchmark::kMillisecond);

void BM_Latest(benchmark::State &state)
{
    BigDb &b = big();
    for (auto _ : state) {
        const auto rows = runTask(b.db->latest(ConvKey::dm(2)));
        if (rows.size() != 80)
            state.SkipWithError("short page");
    }
}
BENCHMARK(BM_Latest)->Unit(benchmark::kMillisecond);

// The peer: the same two statements on the raw SQLite C API, on the calling thread.
void BM_RawSqlitePeer(benchmark::State &state)
{
    BigDb &b = big();
    sqlite3 *db = nullptr;
    sqlite3_open(b.db->path().toUtf8().constData(), &db);
    sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    std::int64_t id = 5000000;
    for (auto _ : state) {
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(
            db, "INSERT OR REPLACE INTO messages (conv, id, ts, json) VALUES (?, ?, ?, ?)", -1, &st,
            nullptr);
        for (int i = 0; i < 200; ++i, ++id) {
            const std::string json = message(id, id).dump();
            sqlite3_bind_text(st, 1, "dm:3", -1, SQLITE_STATIC);
            sqlite3_bind_int64(st, 2, id);
            sqlite3_bind_int64(st, 3, id);
            sqlite3_bind_text(st, 4, json.data(), int(json.size()), SQLITE_TRANSIENT);
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_prepare_v2(
            db, "SELECT json FROM messages WHERE conv = ? ORDER BY ts DESC, id DESC LIMIT 80", -1,
            &st, nullptr);
        sqlite3_bind_text(st, 1, "dm:2", -1, SQLITE_STATIC);
        int n = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            benchmark::DoNotOptimize(
                parseJson(QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)))));
            ++n;
        }
        sqlite3_finalize(st);
        if (n != 80)
            state.SkipWithError("short page");
    }
    sqlite3_close(db);
}
BENCHMARK(BM_RawSqlitePeer)->Unit(benchmark::kMillisecond);

void BM_DecryptAll1200Stall(benchmark::State &state)
{
    ChatStore &store = ChatStore::instance();
    const QByteArray key = ChatCrypto::randomBytes(32);
    store.crypto.rememberGdk(7, 1, key);
    std::vector<Json> objects;
    for (int i = 0; i < 1200; ++i) {
        const SealedText s =
            ChatCrypto::seal(key, QStringLiteral("Message numéro %1 du groupe").arg(i));
        Json o = {{"id", i + 1},
                  {"sender_id", 2},
                  {"group_id", 7},
                  {"encrypted_content", ss(s.ct)},
                  {"nonce", ss(s.nonce)},
                  {"key_version", 1},
                  {"timestamp", "2026-01-01T10:00:00Z"}};
        objects.push_back(o);
    }
    qint64 worst = 0;
    for (auto _ : state) {
        std::vector<MsgPtr> list;
        for (const Json &o : objects)
            list.push_back(Msg::fromServer(ConvKey::group(7), o));
        worst = std::max(worst, longestStall(store.decryptAll(list)));
        if (list.back()->content->type() != ContentType::text)
            state.SkipWithError("not opened");
    }
    state.counters["stall_ms"] = double(worst);
}
BENCHMARK(BM_DecryptAll1200Stall)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SealBlob25MiB(benchmark::State &state)
{
    const QByteArray plain(25 * 1024 * 1024, 'b');
    qint64 worst = 0;
    for (auto _ : state)
        worst = std::max(worst, longestStall(ChatCrypto::encryptFile(plain)));
    state.counters["stall_ms"] = double(worst);
}
BENCHMARK(BM_SealBlob25MiB)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_LiveMessageInto5000Room(benchmark::State &state)
{
    ChatStore &store = ChatStore::instance();
    ChatRoom room(store, ConvKey::dm(9));
    std::vector<MsgPtr> loaded;
    for (int i = 1; i <= 5000; ++i)
        loaded.push_back(Msg::fromServer(ConvKey::dm(9), message(i, i)));
    room._ajouter(loaded);
    std::int64_t id = 5001;
    QElapsedTimer t;
    qint64 worstUs = 0;
    for (auto _ : state) {
        for (int i = 0; i < 50; ++i, ++id) {
            MsgPtr m = Msg::fromServer(ConvKey::dm(9), message(id, id));
            t.start();
            room.upsert(m);
            worstUs = std::max(worstUs, t.nsecsElapsed() / 1000);
        }
    }
    state.counters["worst_us"] = double(worstUs);
}
BENCHMARK(BM_LiveMessageInto5000Room)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) { return brivo::bench::run<QCoreApplication>(argc, argv); }
