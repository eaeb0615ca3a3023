#include "features/chat/core/chat_db.h"

#include "core/api/api_client.h"
#include "core/api/shared_pending.h"
#include "core/session/app_session.h"
#include "core/storage/fichiers_prives.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <sqlite3.h>

#include <atomic>
#include <mutex>

namespace brivo::chat {

namespace {

const char *const kCreate[] = {
    "        CREATE TABLE messages (\n          conv TEXT NOT NULL,\n          id INTEGER NOT "
    "NULL,\n"
    "          ts INTEGER NOT NULL,\n          json TEXT NOT NULL,\n          PRIMARY KEY (conv, "
    "id)\n"
    "        )",
    "CREATE INDEX messages_ts ON messages (conv, ts)",
    "        CREATE TABLE outbox (\n          client_id TEXT PRIMARY KEY,\n          conv TEXT NOT "
    "NULL,\n"
    "          frame TEXT NOT NULL,\n          created INTEGER NOT NULL\n        )",
    "CREATE TABLE kv (k TEXT PRIMARY KEY, v TEXT NOT NULL)",
};

// The database was closed under a pending statement: the guard gives the fallback.
struct Closed {};

QThreadPool &dbThread()
{
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool();
        p->setMaxThreadCount(1);  // one database thread: statements run in order
        p->setExpiryTimeout(-1);
        return p;
    }();
    return *pool;
}

QString &rootOverride()
{
    static QString root;
    return root;
}

struct Slot {
    std::shared_ptr<ChatDb> open;
    QString openScope;
    std::shared_ptr<SharedPending<std::pair<std::shared_ptr<ChatDb>, std::exception_ptr>>> opening;
    QString openingScope;
};

Slot &slot()
{
    static Slot s;
    return s;
}

}  // namespace

struct ChatDb::Connection {
    std::mutex mutex;
    sqlite3 *db = nullptr;
    std::atomic<bool> open{false};
    std::atomic<int> statements{0};

    ~Connection()
    {
        if (db)
            sqlite3_close_v2(db);
    }

    [[noreturn]] void fail(const char *what)
    {
        const int code = db ? sqlite3_errcode(db) : SQLITE_MISUSE;
        if (code == SQLITE_MISUSE && !open)
            throw Closed{};
        throw ChatDbError(std::string(what) + ": " + (db ? sqlite3_errmsg(db) : "closed"));
    }

    void exec(const char *sql)
    {
        ++statements;
        char *err = nullptr;
        if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
            const std::string message = err ? err : "sqlite";
            sqlite3_free(err);
            throw ChatDbError(message);
        }
    }
};

namespace {

class Stmt final {
public:
    Stmt(ChatDb::Connection &c, const char *sql) : c_(c)
    {
        ++c.statements;
        if (sqlite3_prepare_v2(c.db, sql, -1, &s_, nullptr) != SQLITE_OK)
            c.fail("prepare");
    }
    ~Stmt() { sqlite3_finalize(s_); }
    Stmt(const Stmt &) = delete;
    Stmt &operator=(const Stmt &) = delete;

    void bind(int i, const QString &text)
    {
        const QByteArray u = text.toUtf8();
        sqlite3_bind_text(s_, i, u.constData(), int(u.size()), SQLITE_TRANSIENT);
    }
    void bind(int i, const std::string &text)
    {
        sqlite3_bind_text(s_, i, text.data(), int(text.size()), SQLITE_TRANSIENT);
    }
    void bind(int i, std::int64_t v) { sqlite3_bind_int64(s_, i, v); }
    bool step()
    {
        const int rc = sqlite3_step(s_);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        c_.fail("step");
    }
    void run()
    {
        while (step()) {
        }
        sqlite3_reset(s_);
    }
    void reset()
    {
        sqlite3_reset(s_);
        sqlite3_clear_bindings(s_);
    }
    [[nodiscard]] QString text(int col) const
    {
        const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(s_, col));
        return QString::fromUtf8(p, sqlite3_column_bytes(s_, col));
    }
    [[nodiscard]] QByteArray bytes(int col) const
    {
        const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(s_, col));
        return QByteArray(p, sqlite3_column_bytes(s_, col));
    }
    [[nodiscard]] std::int64_t int64(int col) const { return sqlite3_column_int64(s_, col); }
    [[nodiscard]] bool isNull(int col) const { return sqlite3_column_type(s_, col) == SQLITE_NULL; }

