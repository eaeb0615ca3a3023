#pragma once

// A thin HTTP client over QNetworkAccessManager: base URL, connect and receive time-outs,
// default headers, ordered request and error interceptors, and re-sending a request
// (with changed options) through the same client. Errors are HttpError.

#include "core/api/http_types.h"

#include <qcoro/qcorotask.h>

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
    virtual QCoro::Task<ErrorOutcome> onError(std::shared_ptr<HttpClient> /*client*/, HttpError error)
    {
        co_return error;
    }
};

struct HttpClientOptions {
    QString baseUrl;
    int connectTimeoutMs = 15000;
    int receiveTimeoutMs = 30000;  // longest silence once the request is sent
    int maxRedirects = 5;          // followed by the stack for GET and HEAD
    HeaderList defaultHeaders;
};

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
    // One exchange on the wire, without interceptors; never throws.
    QCoro::Task<HttpInterceptor::ErrorOutcome> transmit(HttpRequest request);

    HttpClientOptions options_;
    QNetworkAccessManager *transport_;
    std::vector<std::shared_ptr<HttpInterceptor>> interceptors_;
};

}  // namespace brivo
