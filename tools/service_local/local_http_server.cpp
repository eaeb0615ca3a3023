#include "local_http_server.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QWebSocketServer>

namespace brivo::local {

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 409: return "Conflict";
    case 411: return "Length Required";
    case 413: return "Payload Too Large";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

HttpResponse HttpResponse::json(int status, const Json &body)
{
    HttpResponse r;
    r.status = status;
    r.addHeader("Content-Type", "application/json");
    const std::string s = body.dump(-1, ' ', false, Json::error_handler_t::replace);
    r.body = QByteArray(s.data(), qsizetype(s.size()));
    return r;
}

HttpResponse HttpResponse::noContent()
{
    HttpResponse r;
    r.status = 204;
    return r;
}

HttpResponse HttpResponse::drop()
{
    HttpResponse r;
    r.dropConnection = true;
    return r;
}

// One TCP connection: parses requests one at a time (the next one waits until the current
// one has been answered, so a held answer keeps the order of a keep-alive connection).
class HttpServer::Connection final : public QObject {
public:
    Connection(HttpServer *server, QTcpSocket *socket)
        : QObject(server), server_(server), socket_(socket)
    {
        connect(socket_, &QTcpSocket::readyRead, this, [this]() { process(); });
        connect(socket_, &QTcpSocket::disconnected, this, [this]() { finish(); });
    }

private:
    enum class Parse { NeedMore, Ready, Failed };

    void finish()
    {
        closed_ = true;
        if (socket_) {
            socket_->disconnect(this);
            socket_->deleteLater();
        }
        socket_ = nullptr;
        deleteLater();
    }

    void fail(int status, const char *detail)
    {
        HttpResponse r = HttpResponse::json(status, Json{{"detail", detail}});
        write(r, true);
        if (socket_)
            socket_->disconnectFromHost();
    }

