#include "local_store.h"

#include "core/json/brivo_json.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QVariant>

namespace brivo::local {

namespace {

QSqlQuery prepared(const QString &connection, const QString &sql)
{
    QSqlQuery q(QSqlDatabase::database(connection));
    if (!q.prepare(sql))
        throw StoreError("SQL prepare failed: " + q.lastError().text().toStdString());
    return q;
}

void run(QSqlQuery &q)
{
    if (!q.exec())
        throw StoreError("SQL failed: " + q.lastError().text().toStdString());
}

StoredRow readRow(const QSqlQuery &q)
{
    StoredRow r;
    r.id = q.value(0).toLongLong();
    r.workspace = q.value(1).toString();
    r.data = parseJson(q.value(2).toByteArray()).value_or(Json::object());
    return r;
}

}  // namespace

Store::Store(const QString &path)
    : connection_(QStringLiteral("service_local_") + QUuid::createUuid().toString(QUuid::Id128))
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_);
    db.setDatabaseName(path.isEmpty() ? QStringLiteral(":memory:") : path);
    if (!db.open())
        throw StoreError("cannot open the database: " + db.lastError().text().toStdString());
    const char *schema[] = {
        "PRAGMA journal_mode = WAL",
        "PRAGMA synchronous = NORMAL",
        "CREATE TABLE IF NOT EXISTS rows (resource TEXT NOT NULL, id INTEGER NOT NULL, "
        "workspace TEXT NOT NULL, data TEXT NOT NULL, PRIMARY KEY (resource, id))",
        "CREATE TABLE IF NOT EXISTS idempotency (user_id INTEGER NOT NULL, path TEXT NOT NULL, "
        "key TEXT NOT NULL, status INTEGER NOT NULL, body BLOB NOT NULL, "
        "PRIMARY KEY (user_id, path, key))",
        "CREATE TABLE IF NOT EXISTS documents (collection TEXT NOT NULL, key TEXT NOT NULL, "
        "data TEXT NOT NULL, PRIMARY KEY (collection, key))",
    };
    for (const char *sql : schema) {
        QSqlQuery q = prepared(connection_, QString::fromLatin1(sql));
        run(q);
    }
}

Store::~Store()
{
    QSqlDatabase::database(connection_).close();
    QSqlDatabase::removeDatabase(connection_);
}

std::vector<StoredRow> Store::rows(const QString &resource, const QString &workspace) const
{
    std::vector<StoredRow> out;
    for (const StoredRow &r : allRows(resource))
        if (workspace.isEmpty() || r.workspace == workspace)
            out.push_back(r);
    return out;
}

const std::vector<StoredRow> &Store::allRows(const QString &resource) const
{
    const auto known = decoded_.find(resource);
    if (known != decoded_.end())
        return known->second;
    QSqlQuery q = prepared(
        connection_,
        QStringLiteral("SELECT id, workspace, data FROM rows WHERE resource = ? ORDER BY id"));
    q.addBindValue(resource);
    run(q);
    std::vector<StoredRow> out;
    while (q.next())
        out.push_back(readRow(q));
    return decoded_[resource] = std::move(out);
}

std::optional<StoredRow> Store::row(const QString &resource, std::int64_t id) const
{
    QSqlQuery q = prepared(
        connection_,
        QStringLiteral("SELECT id, workspace, data FROM rows WHERE resource = ? AND id = ?"));
    q.addBindValue(resource);
    q.addBindValue(qint64(id));
    run(q);
    if (!q.next())
        return std::nullopt;
    return readRow(q);
}

bool Store::isEmpty(const QString &resource) const
{
    QSqlQuery q =
        prepared(connection_, QStringLiteral("SELECT 1 FROM rows WHERE resource = ? LIMIT 1"));
    q.addBindValue(resource);
    run(q);
    return !q.next();
}

StoredRow Store::insert(const QString &resource, const QString &workspace, const Json &data)
{
    decoded_.erase(resource);
    // One statement draws the id and writes the row.
    QSqlQuery q = prepared(
        connection_,
        QStringLiteral("INSERT INTO rows (resource, id, workspace, data) "
                       "SELECT ?, COALESCE(MAX(id), 0) + 1, ?, ? FROM rows WHERE resource = ?"));
    q.addBindValue(resource);
    q.addBindValue(workspace.isNull() ? QStringLiteral("")
                                      : workspace);  // a null text binds as NULL
    q.addBindValue(QString::fromUtf8(toBytes(data)));
    q.addBindValue(resource);
    run(q);
    QSqlQuery last =
        prepared(connection_, QStringLiteral("SELECT MAX(id) FROM rows WHERE resource = ?"));
    last.addBindValue(resource);
    run(last);
    last.next();
    return StoredRow{last.value(0).toLongLong(), workspace, data};
}

