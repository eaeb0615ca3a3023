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
        "CREATE TABLE IF NOT EXISTS rows (resource TEXT NOT NULL, id INTEGER NOT NULL, "
        "workspace TEXT NOT NULL, data TEXT NOT NULL, PRIMARY KEY (resource, id))",
        "CREATE TABLE IF NOT EXISTS idempotency (user_id INTEGER NOT NULL, path TEXT NOT NULL, "
        "key TEXT NOT NULL, status INTEGER NOT NULL, body BLOB NOT NULL, "
        "PRIMARY KEY (user_id, path, key))",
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
    QSqlQuery q = prepared(connection_,
                           workspace.isEmpty()
                               ? QStringLiteral("SELECT id, workspace, data FROM rows WHERE resource = ? ORDER BY id")
                               : QStringLiteral("SELECT id, workspace, data FROM rows WHERE resource = ? "
                                                "AND workspace = ? ORDER BY id"));
    q.addBindValue(resource);
    if (!workspace.isEmpty())
        q.addBindValue(workspace);
    run(q);
    std::vector<StoredRow> out;
    while (q.next())
        out.push_back(readRow(q));
    return out;
}

std::optional<StoredRow> Store::row(const QString &resource, std::int64_t id) const
{
    QSqlQuery q = prepared(connection_, QStringLiteral(
        "SELECT id, workspace, data FROM rows WHERE resource = ? AND id = ?"));
    q.addBindValue(resource);
    q.addBindValue(qint64(id));
    run(q);
    if (!q.next())
        return std::nullopt;
    return readRow(q);
}

bool Store::isEmpty(const QString &resource) const
{
    QSqlQuery q = prepared(connection_, QStringLiteral("SELECT 1 FROM rows WHERE resource = ? LIMIT 1"));
    q.addBindValue(resource);
    run(q);
    return !q.next();
}

StoredRow Store::insert(const QString &resource, const QString &workspace, const Json &data)
{
    QSqlDatabase db = QSqlDatabase::database(connection_);
    db.transaction();
    try {
        QSqlQuery next = prepared(connection_, QStringLiteral(
            "SELECT COALESCE(MAX(id), 0) + 1 FROM rows WHERE resource = ?"));
        next.addBindValue(resource);
        run(next);
        next.next();
        StoredRow r{next.value(0).toLongLong(), workspace, data};
        QSqlQuery q = prepared(connection_, QStringLiteral(
            "INSERT INTO rows (resource, id, workspace, data) VALUES (?, ?, ?, ?)"));
        q.addBindValue(resource);
        q.addBindValue(qint64(r.id));
        q.addBindValue(workspace);
        q.addBindValue(QString::fromUtf8(toBytes(data)));
        run(q);
        if (!db.commit())
            throw StoreError("commit failed: " + db.lastError().text().toStdString());
        return r;
    } catch (...) {
        db.rollback();
        throw;
    }
}

void Store::update(const QString &resource, std::int64_t id, const Json &data)
{
    QSqlQuery q = prepared(connection_, QStringLiteral(
        "UPDATE rows SET data = ? WHERE resource = ? AND id = ?"));
    q.addBindValue(QString::fromUtf8(toBytes(data)));
    q.addBindValue(resource);
    q.addBindValue(qint64(id));
    run(q);
}

void Store::remove(const QString &resource, std::int64_t id)
{
    QSqlQuery q = prepared(connection_, QStringLiteral("DELETE FROM rows WHERE resource = ? AND id = ?"));
    q.addBindValue(resource);
    q.addBindValue(qint64(id));
    run(q);
}

std::optional<StoredAnswer> Store::answer(std::int64_t userId, const QString &path,
                                          const QString &key) const
{
    QSqlQuery q = prepared(connection_, QStringLiteral(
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
    QSqlQuery q = prepared(connection_, QStringLiteral(
        "INSERT OR REPLACE INTO idempotency (user_id, path, key, status, body) VALUES (?, ?, ?, ?, ?)"));
    q.addBindValue(qint64(userId));
    q.addBindValue(path);
    q.addBindValue(key);
    q.addBindValue(answer.status);
    q.addBindValue(answer.body);
    run(q);
}

}  // namespace brivo::local