private:
    ChatDb::Connection &c_;
    sqlite3_stmt *s_ = nullptr;
};

// Runs fn on the database thread under the guard: fallback when closed.
template <typename T, typename F>
QCoro::Task<T> guarded(std::shared_ptr<ChatDb::Connection> conn, T fallback, F fn)
{
    auto future = QtConcurrent::run(&dbThread(), [conn, fallback, fn]() -> std::pair<T, QString> {
        std::lock_guard lock(conn->mutex);
        if (!conn->open || !conn->db)
            return {fallback, QString()};
        try {
            return {fn(*conn), QString()};
        } catch (const Closed &) {
            return {fallback, QString()};
        } catch (const std::exception &e) {
            return {fallback, QString::fromUtf8(e.what())};
        }
    });
    auto outcome = co_await future;
    if (!outcome.second.isEmpty())
        throw ChatDbError(outcome.second.toStdString());
    co_return std::move(outcome.first);
}

struct EncodedRow {
    std::int64_t id;
    std::int64_t ts;
    std::string json;
};

std::optional<Json> decodeRow(const QByteArray &bytes)
{
    auto j = parseJson(bytes);
    if (!j || !j->is_object())
        return std::nullopt;
    return j;
}

}  // namespace

std::int64_t messageTsMs(const Json &m)
{
    const auto it = m.find("timestamp");
    if (it == m.end() || it->is_null())
        return 0;
    const QString text = it->is_string() ? qs(it->get<std::string>()) : asText(*it);
    const auto t = ChatTime::parse(text);
    return t ? t->ms() : 0;
}

ChatDb::ChatDb(std::shared_ptr<Connection> connection, QString path)
    : conn_(std::move(connection)), path_(std::move(path))
{
}

ChatDb::~ChatDb() = default;

bool ChatDb::ouverte() const { return conn_ && conn_->open; }

int ChatDb::statementCount() const { return conn_ ? conn_->statements.load() : 0; }

void ChatDb::setRacine(const QString &root) { rootOverride() = root; }