void Store::insertMany(const QString &resource, const std::vector<std::pair<QString, Json>> &rows)
{
    transaction([&]() {
        decoded_.erase(resource);
        QSqlQuery last =
            prepared(connection_,
                     QStringLiteral("SELECT COALESCE(MAX(id), 0) FROM rows WHERE resource = ?"));
        last.addBindValue(resource);
        run(last);
        last.next();
        qint64 id = last.value(0).toLongLong();
        QSqlQuery q = prepared(
            connection_,
            QStringLiteral("INSERT INTO rows (resource, id, workspace, data) VALUES (?, ?, ?, ?)"));
        for (const auto &[workspace, data] : rows) {
            q.bindValue(0, resource);
            q.bindValue(1, ++id);
            q.bindValue(2, workspace.isNull() ? QStringLiteral("") : workspace);
            q.bindValue(3, QString::fromUtf8(toBytes(data)));
            run(q);
        }
    });
}

void Store::transaction(const std::function<void()> &work)
{
    QSqlDatabase db = QSqlDatabase::database(connection_);
    if (!db.transaction())
        throw StoreError("cannot start a transaction: " + db.lastError().text().toStdString());
    try {
        work();
        if (!db.commit())
            throw StoreError("commit failed: " + db.lastError().text().toStdString());
    } catch (...) {
        db.rollback();
        decoded_.clear();
        throw;
    }
}

void Store::update(const QString &resource, std::int64_t id, const Json &data)
{
    decoded_.erase(resource);
    QSqlQuery q = prepared(
        connection_, QStringLiteral("UPDATE rows SET data = ? WHERE resource = ? AND id = ?"));
    q.addBindValue(QString::fromUtf8(toBytes(data)));
    q.addBindValue(resource);
    q.addBindValue(qint64(id));
    run(q);
}

void Store::remove(const QString &resource, std::int64_t id)
{
    decoded_.erase(resource);
    QSqlQuery q =
        prepared(connection_, QStringLiteral("DELETE FROM rows WHERE resource = ? AND id = ?"));
    q.addBindValue(resource);
    q.addBindValue(qint64(id));
    run(q);
}

std::optional<Json> Store::document(const QString &collection, const QString &key) const
{
    QSqlQuery q = prepared(
        connection_, QStringLiteral("SELECT data FROM documents WHERE collection = ? AND key = ?"));
    q.addBindValue(collection);
    q.addBindValue(key);
    run(q);
    if (!q.next())
        return std::nullopt;
    return parseJson(q.value(0).toByteArray());
}

std::vector<std::pair<QString, Json>> Store::documents(const QString &collection) const
{
    QSqlQuery q = prepared(
        connection_,
        QStringLiteral("SELECT key, data FROM documents WHERE collection = ? ORDER BY key"));
    q.addBindValue(collection);
    run(q);
    std::vector<std::pair<QString, Json>> out;
    while (q.next())
        if (std::optional<Json> value = parseJson(q.value(1).toByteArray()))
            out.emplace_back(q.value(0).toString(), std::move(*value));
    return out;
}

void Store::putDocument(const QString &collection, const QString &key, const Json &value)
{
    QSqlQuery q =
        prepared(connection_,
                 QStringLiteral(
                     "INSERT OR REPLACE INTO documents (collection, key, data) VALUES (?, ?, ?)"));
    q.addBindValue(collection);
    q.addBindValue(key);
    q.addBindValue(QString::fromUtf8(toBytes(value)));
    run(q);
}

void Store::removeDocument(const QString &collection, const QString &key)
{
    QSqlQuery q = prepared(
        connection_, QStringLiteral("DELETE FROM documents WHERE collection = ? AND key = ?"));
    q.addBindValue(collection);
    q.addBindValue(key);
    run(q);
}

std::optional<StoredAnswer> Store::answer(std::int64_t userId, const QString &path,
                                          const QString &key) const
{
    QSqlQuery q = prepared(
        connection_,
        QStringLiteral(
            "SELECT status, body FROM idempotency WHERE user_id = ? AND path = ? AND key = ?"));
    q.addBindValue(qint64(userId));
    q.addBindValue(path);
    q.addBindValue(key);
    run(q);
    if (!q.next())
        return std::nullopt;
    return StoredAnswer{q.value(0).toInt(), q.value(1).toByteArray()};
}

void Store::saveAnswer(std::int64_t userId, const QString &path, const QString &key,
                       const StoredAnswer &answer)
{
    QSqlQuery q =
        prepared(connection_, QStringLiteral("INSERT OR REPLACE INTO idempotency (user_id, path, "
                                             "key, status, body) VALUES (?, ?, ?, ?, ?)"));
    q.addBindValue(qint64(userId));
    q.addBindValue(path);
    q.addBindValue(key);
    q.addBindValue(answer.status);
    q.addBindValue(answer.body);
    run(q);
}

}  // namespace brivo::local
