#include "core/api/http_client.h"

#include <qcoro/qcoronetworkreply.h>

#include <QHttpMultiPart>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>

#include "core/adresses/server_address.h"
#include "core/services/clock.h"

namespace brivo {

Q_LOGGING_CATEGORY(lcHttp, "brivo.api.http")

namespace {

const QString kRedirectCount = QStringLiteral("_redirectCount");
// Read from the network in slices of this size, so the stack never holds much more.
constexpr qint64 kReadSlice = 256 * 1024;

// One exchange on the wire: the limits that may cut it and the body read so far.
struct Exchange {
    Clock *clock = nullptr;
    Clock::TimerId connect = 0;
    Clock::TimerId receive = 0;
    Clock::TimerId deadline = 0;
    std::optional<HttpErrorKind> expired;
    bool progressed = false;  // the request is known to be on the wire
    std::int64_t maxBytes = 0;
    QByteArray body;

    // The clock that times the exchange is still the application's (a test may have replaced
    // and destroyed it meanwhile: its timers are gone with it).
    [[nodiscard]] bool horlogeVivante() const { return clock == &Clock::instance(); }

    void cancelAll()
    {
        if (!horlogeVivante()) {
            connect = receive = deadline = 0;
            return;
        }
        clock->cancel(connect);
        clock->cancel(receive);
        clock->cancel(deadline);
        connect = receive = deadline = 0;
    }
};

bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Errors of the transfer itself, as opposed to those Qt derives from the answer's status.
bool isTransferError(QNetworkReply::NetworkError error)
{
    return (error > QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied)
           || error == QNetworkReply::ProtocolUnknownError
           || error == QNetworkReply::ProtocolFailure;
}

// Headers that say who the caller is: never sent to another origin.
void removeCredentials(HeaderList &headers)
{
    for (const char *name : {"Authorization", "X-Brivo-Workspace", "Cookie", "Proxy-Authorization"})
        removeHeader(headers, name);
}

std::int64_t headerBytes(const QList<QNetworkReply::RawHeaderPair> &headers)
{
    std::int64_t total = 0;
    for (const auto &[name, value] : headers)
        total += name.size() + value.size() + 4;
    return total;
}

QHttpMultiPart *buildMultipart(const MultipartForm &form)
{
    auto *multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    for (const MultipartPart &p : form.parts) {
        QHttpPart part;
        QByteArray disposition = "form-data; name=\"" + p.name.toUtf8().replace('"', "%22") + '"';
        if (p.isFile()) {
            disposition += "; filename=\"" + p.fileName.toUtf8().replace('"', "%22") + '"';
            part.setHeader(
                QNetworkRequest::ContentTypeHeader,
                p.contentType.isEmpty() ? QByteArray("application/octet-stream") : p.contentType);
            part.setBody(p.data);
        } else {
            part.setBody(p.value.toUtf8());
        }
        part.setHeader(QNetworkRequest::ContentDispositionHeader, disposition);
        multi->append(part);
    }
    return multi;
}

bool isHttpScheme(const QUrl &url)
{
    return url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
}

}  // namespace

std::shared_ptr<HttpClient> HttpClient::create(HttpClientOptions options,
                                               QNetworkAccessManager *transport)
{
    return std::shared_ptr<HttpClient>(new HttpClient(std::move(options), transport));
}

HttpClient::HttpClient(HttpClientOptions options, QNetworkAccessManager *transport)
    : options_(std::move(options)), transport_(transport)
{
}

void HttpClient::addInterceptor(std::shared_ptr<HttpInterceptor> interceptor)
{
    interceptors_.push_back(std::move(interceptor));
}

QCoro::Task<HttpResponse> HttpClient::get(QString path, QList<QPair<QString, QString>> query)
{
    HttpRequest request;
    request.method = "GET";
    request.path = std::move(path);
    request.query = std::move(query);
    co_return co_await fetch(std::move(request));
}

QCoro::Task<HttpResponse> HttpClient::post(QString path, HttpBody body)
{
    HttpRequest request;
    request.method = "POST";
    request.path = std::move(path);
    request.body = std::move(body);
    co_return co_await fetch(std::move(request));
}

QCoro::Task<HttpResponse> HttpClient::fetch(HttpRequest request)
{
    // Keeps the client alive while its request runs, even when it is replaced meanwhile.
    std::shared_ptr<HttpClient> self = shared_from_this();
    if (request.baseUrl.isEmpty())
        request.baseUrl = QUrl(options_.baseUrl);
    const auto interceptors = interceptors_;
    for (const auto &interceptor : interceptors) {
        auto preparing = interceptor->onRequest(request);
        request = co_await std::move(preparing);
    }

    HttpInterceptor::ErrorOutcome first = co_await transmit(request);
    if (auto *answer = std::get_if<HttpResponse>(&first))
        co_return std::move(*answer);
    std::optional<HttpError> error = std::get<HttpError>(first);
    for (const auto &interceptor : interceptors) {
        auto handling = interceptor->onError(self, *error);
        HttpInterceptor::ErrorOutcome outcome = co_await std::move(handling);
        if (auto *answer = std::get_if<HttpResponse>(&outcome))
            co_return std::move(*answer);
        error = std::move(std::get<HttpError>(outcome));
    }
    throw std::move(*error);
}

QCoro::Task<HttpInterceptor::ErrorOutcome> HttpClient::transmit(HttpRequest request)
{
    std::shared_ptr<HttpClient> self = shared_from_this();
    const bool transfer = request.responseType != ResponseType::Json
                          || std::holds_alternative<MultipartForm>(request.body)
                          || std::holds_alternative<RawBody>(request.body);
    // The deadline never cuts what the connect and receive limits would still allow.
    const std::int64_t patience = std::int64_t(options_.connectTimeoutMs)
                                  + request.receiveTimeoutMs.value_or(options_.receiveTimeoutMs);
    const std::int64_t deadlineMs = request.deadlineMs.value_or(
        std::max(transfer ? http_limits::kTransferDeadlineMs : http_limits::kDeadlineMs, patience));
    const std::int64_t deadlineAt = Clock::instance().elapsedMs() + deadlineMs;

    for (;;) {
        HttpInterceptor::ErrorOutcome outcome = co_await exchange(request, deadlineAt);
        const HttpError *error = std::get_if<HttpError>(&outcome);
        const bool followable = request.method == "GET" || request.method == "HEAD";
        if (!error || !followable || !isRedirect(error->status()))
            co_return outcome;
        // GET and HEAD follow redirects here; other methods leave them to the interceptors.
        const QByteArray location = error->response()->header("location").value_or(QByteArray());
        const int count = request.extra.value(kRedirectCount, 0).toInt();
        if (location.isEmpty() || count >= options_.maxRedirects)
            co_return outcome;
        const QUrl from = request.url();
        const QUrl target = resolveRedirectUri(from, QString::fromUtf8(location));
        if (!target.isValid() || target.host().isEmpty() || !isHttpScheme(target))
            co_return outcome;
        if (isHttpsDowngrade(from, target)) {
            qCWarning(lcHttp) << "redirect from https to http not followed:" << target.toString();
            co_return outcome;
        }
        HttpRequest next = request;
        if (!sameOrigin(from, target))
            removeCredentials(next.headers);
        next.baseUrl = QUrl(originFromUri(target));
        next.path = target.toString(QUrl::FullyEncoded);
        next.query.clear();
        next.extra.insert(kRedirectCount, count + 1);
        request = std::move(next);
    }
}

QCoro::Task<HttpInterceptor::ErrorOutcome> HttpClient::exchange(HttpRequest request,
                                                                std::int64_t deadlineAt)
{
    std::shared_ptr<HttpClient> self = shared_from_this();
    const QUrl url = request.url();
    if (!url.isValid() || !isHttpScheme(url) || url.host().isEmpty())
        co_return HttpError(request, std::nullopt, HttpErrorKind::Connection,
                            QStringLiteral("invalid address: ") + url.toString());
    // A link of an https server (a "next" page, say) never takes the token over plain http.
    if (isHttpsDowngrade(request.baseUrl, url))
        co_return HttpError(
            request, std::nullopt, HttpErrorKind::Connection,
            QStringLiteral("plain http refused for an https server: ") + url.toString());

    auto ex = std::make_shared<Exchange>();
    ex->clock = &Clock::instance();
    ex->maxBytes = request.maxBytes.value_or(request.responseType == ResponseType::Json
                                                 ? http_limits::kMaxJsonBytes
                                                 : http_limits::kMaxDownloadBytes);
    const std::int64_t remainingMs = deadlineAt - ex->clock->elapsedMs();
    if (remainingMs <= 0)
        co_return HttpError(request, std::nullopt, HttpErrorKind::Deadline,
                            QStringLiteral("deadline passed"));

    QNetworkRequest wire(url);
    for (const auto &[name, value] : options_.defaultHeaders)
        if (!findHeader(request.headers, name))
            wire.setRawHeader(name, value);
    for (const auto &[name, value] : request.headers)
        wire.setRawHeader(name, value);
    // Redirects are followed by transmit(), which counts the whole chain and keeps the
    // credentials on their origin.
    wire.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                      QNetworkRequest::ManualRedirectPolicy);