QString ChatDb::racine()
{
    if (!rootOverride().isEmpty())
        return rootOverride();
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString ChatDb::dossier() { return racine() + QStringLiteral("/brivo_chat"); }

std::optional<QString> ChatDb::portee()
{
    const auto &user = AppSession::instance().user();
    if (!user)
        return std::nullopt;
    const auto &server = ApiClient::instance().activeServer();
    QString id = server ? server->id : QStringLiteral("local");
    static const QRegularExpression outside(QStringLiteral("[^A-Za-z0-9_-]"));
    id.replace(outside, QStringLiteral("_"));
    return id + u'_' + QString::number(user->id);
}

QString ChatDb::cleSuivi(const ConvKey &key) { return QStringLiteral("suivi:") + key.tag(); }

QCoro::Task<std::shared_ptr<ChatDb>> ChatDb::openFile(QString path)
{
    auto conn = std::make_shared<Connection>();
    auto future = QtConcurrent::run(&dbThread(), [conn, path]() -> QString {
        std::lock_guard lock(conn->mutex);
        const bool fresh = !QFileInfo::exists(path);
        const QByteArray p = path.toUtf8();
        if (sqlite3_open_v2(p.constData(), &conn->db,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                            nullptr)
            != SQLITE_OK) {
            const QString err =
                conn->db ? QString::fromUtf8(sqlite3_errmsg(conn->db)) : QStringLiteral("sqlite");
            return err.isEmpty() ? QStringLiteral("sqlite") : err;
        }
        try {
            sqlite3_busy_timeout(conn->db, 5000);
            conn->exec("PRAGMA journal_mode=WAL");
            conn->exec("PRAGMA synchronous=NORMAL");
            if (fresh) {
                conn->exec("BEGIN");
                for (const char *sql : kCreate)
                    conn->exec(sql);
                conn->exec("PRAGMA user_version = 1");
                conn->exec("COMMIT");
            }
        } catch (const std::exception &e) {
            return QString::fromUtf8(e.what());
        }
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        conn->open = true;
        return {};
    });
    const QString error = co_await future;
    if (!error.isEmpty())
        throw ChatDbError(error.toStdString());
    co_return std::make_shared<ChatDb>(conn, path);
}

QCoro::Task<void> ChatDb::close()
{
    auto conn = conn_;
    auto future = QtConcurrent::run(&dbThread(), [conn]() {
        std::lock_guard lock(conn->mutex);
        conn->open = false;
        if (conn->db) {
            sqlite3_close_v2(conn->db);
            conn->db = nullptr;
        }
    });
    co_await future;
}

QCoro::Task<std::shared_ptr<ChatDb>> ChatDb::ouvrir(QString scope)
{
    Slot &s = slot();
    if (s.open) {
        auto previous = s.open;
        s.open.reset();
        s.openScope.clear();
        co_await previous->close();
    }
    if (!creerDossierPrive(racine(), dossier()))
        throw ChatDbError("dossier de la messagerie impossible à créer");
    auto db = co_await openFile(dossier() + u'/' + scope + QStringLiteral(".db"));
    s.open = db;
    s.openScope = scope;
    co_return db;
}

QCoro::Task<std::shared_ptr<ChatDb>> ChatDb::instance()
{
    const auto scope = portee();
    if (!scope)
        co_return std::shared_ptr<ChatDb>();
    Slot &s = slot();
    if (s.open && s.openScope == *scope && s.open->ouverte()) {
        std::shared_ptr<ChatDb> shared = s.open;  // co_return moves from what it names
        co_return shared;
    }
    if (s.opening && s.openingScope == *scope) {
        auto pending = s.opening;
        auto outcome = co_await pending->wait();
        if (outcome.second)
            std::rethrow_exception(outcome.second);
        co_return outcome.first;
    }
    using Outcome = std::pair<std::shared_ptr<ChatDb>, std::exception_ptr>;
    auto pending = SharedPending<Outcome>::create();
    s.opening = pending;
    s.openingScope = *scope;
    Outcome outcome;
    try {
        outcome.first = co_await ouvrir(*scope);
    } catch (...) {
        outcome.second = std::current_exception();
    }
    if (slot().opening == pending) {
        slot().opening.reset();
        slot().openingScope.clear();
    }
    pending->complete(outcome);
    if (outcome.second)
        std::rethrow_exception(outcome.second);
    co_return outcome.first;
}

QCoro::Task<void> ChatDb::wipeAll()
{
    Slot &s = slot();
    if (s.open) {
        auto previous = s.open;
        s.open.reset();
        s.openScope.clear();
        co_await previous->close();
    }
    QDir folder(dossier());
    if (folder.exists())
        folder.removeRecursively();
}

QCoro::Task<std::optional<QString>> ChatDb::get(QString k)
{
    return guarded(conn_, std::optional<QString>(), [k](Connection &c) -> std::optional<QString> {
        Stmt st(c, "SELECT v FROM kv WHERE k = ? LIMIT 1");
        st.bind(1, k);
        if (st.step())
            return st.text(0);
        return std::nullopt;
    });
}

QCoro::Task<void> ChatDb::set(QString k, std::optional<QString> v)
{
    auto work = [k, v](Connection &c) {
        if (!v) {
            Stmt st(c, "DELETE FROM kv WHERE k = ?");
            st.bind(1, k);
            st.run();
        } else {
            Stmt st(c, "INSERT OR REPLACE INTO kv (k, v) VALUES (?, ?)");
            st.bind(1, k);
            st.bind(2, *v);
            st.run();
        }
        return true;
    };
    co_await guarded(conn_, false, work);
}

QCoro::Task<std::optional<std::int64_t>> ChatDb::suivi(ConvKey key)
{
    const auto text = co_await get(cleSuivi(key));
    if (!text)
        co_return std::nullopt;
    bool ok = false;
    const qlonglong v = text->toLongLong(&ok);
    if (!ok)
        co_return std::nullopt;
    co_return v;
}

QCoro::Task<void> ChatDb::poserSuivi(ConvKey key, std::int64_t id)
{
    co_await set(cleSuivi(key), QString::number(id));
}

QCoro::Task<void> ChatDb::upsertMessages(ConvKey key, std::vector<Json> messages)
{
    if (messages.empty())
        co_return;
    // Encoded on the calling side: the database thread only writes.
    auto rows = std::make_shared<std::vector<EncodedRow>>();
    rows->reserve(messages.size());
    for (const Json &m : messages) {
        if (!m.is_object())
            continue;
        const Json *idv = nullptr;
        if (const auto it = m.find("id"); it != m.end() && !it->is_null())
            idv = &*it;
        else if (const auto it2 = m.find("message_id"); it2 != m.end() && !it2->is_null())
            idv = &*it2;
        if (!idv || !idv->is_number())
            continue;
        const std::int64_t id =
            idv->is_number_integer() ? idv->get<std::int64_t>() : std::int64_t(idv->get<double>());
        if (id <= 0)
            continue;
        rows->push_back(
            {id, messageTsMs(m), m.dump(-1, ' ', false, Json::error_handler_t::replace)});
    }
    const QString tag = key.tag();
    auto write = [tag, rows](Connection &c) {
        c.exec("BEGIN IMMEDIATE");
        try {
            Stmt st(c, "INSERT OR REPLACE INTO messages (conv, id, ts, json) VALUES (?, ?, ?, ?)");
            for (const EncodedRow &r : *rows) {
                st.bind(1, tag);
                st.bind(2, r.id);
                st.bind(3, r.ts);
                st.bind(4, r.json);
                st.run();
                st.reset();
            }
            c.exec("COMMIT");
        } catch (...) {
            if (c.db)
                sqlite3_exec(c.db, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
        return true;
    };
    co_await guarded(conn_, false, write);
}

QCoro::Task<std::optional<std::int64_t>> ChatDb::maxId(ConvKey key)
{
    const QString tag = key.tag();
    return guarded(conn_, std::optional<std::int64_t>(),
                   [tag](Connection &c) -> std::optional<std::int64_t> {
                       Stmt st(c, "SELECT MAX(id) AS m FROM messages WHERE conv = ?");
                       st.bind(1, tag);
                       if (st.step() && !st.isNull(0))
                           return st.int64(0);
                       return std::nullopt;
                   });
}

QCoro::Task<std::vector<Json>> ChatDb::latest(ConvKey key, std::optional<std::int64_t> beforeId)
{
    const QString tag = key.tag();
    return guarded(conn_, std::vector<Json>(), [tag, beforeId](Connection &c) {
        std::vector<Json> out;
        Stmt st(c, beforeId ? "SELECT json FROM messages WHERE conv = ? AND id < ? "
                              "ORDER BY ts DESC, id DESC LIMIT 80"
                            : "SELECT json FROM messages WHERE conv = ? "
                              "ORDER BY ts DESC, id DESC LIMIT 80");
        st.bind(1, tag);
        if (beforeId)
            st.bind(2, *beforeId);
        while (st.step())
            if (auto j = decodeRow(st.bytes(0)))
                out.push_back(std::move(*j));
        std::reverse(out.begin(), out.end());
        return out;
    });
}

QCoro::Task<std::vector<Json>> ChatDb::all(ConvKey key)
{
    const QString tag = key.tag();
    return guarded(conn_, std::vector<Json>(), [tag](Connection &c) {
        std::vector<Json> out;
        Stmt st(c, "SELECT json FROM messages WHERE conv = ? ORDER BY ts ASC, id ASC");
        st.bind(1, tag);
        while (st.step())
            if (auto j = decodeRow(st.bytes(0)))
                out.push_back(std::move(*j));
        return out;
    });
}

QCoro::Task<std::map<ConvKey, std::vector<Json>>> ChatDb::everything()
{
    return guarded(conn_, std::map<ConvKey, std::vector<Json>>(), [](Connection &c) {
        std::map<ConvKey, std::vector<Json>> out;
        Stmt st(c, "SELECT conv, json FROM messages ORDER BY ts ASC");
        while (st.step()) {
            const auto key = ConvKey::parse(st.text(0));
            if (!key)
                continue;
            if (auto j = decodeRow(st.bytes(1)))
                out[*key].push_back(std::move(*j));
        }
        return out;
    });
}

QCoro::Task<void> ChatDb::deleteMessages(ConvKey key, std::vector<std::int64_t> ids)
{
    if (ids.empty())
        co_return;
    const QString tag = key.tag();
    auto work = [tag, ids](Connection &c) {
        std::string sql = "DELETE FROM messages WHERE conv = ? AND id IN (";
        for (std::size_t i = 0; i < ids.size(); ++i)
            sql += i ? ",?" : "?";
        sql += ")";
        Stmt st(c, sql.c_str());
        st.bind(1, tag);
        for (std::size_t i = 0; i < ids.size(); ++i)
            st.bind(int(i) + 2, ids[i]);
        st.run();
        return true;
    };
    co_await guarded(conn_, false, work);
}

QCoro::Task<void> ChatDb::clearConversation(ConvKey key)
{
    const QString tag = key.tag();
    const QString suiviKey = cleSuivi(key);
    auto work = [tag, suiviKey](Connection &c) {
        Stmt a(c, "DELETE FROM messages WHERE conv = ?");
        a.bind(1, tag);
        a.run();
        Stmt b(c, "DELETE FROM kv WHERE k = ?");
        b.bind(1, suiviKey);
        b.run();
        return true;
    };
    co_await guarded(conn_, false, work);
}

QCoro::Task<void> ChatDb::outboxPut(QString clientId, ConvKey key, Json frame)
{
    const std::string text = frame.dump(-1, ' ', false, Json::error_handler_t::replace);
    const QString tag = key.tag();
    const std::int64_t created = ChatTime::now().ms();
    auto work = [clientId, tag, text, created](Connection &c) {
        Stmt st(c,
                "INSERT OR REPLACE INTO outbox (client_id, conv, frame, created) "
                "VALUES (?, ?, ?, ?)");
        st.bind(1, clientId);
        st.bind(2, tag);
        st.bind(3, text);
        st.bind(4, created);
        st.run();
        return true;
    };
    co_await guarded(conn_, false, work);
}

QCoro::Task<void> ChatDb::outboxRemove(QString clientId)
{
    auto work = [clientId](Connection &c) {
        Stmt st(c, "DELETE FROM outbox WHERE client_id = ?");
        st.bind(1, clientId);
        st.run();
        return true;
    };
    co_await guarded(conn_, false, work);
}

QCoro::Task<std::vector<OutboxRow>> ChatDb::outboxAll()
{
    return guarded(conn_, std::vector<OutboxRow>(), [](Connection &c) {
        std::vector<OutboxRow> out;
        Stmt st(
            c,
            "SELECT client_id, conv, frame, created FROM outbox ORDER BY created ASC, rowid ASC");
        while (st.step()) {
            const auto key = ConvKey::parse(st.text(1));
            if (!key)
                continue;
            auto frame = parseJson(st.bytes(2));
            if (!frame || !frame->is_object())
                continue;
            out.push_back({st.text(0), *key, std::move(*frame), ChatTime::fromMs(st.int64(3))});
        }
        return out;
    });
}

}  // namespace brivo::chat
