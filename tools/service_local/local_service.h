#pragma once

// The stand-in of the Brivo service: a route registry filled by the modules (accounts,
// workspaces, resources...), the realtime hub websocket and, on demand, the test control
// interface. Every state of the modules lives in the SQLite store.

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <list>
#include <memory>
#include <vector>

#include "core/services/clock.h"
#include "local_http_server.h"
#include "local_module_context.h"
#include "local_route_registry.h"
#include "local_store.h"
#include "local_tokens.h"

class QWebSocket;
class QWebSocketServer;

namespace brivo::local {

using ServiceOptions = ServiceConfig;

class Service final : public QObject {
    Q_OBJECT
public:
    // Registers `modules` (standInModules(): every linked module) and seeds their demo data
    // with --demo. Throws StoreError when the database cannot be opened.
    Service(const ServiceOptions &options, const std::vector<ModuleEntry> &modules,
            QObject *parent = nullptr);
    ~Service() override;

    bool listen(const QHostAddress &address, quint16 port);
    [[nodiscard]] quint16 port() const;
    [[nodiscard]] QString errorString() const;

    static constexpr int kMaxLogEntries = 2000;
    // The request log and the received frames keep this much of each body.
    static constexpr qsizetype kMaxLoggedBodyBytes = 4 * 1024;
    // Largest realtime message a client may send.
    static constexpr quint64 kMaxFrameBytes = 1024 * 1024;

private:
    struct Fault {
        QByteArray method;  // empty: any
        QString pathPrefix;
        int times = 1;
        QString kind;
        int status = 0;
        QString location;
        int retryAfterS = 1;
        std::int64_t delayMs = 0;
        Json body;  // "refusal": the answer's body
    };
    struct Held {
        quint64 id = 0;
        HttpRequest request;
        Responder respond;
        Clock::TimerId timer = 0;
    };

    // local_service.cpp
    void handle(const HttpRequest &req, Responder respond);
    void dispatch(const HttpRequest &req, const Responder &respond);
    HttpResponse route(const HttpRequest &req);
    HttpResponse serve(const RouteRegistry &registry, const HttpRequest &req);
    std::optional<HttpResponse> checkUpgrade(const HttpRequest &req);
    std::optional<HttpResponse> authenticate(const HttpRequest &req, Caller &caller) const;
    std::optional<HttpResponse> resolveWorkspace(const HttpRequest &req, Caller &caller) const;
    void onSocket();
    void broadcast(const Json &frame);
    void sendTo(std::int64_t userId, const Json &frame);
    void logRequest(const HttpRequest &req);
    [[nodiscard]] QString baseUrl(const HttpRequest &req) const;

    // local_control.cpp
    HttpResponse control(const HttpRequest &req);
    HttpResponse addFault(const Json &body);
    // Answers or holds the request when a fault matches it; false when none does.
    bool applyFault(const HttpRequest &req, const Responder &respond);
    void releaseHeld(quint64 id);  // 0: every held request

    ServiceOptions options_;
    std::unique_ptr<Store> store_;
    TokenService tokens_;
    RouteRegistry routes_;
    RouteRegistry control_;
    ModuleContext context_;
    QWebSocketServer *webSockets_;
    HttpServer *http_;
    QList<QPointer<QWebSocket>> sockets_;
    QList<QPointer<QWebSocket>> moduleSockets_;  // owned by the modules' socket routes
    // Test control only (--control): what was received, the faults to inject, held answers.
    Json received_ = Json::array();
    Json requestLog_ = Json::array();
    std::vector<Fault> faults_;
    std::list<Held> held_;
    quint64 nextHeldId_ = 1;
};

[[nodiscard]] HttpResponse refusalAnswer(int status, const Json &body);

// What the logs keep of a body: its JSON when it is short and parses, else its first bytes as
// text with its size.
[[nodiscard]] Json loggedBody(const QByteArray &body, qsizetype maxBytes);

}  // namespace brivo::local