    // Reads the head of the next request without consuming it, so that a websocket
    // upgrade can still be handed over untouched.
    Parse parseHead(HttpRequest &req, qsizetype &headLen, qsizetype &bodyLen)
    {
        const QByteArray peeked = socket_->peek(kMaxHeaderBytes + 4);
        const qsizetype end = peeked.indexOf("\r\n\r\n");
        if (end < 0)
            return peeked.size() > kMaxHeaderBytes ? Parse::Failed : Parse::NeedMore;
        headLen = end + 4;
        const QList<QByteArray> lines = peeked.left(end).split('\n');
        const QList<QByteArray> parts = lines.value(0).trimmed().split(' ');
        if (parts.size() != 3 || !parts[2].startsWith("HTTP/1."))
            return Parse::Failed;
        req.method = parts[0];
        http10_ = parts[2] == "HTTP/1.0";
        const QByteArray target = parts[1];
        if (!target.startsWith('/'))
            return Parse::Failed;
        const qsizetype q = target.indexOf('?');
        const QByteArray rawPath = q < 0 ? target : target.left(q);
        req.rawQuery = q < 0 ? QByteArray() : target.mid(q + 1);
        req.path = QUrl::fromPercentEncoding(rawPath);
        req.query = QUrlQuery(QString::fromUtf8(req.rawQuery));
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0)
                return Parse::Failed;
            req.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
        }
        bodyLen = 0;
        if (req.headers.contains("transfer-encoding")) {
            bodyLen = -1;
            return Parse::Ready;
        }
        if (req.headers.contains("content-length")) {
            bool ok = false;
            bodyLen = req.headers.value("content-length").toLongLong(&ok);
            if (!ok || bodyLen < 0)
                return Parse::Failed;
        }
        return Parse::Ready;
    }

    void process()
    {
        while (socket_ && !busy_ && !closed_ && socket_->bytesAvailable() > 0) {
            HttpRequest req;
            qsizetype headLen = 0;
            qsizetype bodyLen = 0;
            const Parse p = parseHead(req, headLen, bodyLen);
            if (p == Parse::NeedMore)
                return;
            if (p == Parse::Failed) {
                socket_->readAll();
                fail(400, "Requête HTTP invalide.");
                return;
            }
            if (bodyLen < 0) {
                socket_->readAll();
                fail(411, "Longueur du corps requise.");
                return;
            }
            if (bodyLen > kMaxBodyBytes) {
                socket_->readAll();
                fail(413, "Corps de requête trop volumineux.");
                return;
            }
            if (req.method == "GET" && req.header("upgrade").toLower().contains("websocket")) {
                upgrade(req);
                return;
            }
            if (socket_->bytesAvailable() < headLen + bodyLen)
                return;
            socket_->read(headLen);
            req.body = socket_->read(bodyLen);
            keepAlive_ = !http10_ && req.header("connection").toLower() != "close";
            busy_ = true;
            QPointer<Connection> self(this);
            const quint64 serial = ++serial_;
            server_->handler_(req, [self, serial](HttpResponse response) {
                if (!self || self->closed_ || serial != self->serial_ || !self->busy_)
                    return;
                self->answer(response);
            });
        }
    }

    void answer(const HttpResponse &response)
    {
        busy_ = false;
        if (response.dropConnection) {
            socket_->abort();
            return;  // disconnected() cleans up
        }
        if (response.raw != RawAnswer::None) {
            answerRaw(response);
            return;
        }
        write(response, !keepAlive_);
        if (!keepAlive_) {
            socket_->disconnectFromHost();
            return;
        }
        QPointer<Connection> self(this);
        QMetaObject::invokeMethod(
            this,
            [self]() {
                if (self)
                    self->process();
            },
            Qt::QueuedConnection);
    }

    void write(const HttpResponse &r, bool close)
    {
        if (!socket_)
            return;
        QByteArray out =
            "HTTP/1.1 " + QByteArray::number(r.status) + ' ' + reasonPhrase(r.status) + "\r\n";
        for (const auto &h : r.headers)
            out += h.first + ": " + h.second + "\r\n";
        if (r.status != 204 && r.status >= 200)
            out += "Content-Length: " + QByteArray::number(r.body.size()) + "\r\n";
        out += close ? "Connection: close\r\n" : "Connection: keep-alive\r\n";
        out += "\r\n";
        if (r.status != 204)
            out += r.body;
        socket_->write(out);
    }

    // The connection is given over to the raw answer and closed after it.
    void answerRaw(const HttpResponse &r)
    {
        QByteArray head =
            "HTTP/1.1 " + QByteArray::number(r.status) + ' ' + reasonPhrase(r.status) + "\r\n";
        if (r.raw == RawAnswer::HugeHeader)
            head += "X-Remplissage: " + QByteArray(r.rawLength, 'a') + "\r\n";
        for (const auto &h : r.headers)
            head += h.first + ": " + h.second + "\r\n";
        switch (r.raw) {
        case RawAnswer::EndlessChunked: head += "Transfer-Encoding: chunked\r\n"; break;
        case RawAnswer::Drip:
        case RawAnswer::LyingLength:
            head += "Content-Length: " + QByteArray::number(r.rawLength) + "\r\n";
            break;
        default: head += "Content-Length: " + QByteArray::number(r.body.size()) + "\r\n";
        }
        head += "Connection: close\r\n\r\n";
        connect(socket_, &QTcpSocket::bytesWritten, this,
                [this](qint64 n) { server_->rawBytesWritten_ += n; });
        if (r.raw == RawAnswer::EndlessChunked) {
            // One chunk after another as the socket drains, until the client gives up.
            const QByteArray chunk =
                QByteArray::number(kRawChunk, 16) + "\r\n" + QByteArray(kRawChunk, '[') + "\r\n";
            socket_->write(head);
            auto more = [this, chunk]() {
                while (socket_ && socket_->bytesToWrite() < 4 * kRawChunk)
                    socket_->write(chunk);
            };
            connect(socket_, &QTcpSocket::bytesWritten, this, more);
            more();
            return;
        }
        if (r.raw == RawAnswer::Drip) {
            socket_->write(head);
            auto *timer = new QTimer(this);
            connect(timer, &QTimer::timeout, this, [this]() {
                if (socket_)
                    socket_->write("x");
            });
            timer->start(r.rawIntervalMs);
            return;
        }
        // Lying length and huge header: everything at once (in slices), then close.
        pendingRaw_ = head + r.body;
        auto more = [this]() {
            while (socket_ && !pendingRaw_.isEmpty() && socket_->bytesToWrite() < 4 * kRawChunk) {
                socket_->write(pendingRaw_.left(kRawChunk));
                pendingRaw_.remove(0, kRawChunk);
            }
            if (socket_ && pendingRaw_.isEmpty() && socket_->bytesToWrite() == 0)
                socket_->disconnectFromHost();
        };
        connect(socket_, &QTcpSocket::bytesWritten, this, more);
        more();
    }

    static constexpr qsizetype kRawChunk = 64 * 1024;
    QByteArray pendingRaw_;

    void upgrade(const HttpRequest &req)
    {
        if (std::optional<HttpResponse> refusal = server_->upgradeCheck_(req)) {
            socket_->readAll();
            write(*refusal, true);
            socket_->disconnectFromHost();
            return;
        }
        QTcpSocket *socket = socket_;
        socket->disconnect(this);
        socket_ = nullptr;
        closed_ = true;
        server_->webSockets_->handleConnection(socket);
        deleteLater();
    }

    HttpServer *server_;
    QTcpSocket *socket_;
    bool busy_ = false;
    bool closed_ = false;
    bool keepAlive_ = true;
    bool http10_ = false;
    quint64 serial_ = 0;
};

HttpServer::HttpServer(Handler handler, UpgradeCheck upgradeCheck, QWebSocketServer *webSockets,
                       QObject *parent)
    : QObject(parent),
      handler_(std::move(handler)),
      upgradeCheck_(std::move(upgradeCheck)),
      webSockets_(webSockets),
      tcp_(new QTcpServer(this))
{
    connect(tcp_, &QTcpServer::newConnection, this, &HttpServer::onNewConnection);
}

bool HttpServer::listen(const QHostAddress &address, quint16 port)
{
    return tcp_->listen(address, port);
}

quint16 HttpServer::port() const { return tcp_->serverPort(); }

QString HttpServer::errorString() const { return tcp_->errorString(); }

void HttpServer::onNewConnection()
{
    while (QTcpSocket *socket = tcp_->nextPendingConnection())
        new Connection(this, socket);
}

}  // namespace brivo::local
