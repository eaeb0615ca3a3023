#pragma once

// Requests, answers and errors of the HTTP client (http_client.h). Request bodies are kept
// as values so that a request can be sent again (token refresh, redirect, retry).

#include "core/json/brivo_json.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <variant>

namespace brivo {

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

// Case-insensitive header helpers.
[[nodiscard]] std::optional<QByteArray> findHeader(const HeaderList &headers,
                                                   const QByteArray &name);
void setHeader(HeaderList &headers, const QByteArray &name, const QByteArray &value);
void removeHeader(HeaderList &headers, const QByteArray &name);

// One part of a multipart form: a text field, or a file given by its bytes.
struct MultipartPart {
    QString name;
    QString value;           // text field
    QString fileName;        // set for a file
    QByteArray contentType;  // of the file
    QByteArray data;         // file bytes
    [[nodiscard]] bool isFile() const { return !fileName.isEmpty(); }
};

// A multipart form. It is a description: the wire form is rebuilt for every attempt.
struct MultipartForm {
    QList<MultipartPart> parts;
    void addField(const QString &name, const QString &value);
    void addFile(const QString &name, const QString &fileName, const QByteArray &contentType,
                 const QByteArray &data);
};

struct RawBody {
    QByteArray contentType;
    QByteArray data;
};

using HttpBody = std::variant<std::monostate, Json, RawBody, MultipartForm>;

enum class ResponseType { Json, Bytes, Stream };

// The options of one request. `path` is relative to the client's base URL, or absolute.
struct HttpRequest {
    QByteArray method = "GET";
    QString path;
    QUrl baseUrl;                          // filled by the client when sending
    QList<QPair<QString, QString>> query;  // in order; appended to the path's own query
    HeaderList headers;
    HttpBody body;
    ResponseType responseType = ResponseType::Json;
    std::optional<int> receiveTimeoutMs;     // replaces the client's for this request
    std::optional<std::int64_t> deadlineMs;  // whole exchange, redirects included
    std::optional<std::int64_t> maxBytes;    // largest answer body accepted
    QVariantMap extra;                       // in-memory values of interceptors

    [[nodiscard]] bool isMultipart() const { return std::holds_alternative<MultipartForm>(body); }
    // The full address this request goes to.
    [[nodiscard]] QUrl url() const;
    // The path part of url().
    [[nodiscard]] QString urlPath() const;
};

struct HttpResponse {
    int status = 0;
    HeaderList headers;
    QByteArray bytes;
    // The decoded body: JSON when the answer is JSON (or the request asked for JSON and the
    // bytes parse), else absent; bytes stay in `bytes`.
    std::optional<Json> json;
    QUrl url;

    [[nodiscard]] std::optional<QByteArray> header(const QByteArray &name) const
    {
        return findHeader(headers, name);
    }
};

enum class HttpErrorKind {
    BadResponse,     // the server answered with an error status
    ConnectTimeout,  // no connection within the connect time-out
    ReceiveTimeout,  // the answer stalled longer than the receive time-out
    Deadline,        // the whole exchange took longer than its deadline
    TooLarge,        // the answer's body or headers passed their cap
    Truncated,       // the answer ended before its announced end
    Cancelled,
    Connection,  // refused, reset, unreachable, TLS, refused redirect...
    Unknown,
};

// An error of the HTTP client: it carries the request and, when the server answered, the answer.
class HttpError final : public std::exception {
public:
    HttpError(HttpRequest request, std::optional<HttpResponse> response, HttpErrorKind kind,
              QString message);

    [[nodiscard]] const char *what() const noexcept override { return what_.c_str(); }
    [[nodiscard]] const HttpRequest &request() const { return request_; }
    [[nodiscard]] HttpRequest &request() { return request_; }
    [[nodiscard]] const std::optional<HttpResponse> &response() const { return response_; }
    [[nodiscard]] std::optional<HttpResponse> &response() { return response_; }
    [[nodiscard]] HttpErrorKind kind() const { return kind_; }
    [[nodiscard]] int status() const { return response_ ? response_->status : 0; }

private:
    HttpRequest request_;
    std::optional<HttpResponse> response_;
    HttpErrorKind kind_;
    std::string what_;
};

}  // namespace brivo
