#pragma once

// The generic client of the service's record resources under "/api/v1/": list, all, get,
// create, update, delete, action and describe, through the principal client, with the retry
// of answers marked temporarily unavailable. Every failure leaves as a BrivoApiError.

#include "core/api/brivo_api_error.h"
#include "core/api/brivo_field_schema.h"
#include "core/api/http_types.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <vector>

namespace brivo {

struct ApiPage {
    std::vector<Json> items;
    std::optional<std::int64_t> count;
    std::optional<QString> next;
};

using ApiQuery = QList<QPair<QString, QString>>;

struct ListOptions {
    ApiQuery query;
    QString search;
    QString ordering;
    int pageSize = 30;
    QString nextUrl;
};

struct ActionOptions {
    std::optional<QString> id;
    HttpBody data;
    QByteArray method = "POST";
    ApiQuery query;
    ResponseType responseType = ResponseType::Json;
    std::optional<int> timeoutMs;
};

class BrivoApi final {
public:
    static BrivoApi &instance();

    QCoro::Task<ApiPage> list(QString resource, ListOptions options = {});
    QCoro::Task<std::vector<Json>> all(QString resource, ApiQuery query = {}, int max = 1000);
    QCoro::Task<Json> get(QString resource, QString id, ApiQuery query = {});
    QCoro::Task<Json> create(QString resource, HttpBody data);
    QCoro::Task<Json> update(QString resource, QString id, HttpBody data);
    QCoro::Task<void> remove(QString resource, QString id);
    // The answer as decoded by the HTTP client (JSON, or bytes for other response types).
    QCoro::Task<HttpResponse> action(QString resource, QString name, ActionOptions options = {});
    // "POST" describes a new record, "PUT" an edit.
    QCoro::Task<FieldSchema> describe(QString resource, QString method);

    // Receives the resource and rows of every successful get and list (Spotlight indexing).
    using Observer = std::function<void(const QString &resource, const std::vector<Json> &rows)>;
    void setObserver(Observer observer) { observer_ = std::move(observer); }

    // "/api/v1/<resource>/[<id>/][<action>/]"; the id is one percent-encoded segment.
    [[nodiscard]] static QString path(const QString &resource,
                                      const std::optional<QString> &id = {},
                                      const std::optional<QString> &action = {});
    // 12 base-36 characters from the system's secure random source.
    [[nodiscard]] static QString idempotencyKey();

    static constexpr int kMaxRetries = 2;
    static constexpr int kDefaultRetryMs = 2000;
    static constexpr std::int64_t kMaxRetryDelayS = 60;

private:
    BrivoApi() = default;
    // Runs attempts until one succeeds or a failure is not a retryable 503; throws BrivoApiError.
    static QCoro::Task<HttpResponse> run(std::function<QCoro::Task<HttpResponse>()> attempt);
    static QCoro::Task<HttpResponse> send(HttpRequest request, bool idempotent);
    // One request whose answer must be a JSON object; failures become BrivoApiError.
    static QCoro::Task<Json> object(QByteArray method, QString resource, std::optional<QString> id,
                                    ApiQuery query, HttpBody data, bool idempotent);
    void observe(const QString &resource, const std::vector<Json> &rows) const;

    Observer observer_;
};

}  // namespace brivo
