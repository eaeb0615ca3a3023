#pragma once

// SQLite storage of the stand-in service (Qt SQL, QSQLITE): one table of resource rows and
// the stored answers of idempotent POSTs. Every value is a bound parameter.

#include <QString>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <stdexcept>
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

    // Rows of a resource, by id; an empty workspace means every workspace.
    [[nodiscard]] std::vector<StoredRow> rows(const QString &resource, const QString &workspace) const;
    [[nodiscard]] std::optional<StoredRow> row(const QString &resource, std::int64_t id) const;
    [[nodiscard]] bool isEmpty(const QString &resource) const;
    StoredRow insert(const QString &resource, const QString &workspace, const Json &data);
    void update(const QString &resource, std::int64_t id, const Json &data);
    void remove(const QString &resource, std::int64_t id);

    [[nodiscard]] std::optional<StoredAnswer> answer(std::int64_t userId, const QString &path,
                                                     const QString &key) const;
    void saveAnswer(std::int64_t userId, const QString &path, const QString &key,
                    const StoredAnswer &answer);

private:
    QString connection_;
};

}  // namespace brivo::local
