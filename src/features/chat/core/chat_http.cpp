#include "features/chat/core/chat_http.h"

#include "core/api/api_client.h"
#include "core/api/brivo_api_error.h"

#include <atomic>

namespace brivo::chat {

namespace {

std::atomic<int> &inFlight()
{
    static std::atomic<int> count{0};
    return count;
}

struct InFlight {
    InFlight() { ++inFlight(); }
    ~InFlight() { --inFlight(); }
    InFlight(const InFlight &) = delete;
    InFlight &operator=(const InFlight &) = delete;
};

}  // namespace

int chatRequestsInFlight() { return inFlight().load(); }

std::shared_ptr<HttpClient> chatClient(const std::shared_ptr<HttpClient> &given)
{
    if (given)
        return given;
    auto client = ApiClient::clientPrincipal();
    if (!client)
        throw BrivoApiError::reseau();
    return client;
}

QCoro::Task<Json> chatGet(QString path, ChatQuery query, std::shared_ptr<HttpClient> client)
{
    auto c = chatClient(client);
    const InFlight counted;
    HttpResponse r = co_await c->get(std::move(path), std::move(query));
    co_return r.json.value_or(Json());
}

QCoro::Task<Json> chatSend(QByteArray method, QString path, Json body,
                           std::shared_ptr<HttpClient> client)
{
    auto c = chatClient(client);
    HttpRequest req;
    req.method = std::move(method);
    req.path = std::move(path);
    req.body = std::move(body);
    const InFlight counted;
    HttpResponse r = co_await c->fetch(std::move(req));
    co_return r.json.value_or(Json());
}

std::optional<QString> chatDetail(std::exception_ptr error)
{
    std::optional<Json> body;
    try {
        std::rethrow_exception(error);
    } catch (const HttpError &e) {
        if (e.response())
            body = e.response()->json;
    } catch (const BrivoApiError &e) {
        body = e.body();
    } catch (...) {
    }
    if (body && body->is_object()) {
        const auto it = body->find("detail");
        if (it != body->end() && it->is_string())
            return qs(it->get<std::string>());
    }
    return std::nullopt;
}

int chatStatus(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const HttpError &e) {
        return e.status();
    } catch (const BrivoApiError &e) {
        return e.status();
    } catch (...) {
    }
    return 0;
}

}  // namespace brivo::chat
