#include "core/api/brivo_api.h"

#include "core/api/api_client.h"
#include "core/api/api_endpoints.h"
#include "core/services/clock.h"

#include <QRandomGenerator>

#include <algorithm>
#include <stdexcept>

namespace brivo {

namespace {

// Always a named variable: g++ 12 destroys a lambda converted to a temporary std::function
// inside a co_await operand twice.
using Attempt = std::function<QCoro::Task<HttpResponse>()>;

std::logic_error notAnObject() { return std::logic_error("the answer is not a JSON object"); }

void setParam(ApiQuery &query, const QString &name, const QString &value)
{
    for (auto &[key, v] : query)
        if (key == name) {
            v = value;
            return;
        }
    query.append(qMakePair(name, value));
}

}  // namespace

BrivoApi &BrivoApi::instance()
{
    static BrivoApi api;
    return api;
}

QString BrivoApi::path(const QString &resource, const std::optional<QString> &id,
                       const std::optional<QString> &action)
{
    QString p = QStringLiteral("/api/v1/") + resource + QLatin1Char('/');
    if (id)
        p += pathSegment(*id) + QLatin1Char('/');
    if (action)
        p += pathSegment(*action) + QLatin1Char('/');
    return p;
}

QString BrivoApi::idempotencyKey()
{
    static const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    QString key;
    key.reserve(12);
    for (int i = 0; i < 12; ++i)
        key += QLatin1Char(kDigits[QRandomGenerator::system()->bounded(36)]);
    return key;
}

QCoro::Task<HttpResponse> BrivoApi::send(HttpRequest request, bool idempotent)
{
    std::shared_ptr<HttpClient> client = ApiClient::clientPrincipal();
    if (!client)
        throw std::logic_error("no principal client: ApiClient::init was not called");
    if (idempotent && !request.isMultipart())
        setHeader(request.headers, "Idempotency-Key", idempotencyKey().toLatin1());
    co_return co_await client->fetch(std::move(request));
}

QCoro::Task<HttpResponse> BrivoApi::run(std::function<QCoro::Task<HttpResponse>()> attempt)
{
    int retries = 0;
    for (;;) {
        std::optional<BrivoApiError> error;
        try {
            co_return co_await attempt();  // a fresh request (and key) for every attempt
        } catch (...) {
            error = BrivoApiError::from(std::current_exception());
        }
        if (error->status() != 503 || !error->retryable() || retries >= kMaxRetries)
            throw *error;
        // The server's delay, within reason: never negative, never more than a minute.
        const auto asked = error->retryAfter();
        const std::int64_t waitMs =
            asked ? std::clamp<std::int64_t>(asked->count(), 0, kMaxRetryDelayS) * 1000
                  : kDefaultRetryMs;
        co_await delay(waitMs);
        ++retries;
    }
}

void BrivoApi::observe(const QString &resource, const std::vector<Json> &rows) const
{
    if (!observer_ || rows.empty())
        return;
    try {
        observer_(resource, rows);
    } catch (...) {
        // The observer's failures never reach the caller.
    }
}

QCoro::Task<ApiPage> BrivoApi::list(QString resource, ListOptions options)
{
    std::exception_ptr failure;
    try {
        HttpRequest request;
        if (!options.nextUrl.isEmpty()) {
            request.path = options.nextUrl;
        } else {
            request.path = path(resource);
            ApiQuery params;
            params.append(
                qMakePair(QStringLiteral("page_size"), QString::number(options.pageSize)));
            if (const QString search = options.search.trimmed(); !search.isEmpty())
                params.append(qMakePair(QStringLiteral("search"), search));
            if (!options.ordering.isEmpty())
                params.append(qMakePair(QStringLiteral("ordering"), options.ordering));
            for (const auto &[name, value] : options.query)
                setParam(params, name, value);
            request.query = params;
        }
        Attempt attempt = [request]() { return send(request, false); };
        const HttpResponse answer = co_await run(std::move(attempt));
        const Json data = answer.json.value_or(Json());
        ApiPage page;
        if (data.is_array()) {
            for (const Json &row : data) {
                if (!row.is_object())
                    throw notAnObject();
                page.items.push_back(row);
            }
        } else if (data.is_object()) {
            if (const Json *results = member(data, "results"); results && !results->is_null()) {
                if (!results->is_array())
                    throw notAnObject();
                for (const Json &row : *results) {
                    if (!row.is_object())
                        throw notAnObject();
                    page.items.push_back(row);
                }
            }
            if (const Json *count = member(data, "count"); count && !count->is_null())
                page.count = truncated(*count);
            page.next = textOf(data, "next");
        } else {
            throw notAnObject();
        }
        observe(resource, page.items);
        co_return page;
    } catch (...) {
        failure = std::current_exception();
    }
    throw BrivoApiError::from(failure);
}

QCoro::Task<std::vector<Json>> BrivoApi::all(QString resource, ApiQuery query, int max)
{
    std::vector<Json> rows;
    ListOptions options;
    options.query = std::move(query);
    options.pageSize = 200;
    ApiPage page = co_await list(resource, options);
    for (;;) {
        rows.insert(rows.end(), page.items.begin(), page.items.end());
        if (!page.next || page.next->isEmpty() || std::ssize(rows) >= max)
            co_return rows;
        ListOptions next;
        next.nextUrl = *page.next;
        page = co_await list(resource, next);
    }
}

QCoro::Task<Json> BrivoApi::object(QByteArray method, QString resource, std::optional<QString> id,
                                   ApiQuery query, HttpBody data, bool idempotent)
{
    std::exception_ptr failure;
    try {
        HttpRequest request;
        request.method = std::move(method);
        request.path = path(resource, id);
        request.query = std::move(query);
        request.body = std::move(data);
        Attempt attempt = [request, idempotent]() { return send(request, idempotent); };
        const HttpResponse answer = co_await run(std::move(attempt));
        if (!answer.json || !answer.json->is_object())
            throw notAnObject();
        Json body = *answer.json;
        co_return body;
    } catch (...) {
        failure = std::current_exception();
    }
    throw BrivoApiError::from(failure);
}

QCoro::Task<Json> BrivoApi::get(QString resource, QString id, ApiQuery query)
{
    // Arguments as named locals: g++ 12 destroys temporaries of a co_awaited call twice.
    QByteArray method("GET");
    std::optional<QString> which(std::move(id));
    HttpBody none;
    const Json answer = co_await object(std::move(method), resource, std::move(which),
                                        std::move(query), std::move(none), false);
    observe(resource, {answer});
    co_return answer;
}

QCoro::Task<Json> BrivoApi::create(QString resource, HttpBody data)
{
    QByteArray method("POST");
    std::optional<QString> none;
    ApiQuery query;
    Json answer = co_await object(std::move(method), std::move(resource), std::move(none),
                                  std::move(query), std::move(data), true);
    co_return answer;
}

QCoro::Task<Json> BrivoApi::update(QString resource, QString id, HttpBody data)
{
    QByteArray method("PATCH");
    std::optional<QString> which(std::move(id));
    ApiQuery query;
    Json answer = co_await object(std::move(method), std::move(resource), std::move(which),
                                  std::move(query), std::move(data), false);
    co_return answer;
}

QCoro::Task<void> BrivoApi::remove(QString resource, QString id)
{
    std::exception_ptr failure;
    try {
        HttpRequest request;
        request.method = "DELETE";
        request.path = path(resource, id);
        Attempt attempt = [request]() { return send(request, false); };
        co_await run(std::move(attempt));
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    throw BrivoApiError::from(failure);
}

QCoro::Task<HttpResponse> BrivoApi::action(QString resource, QString name, ActionOptions options)
{
    std::exception_ptr failure;
    try {
        HttpRequest request;
        request.method = options.method;
        request.path = path(resource, options.id, name);
        request.body = std::move(options.data);
        request.query = std::move(options.query);
        request.responseType = options.responseType;
        request.receiveTimeoutMs = options.timeoutMs;
        const bool idempotent = options.method == "POST";
        Attempt attempt = [request, idempotent]() { return send(request, idempotent); };
        co_return co_await run(std::move(attempt));
    } catch (...) {
        failure = std::current_exception();
    }
    throw BrivoApiError::from(failure);
}

QCoro::Task<FieldSchema> BrivoApi::describe(QString resource, QString method)
{
    std::exception_ptr failure;
    try {
        HttpRequest request;
        request.method = "OPTIONS";
        request.path = path(resource);
        Attempt attempt = [request]() { return send(request, false); };
        const HttpResponse answer = co_await run(std::move(attempt));
        const Json data = answer.json.value_or(Json());
        const Json *actions = member(data, "actions");
        Json description = Json::object();
        if (actions && actions->is_object()) {
            const Json *chosen = member(*actions, ss(method));
            if (chosen && chosen->is_object())
                description = *chosen;
            else if (!actions->empty() && actions->begin()->is_object())
                description = *actions->begin();
        }
        FieldSchema schema;
        for (const auto &[name, entry] : description.items())
            schema.emplace_back(qs(name), BrivoFieldSpec::fromJson(qs(name), entry));
        for (const auto &[name, spec] : schema)
            if (spec.label != name)
                BrivoApiError::libellesChamps().insert(name, spec.label);
        co_return schema;
    } catch (...) {
        failure = std::current_exception();
    }
    throw BrivoApiError::from(failure);
}

}  // namespace brivo
