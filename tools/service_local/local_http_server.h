#pragma once

// A small HTTP/1.1 server over QTcpServer: keep-alive, Content-Length bodies, answers that
// may be held and sent later, dropped connections, and websocket upgrades handed to a
// QWebSocketServer after the request has only been peeked.

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QUrlQuery>

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>

class QTcpServer;
class QTcpSocket;
class QWebSocketServer;

namespace brivo::local {

using Json = nlohmann::ordered_json;

struct HttpRequest {
    QByteArray method;
    QString path;         // decoded path, e.g. "/api/v1/crm/contacts/"
    QByteArray rawQuery;  // the query as sent, without "?"
    QUrlQuery query;
    QHash<QByteArray, QByteArray> headers;  // names in lower case
    QByteArray body;

    [[nodiscard]] QByteArray header(const QByteArray &lowerName) const
    {
        return headers.value(lowerName);
    }
};

// Answers that break HTTP on purpose (fault injection), written outside the usual framing.
enum class RawAnswer {
    None,
    EndlessChunked,  // a chunked body that never ends
    Drip,            // a long announced body sent one byte per interval
    LyingLength,     // announces `rawLength` bytes, sends the body, closes
    HugeHeader,      // a header line of `rawLength` bytes before the answer
};

struct HttpResponse {
    int status = 200;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    bool dropConnection = false;  // close the TCP connection without answering
    RawAnswer raw = RawAnswer::None;
    qint64 rawLength = 0;
    int rawIntervalMs = 1000;

    void addHeader(const QByteArray &name, const QByteArray &value)
    {
        headers.append(qMakePair(name, value));
    }

    static HttpResponse json(int status, const Json &body);
    static HttpResponse noContent();
    static HttpResponse drop();
};

// Called exactly once per request with its answer; may be called later (held answers).
using Responder = std::function<void(HttpResponse)>;

class HttpServer final : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(const HttpRequest &, Responder)>;
    // Decides on a websocket upgrade: nullopt accepts it, a response refuses it.
    using UpgradeCheck = std::function<std::optional<HttpResponse>(const HttpRequest &)>;

    HttpServer(Handler handler, UpgradeCheck upgradeCheck, QWebSocketServer *webSockets,
               QObject *parent = nullptr);

    bool listen(const QHostAddress &address, quint16 port);
    [[nodiscard]] quint16 port() const;
    [[nodiscard]] QString errorString() const;

    // Bytes written so far by raw answers, counted as the socket hands them to the system.
    [[nodiscard]] qint64 rawBytesWritten() const { return rawBytesWritten_; }

    static constexpr qsizetype kMaxHeaderBytes = 64 * 1024;
    static constexpr qsizetype kMaxBodyBytes = 32 * 1024 * 1024;

private:
    class Connection;
    void onNewConnection();

    Handler handler_;
    UpgradeCheck upgradeCheck_;
    QWebSocketServer *webSockets_;
    QTcpServer *tcp_;
    qint64 rawBytesWritten_ = 0;
};

[[nodiscard]] QByteArray reasonPhrase(int status);

}  // namespace brivo::local