    QNetworkReply *reply = nullptr;
    if (const auto *form = std::get_if<MultipartForm>(&request.body)) {
        QHttpMultiPart *multi = buildMultipart(*form);  // rebuilt for every attempt
        reply = transport_->sendCustomRequest(wire, request.method, multi);
        multi->setParent(reply);
    } else {
        QByteArray data;
        if (const auto *json = std::get_if<Json>(&request.body)) {
            data = toBytes(*json);
            if (!findHeader(request.headers, "Content-Type"))
                wire.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
        } else if (const auto *raw = std::get_if<RawBody>(&request.body)) {
            data = raw->data;
            if (!raw->contentType.isEmpty() && !findHeader(request.headers, "Content-Type"))
                wire.setHeader(QNetworkRequest::ContentTypeHeader, raw->contentType);
        }
        // A bodiless GET goes as one: a custom request carries an upload device, with which
        // the stack no longer holds back its reading to the read buffer.
        if (request.method == "GET" && std::holds_alternative<std::monostate>(request.body))
            reply = transport_->get(wire);
        else
            reply = transport_->sendCustomRequest(wire, request.method, data);
    }
    // The stack stops reading from the socket while this much waits unread.
    reply->setReadBufferSize(kReadSlice);

    const int receiveMs = request.receiveTimeoutMs.value_or(options_.receiveTimeoutMs);
    QPointer<QNetworkReply> guard(reply);
    auto expire = [guard, ex](HttpErrorKind kind) {
        if (ex->expired)
            return;
        ex->expired = kind;
        if (guard)
            guard->abort();
    };
    // Once the connection carries the request, the receive limit counts silence.
    auto activity = [ex, expire, receiveMs]() {
        if (ex->expired)
            return;
        ex->progressed = true;
        if (!ex->horlogeVivante())
            return;
        ex->clock->cancel(ex->connect);
        ex->clock->cancel(ex->receive);
        ex->receive =
            ex->clock->schedule(receiveMs, [expire]() { expire(HttpErrorKind::ReceiveTimeout); });
    };
    // Qt 6.4 reports a request as sent only when it has a body (or TLS is up): without a body
    // on plain http, the end of the connect limit cannot be told from a slow answer, so the
    // receive limit follows it instead of cutting the request.
    const bool bodiless = std::holds_alternative<std::monostate>(request.body);
    ex->connect =
        ex->clock->schedule(options_.connectTimeoutMs, [ex, expire, activity, bodiless]() {
            if (bodiless && !ex->progressed)
                activity();
            else
                expire(HttpErrorKind::ConnectTimeout);
        });
    ex->deadline =
        ex->clock->schedule(remainingMs, [expire]() { expire(HttpErrorKind::Deadline); });
    // The body is taken as it comes, so that a cap can stop an answer that never ends.
    auto drain = [guard, ex, expire, activity]() {
        if (!guard || ex->expired)
            return;
        if (guard->bytesAvailable() > 0)
            activity();
        while (guard->bytesAvailable() > 0) {
            const qint64 room = ex->maxBytes - ex->body.size();
            ex->body += guard->read(std::min<qint64>(kReadSlice, std::max<qint64>(room, 0) + 1));
            if (ex->body.size() > ex->maxBytes) {
                expire(HttpErrorKind::TooLarge);
                return;
            }
        }
    };
    auto headersIn = [guard, ex, expire, activity]() {
        activity();
        if (!guard || ex->expired)
            return;
        const QVariant length = guard->header(QNetworkRequest::ContentLengthHeader);
        if (headerBytes(guard->rawHeaderPairs()) > http_limits::kMaxHeaderBytes
            || (length.isValid() && length.toLongLong() > ex->maxBytes))
            expire(HttpErrorKind::TooLarge);
    };
    // Our connections only, through their own context: the reply's connections to the network
    // stack must stay, or an abort would never reach the connection (which would go on
    // reading).
    auto watcher = std::make_unique<QObject>();
    QObject::connect(reply, &QNetworkReply::requestSent, watcher.get(), activity);
    QObject::connect(reply, &QNetworkReply::encrypted, watcher.get(), activity);
    QObject::connect(reply, &QNetworkReply::uploadProgress, watcher.get(), activity);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, watcher.get(), headersIn);
    QObject::connect(reply, &QNetworkReply::downloadProgress, watcher.get(), activity);
    QObject::connect(reply, &QNetworkReply::readyRead, watcher.get(), drain);

    co_await reply;
    drain();
    watcher.reset();
    ex->cancelAll();
    reply->deleteLater();

    const QVariant statusAttr = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (ex->expired || !statusAttr.isValid()) {
        HttpErrorKind kind = HttpErrorKind::Connection;
        if (ex->expired)
            kind = *ex->expired;
        else if (reply->error() == QNetworkReply::OperationCanceledError)
            kind = HttpErrorKind::Cancelled;
        if (kind == HttpErrorKind::TooLarge || kind == HttpErrorKind::Deadline)
            qCWarning(lcHttp) << "answer abandoned:"
                              << (kind == HttpErrorKind::TooLarge ? "too large" : "too slow")
                              << request.method << url.toString(QUrl::RemoveQuery);
        co_return HttpError(request, std::nullopt, kind, reply->errorString());
    }

    HttpResponse response;
    response.status = statusAttr.toInt();
    response.headers = reply->rawHeaderPairs();
    response.bytes = std::move(ex->body);
    response.url = reply->url();
    // An answer cut short is no answer: neither a transfer error nor fewer bytes than
    // announced may pass for a complete body.
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    const QByteArray coding = response.header("content-encoding").value_or(QByteArray()).trimmed();
    const bool plainBody = coding.isEmpty() || coding.compare("identity", Qt::CaseInsensitive) == 0;
    const bool shortBody = plainBody && request.method != "HEAD" && length.isValid()
                           && response.bytes.size() != length.toLongLong();
    // Qt drops every header of an answer whose header fields passed its own limits.
    if (response.headers.isEmpty()) {
        qCWarning(lcHttp) << "answer without readable headers:" << request.method
                          << url.toString(QUrl::RemoveQuery);
        co_return HttpError(request, std::nullopt, HttpErrorKind::TooLarge,
                            QStringLiteral("headers unreadable"));
    }
    if (isTransferError(reply->error()) || shortBody) {
        qCWarning(lcHttp) << "answer cut short:" << request.method
                          << url.toString(QUrl::RemoveQuery);
        co_return HttpError(
            request, std::nullopt, HttpErrorKind::Truncated,
            shortBody ? QStringLiteral("answer shorter than announced") : reply->errorString());
    }
    if (request.responseType == ResponseType::Json)
        response.json = parseJson(response.bytes);
    if (response.status >= 200 && response.status < 300)
        co_return response;
    const QString message = QStringLiteral("status %1").arg(response.status);
    co_return HttpError(request, response, HttpErrorKind::BadResponse, message);
}

}  // namespace brivo
