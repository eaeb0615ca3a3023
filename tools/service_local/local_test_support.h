#pragma once

// Small helpers of the service_local integration tests.

#include "testing/brivo_test.h"
#include "testing/service_local_process.h"

#include <QWebSocket>

#include <memory>
#include <vector>

namespace brivo::local::testing {

using brivo::test::HttpResult;
using brivo::test::Json;
using brivo::test::ServiceLocalProcess;
using Headers = QList<QPair<QByteArray, QByteArray>>;

inline Headers bearer(const QString &access, const QByteArray &workspace = {})
{
    Headers h{{"Authorization", "Bearer " + access.toUtf8()}};
    if (!workspace.isEmpty())
        h.append({"X-Brivo-Workspace", workspace});
    return h;
}

// A realtime hub client that records the frames it receives.
struct HubClient {
    QWebSocket socket;
    std::vector<Json> frames;
    bool disconnected = false;
    QString error;

    HubClient()
    {
        QObject::connect(&socket, &QWebSocket::textMessageReceived, [this](const QString &text) {
            frames.push_back(Json::parse(text.toStdString(), nullptr, false));
        });
        QObject::connect(&socket, &QWebSocket::disconnected, [this]() { disconnected = true; });
        QObject::connect(&socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error),
                         [this](QAbstractSocket::SocketError) { error = socket.errorString(); });
    }

    void open(const ServiceLocalProcess &service, const QString &token)
    {
        QUrl url = service.baseUrl();
        url.setScheme(QStringLiteral("ws"));
        url.setPath(QStringLiteral("/ws/chat/"));
        url.setQuery(QStringLiteral("token=") + token);
        socket.open(url);
    }

    // Waits until the handshake has either completed or failed.
    bool waitSettled()
    {
        return brivo::test::waitUntil([this]() {
            return socket.state() == QAbstractSocket::ConnectedState || disconnected
                   || !error.isEmpty();
        });
    }
};

}  // namespace brivo::local::testing
