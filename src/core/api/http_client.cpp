#include "core/api/http_client.h"

#include "core/adresses/server_address.h"
#include "core/services/clock.h"

#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>

#include <qcoro/qcoronetworkreply.h>

namespace brivo {

namespace {

// Which limit, if any, cut the exchange.
struct Deadlines {
    Clock *clock = nullptr;
    Clock::TimerId connect = 0;
    Clock::TimerId receive = 0;
    std::optional<HttpErrorKind> expired;
    bool progressed = false;  // the request is known to be on the wire

    void cancelAll()
    {
        clock->cancel(connect);
        clock->cancel(receive);
        connect = receive = 0;
    }
};

QHttpMultiPart *buildMultipart(const MultipartForm &form)
{
    auto *multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    for (const MultipartPart &p : form.parts) {
        QHttpPart part;
        QByteArray disposition = "form-data; name=\"" + p.name.toUtf8().replace('"', "%22") + '"';
        if (p.isFile()) {
            disposition += "; filename=\"" + p.fileName.toUtf8().replace('"', "%22") + '"';
            part.setHeader(QNetworkRequest::ContentTypeHeader,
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

std::shared_ptr<HttpClient> HttpClient::create(HttpClientOptions options, QNetworkAccessManager *transport)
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
    const QUrl url = request.url();
    if (!url.isValid() || !isHttpScheme(url) || url.host().isEmpty())
        co_return HttpError(request, std::nullopt, HttpErrorKind::Connection,
                            QStringLiteral("invalid address: ") + url.toString());
    // A link of an https server (a "next" page, say) never takes the token over plain http.
    if (isHttpsDowngrade(request.baseUrl, url))
        co_return HttpError(request, std::nullopt, HttpErrorKind::Connection,
                            QStringLiteral("plain http refused for an https server: ") + url.toString());

    QNetworkRequest wire(url);
    for (const auto &[name, value] : options_.defaultHeaders)
        if (!findHeader(request.headers, name))
            wire.setRawHeader(name, value);
    for (const auto &[name, value] : request.headers)
        wire.setRawHeader(name, value);
    // GET and HEAD follow redirects in the stack, never from https to http; other methods
    // see the redirect answer and leave it to the interceptors.
    const bool followable = request.method == "GET" || request.method == "HEAD";
    wire.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                      followable ? QNetworkRequest::NoLessSafeRedirectPolicy
                                 : QNetworkRequest::ManualRedirectPolicy);
    wire.setMaximumRedirectsAllowed(options_.maxRedirects);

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
        reply = transport_->sendCustomRequest(wire, request.method, data);
    }

    auto deadlines = std::make_shared<Deadlines>();
    deadlines->clock = &Clock::instance();
    const int receiveMs = request.receiveTimeoutMs.value_or(options_.receiveTimeoutMs);
    QPointer<QNetworkReply> guard(reply);
    auto expire = [guard, deadlines](HttpErrorKind kind) {
        if (!deadlines->expired)
            deadlines->expired = kind;
        if (guard)
            guard->abort();
    };
    // Once the connection carries the request, the receive limit counts silence.
    auto activity = [deadlines, expire, receiveMs]() {
        if (deadlines->expired)
            return;
        deadlines->progressed = true;
        deadlines->clock->cancel(deadlines->connect);
        deadlines->clock->cancel(deadlines->receive);
        deadlines->receive = deadlines->clock->schedule(
            receiveMs, [expire]() { expire(HttpErrorKind::ReceiveTimeout); });
    };
    // Qt 6.4 reports a request as sent only when it has a body (or TLS is up): without a body
    // on plain http, the end of the connect limit cannot be told from a slow answer, so the
    // receive limit follows it instead of cutting the request.
    const bool bodiless = std::holds_alternative<std::monostate>(request.body);
    deadlines->connect = deadlines->clock->schedule(
        options_.connectTimeoutMs, [deadlines, expire, activity, bodiless]() {
            if (bodiless && !deadlines->progressed)
                activity();
            else
                expire(HttpErrorKind::ConnectTimeout);
        });
    QObject::connect(reply, &QNetworkReply::requestSent, reply, activity);
    QObject::connect(reply, &QNetworkReply::encrypted, reply, activity);
    QObject::connect(reply, &QNetworkReply::uploadProgress, reply, activity);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, activity);
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, activity);

    co_await reply;
    QObject::disconnect(reply, nullptr, nullptr, nullptr);
    deadlines->cancelAll();
    reply->deleteLater();

    const QVariant statusAttr = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (deadlines->expired || !statusAttr.isValid()) {
        HttpErrorKind kind = HttpErrorKind::Connection;
        if (deadlines->expired)
            kind = *deadlines->expired;
        else if (reply->error() == QNetworkReply::OperationCanceledError)
            kind = HttpErrorKind::Cancelled;
        co_return HttpError(request, std::nullopt, kind, reply->errorString());
    }

    HttpResponse response;
    response.status = statusAttr.toInt();
    response.headers = reply->rawHeaderPairs();
    response.bytes = reply->readAll();
    response.url = reply->url();
    if (request.responseType == ResponseType::Json)
        response.json = parseJson(response.bytes);
    if (response.status >= 200 && response.status < 300)
        co_return response;
    const QString message = QStringLiteral("status %1").arg(response.status);
    co_return HttpError(request, response, HttpErrorKind::BadResponse, message);
}

}  // namespace brivo
