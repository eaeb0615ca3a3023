#pragma once

// SQLite storage of the stand-in service (Qt SQL, QSQLITE): the rows of the REST resources,
// the JSON documents of the modules' own state (accounts, tokens, keys, uploads...) and the
// stored answers of idempotent POSTs. Every value is a bound parameter.

#include <QString>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace brivo::local {

using Json = nlohmann::ordered_json;

struct StoreError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct StoredRow {
    std::int64_t id = 0;
    QString workspace;
    Json data;
};

struct StoredAnswer {
    int status = 0;
    QByteArray body;
};

class Store final {
public:
    // An empty path opens an in-memory database. Throws StoreError when it cannot be opened.
    explicit Store(const QString &path);
    ~Store();
    Store(const Store &) = delete;
    Store &operator=(const Store &) = delete;

    // Rows of a resource, by id; an empty workspace means every workspace. The decoded rows of
    // a resource are kept between calls and dropped on every write to that resource.
    [[nodiscard]] std::vector<StoredRow> rows(const QString &resource,
                                              const QString &workspace) const;
    [[nodiscard]] const std::vector<StoredRow> &allRows(const QString &resource) const;
    [[nodiscard]] std::optional<StoredRow> row(const QString &resource, std::int64_t id) const;
    [[nodiscard]] bool isEmpty(const QString &resource) const;
    StoredRow insert(const QString &resource, const QString &workspace, const Json &data);
    // Inserts rows (workspace, data) in one transaction, with ids following the last one.
    void insertMany(const QString &resource, const std::vector<std::pair<QString, Json>> &rows);
    void update(const QString &resource, std::int64_t id, const Json &data);
    void remove(const QString &resource, std::int64_t id);
    // Runs `work` in one transaction (seeding many rows); rolls back when it throws.
    void transaction(const std::function<void()> &work);

    // Documents of a module's state: one JSON value per (collection, key).
    [[nodiscard]] std::optional<Json> document(const QString &collection, const QString &key) const;
    // Every document of a collection, by key.
    [[nodiscard]] std::vector<std::pair<QString, Json>> documents(const QString &collection) const;
    void putDocument(const QString &collection, const QString &key, const Json &value);
    void removeDocument(const QString &collection, const QString &key);

    [[nodiscard]] std::optional<StoredAnswer> answer(std::int64_t userId, const QString &path,
                                                     const QString &key) const;
    void saveAnswer(std::int64_t userId, const QString &path, const QString &key,
                    const StoredAnswer &answer);

private:
    QString connection_;
    mutable std::map<QString, std::vector<StoredRow>> decoded_;
};

}  // namespace brivo::local
