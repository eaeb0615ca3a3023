#pragma once

// A thin HTTP client over QNetworkAccessManager: base URL, connect and receive time-outs,
// default headers, ordered request and error interceptors, and re-sending a request
// (with changed options) through the same client. Errors are HttpError.

#include "core/api/http_types.h"

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <memory>
#include <variant>
#include <vector>

class QNetworkAccessManager;

namespace brivo {

class HttpClient;

class HttpInterceptor {
public:
    virtual ~HttpInterceptor() = default;
    // Changes the request before it is sent.
    virtual QCoro::Task<HttpRequest> onRequest(HttpRequest request) { co_return request; }
    // Either answers the failed request (a response) or passes an error on (the same or
    // another one) to the next interceptor.
    using ErrorOutcome = std::variant<HttpResponse, HttpError>;
    virtual QCoro::Task<ErrorOutcome> onError(std::shared_ptr<HttpClient> /*client*/,
                                              HttpError error)
    {
        co_return error;
    }
};

struct HttpClientOptions {
    QString baseUrl;
    int connectTimeoutMs = 15000;
    int receiveTimeoutMs = 30000;  // longest silence once the request is sent
    int maxRedirects = 5;          // one limit for the whole chain of a request
    HeaderList defaultHeaders;
};

// Bounds of one exchange whatever the server sends.
namespace http_limits {
// Answer bodies kept in memory: JSON far below downloads.
inline constexpr std::int64_t kMaxJsonBytes = 16LL << 20;
inline constexpr std::int64_t kMaxDownloadBytes = 256LL << 20;
// The status line and headers together.
inline constexpr std::int64_t kMaxHeaderBytes = 256LL << 10;
// The whole exchange, redirects included: plain calls, and transfers of files.
inline constexpr std::int64_t kDeadlineMs = 3LL * 60 * 1000;
inline constexpr std::int64_t kTransferDeadlineMs = 30LL * 60 * 1000;
}  // namespace http_limits

class HttpClient final : public std::enable_shared_from_this<HttpClient> {
public:
    // `transport` is shared and must outlive the client.
    static std::shared_ptr<HttpClient> create(HttpClientOptions options,
                                              QNetworkAccessManager *transport);

    [[nodiscard]] QString baseUrl() const { return options_.baseUrl; }
    void setBaseUrl(QString baseUrl) { options_.baseUrl = std::move(baseUrl); }
    [[nodiscard]] const HttpClientOptions &options() const { return options_; }
    [[nodiscard]] QNetworkAccessManager *transport() const { return transport_; }

    void addInterceptor(std::shared_ptr<HttpInterceptor> interceptor);
    [[nodiscard]] const std::vector<std::shared_ptr<HttpInterceptor>> &interceptors() const
    {
        return interceptors_;
    }

    // Runs the request through the interceptors; throws HttpError.
    QCoro::Task<HttpResponse> fetch(HttpRequest request);

    QCoro::Task<HttpResponse> get(QString path, QList<QPair<QString, QString>> query = {});
    QCoro::Task<HttpResponse> post(QString path, HttpBody body);

private:
    HttpClient(HttpClientOptions options, QNetworkAccessManager *transport);
    // The exchange of a request without interceptors, following the redirects of GET and HEAD
    // within its deadline; never throws.
    QCoro::Task<HttpInterceptor::ErrorOutcome> transmit(HttpRequest request);
    // One request and answer on the wire.
    QCoro::Task<HttpInterceptor::ErrorOutcome> exchange(HttpRequest request,
                                                        std::int64_t deadlineAtMs);

    HttpClientOptions options_;
    QNetworkAccessManager *transport_;
    std::vector<std::shared_ptr<HttpInterceptor>> interceptors_;
};

}  // namespace brivo
