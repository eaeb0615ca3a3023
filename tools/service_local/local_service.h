#pragma once

// The stand-in of the Brivo service: accounts and tokens, the generic REST resources of the
// registry, the realtime hub websocket and, on demand, the test control interface.

#include "local_demo_data.h"
#include "local_http_server.h"
#include "local_store.h"
#include "local_tokens.h"

#include "core/services/clock.h"

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>

#include <list>
#include <memory>
#include <vector>

class QWebSocket;
class QWebSocketServer;

namespace brivo::local {

struct ServiceOptions {
    QString dbPath;  // empty: in memory
    bool demo = false;
    bool control = false;
};

class Service final : public QObject {
    Q_OBJECT
public:
    explicit Service(const ServiceOptions &options, QObject *parent = nullptr);
    ~Service() override;

    bool listen(const QHostAddress &address, quint16 port);
    [[nodiscard]] quint16 port() const;
    [[nodiscard]] QString errorString() const;

    static constexpr int kMaxLogEntries = 2000;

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
    // Who is asking, and which workspace the request works in.
    struct Caller {
        const DemoUser *user = nullptr;
        QString filter;  // rows of this workspace; empty: every workspace ("root")
        QString stored;  // workspace stored on created rows
    };

    // local_service.cpp
    void handle(const HttpRequest &req, Responder respond);
    void dispatch(const HttpRequest &req, const Responder &respond);
    HttpResponse route(const HttpRequest &req);
    std::optional<HttpResponse> checkUpgrade(const HttpRequest &req);
    std::optional<HttpResponse> authenticate(const HttpRequest &req, const DemoUser *&user) const;
    std::optional<HttpResponse> resolveWorkspace(const HttpRequest &req, Caller &caller) const;
    const DemoUser *findUser(std::int64_t id) const;
    HttpResponse login(const HttpRequest &req);
    HttpResponse refresh(const HttpRequest &req);
    HttpResponse me(const DemoUser &user) const;
    HttpResponse workspaces(const HttpRequest &req, const DemoUser &user) const;
    void onSocket();
    void broadcast(const Json &frame);
    void logRequest(const HttpRequest &req);
    void seedDemo();
    [[nodiscard]] QString baseUrl(const HttpRequest &req) const;

    // local_rest.cpp
    HttpResponse rest(const HttpRequest &req, const QStringList &segments, const DemoUser &user);
    HttpResponse restList(const HttpRequest &req, const ResourceSpec &spec, const Caller &caller);
    HttpResponse restCreate(const HttpRequest &req, const ResourceSpec &spec, const Caller &caller);
    HttpResponse restRecord(const HttpRequest &req, const ResourceSpec &spec, const Caller &caller,
                            const QString &idText);
    static HttpResponse restOptions(const ResourceSpec &spec);

    // local_refusals.cpp
    HttpResponse aiConsent(const HttpRequest &req, const DemoUser &user);

    // local_espaces.cpp: error reports, server summary, unread counter
    std::optional<HttpResponse> routeEspaces(const HttpRequest &req, const DemoUser &user);
    HttpResponse erreursClient(const HttpRequest &req);
    HttpResponse resume(const HttpRequest &req, const DemoUser &user) const;
    HttpResponse notificationCount(const HttpRequest &req, const DemoUser &user) const;
    [[nodiscard]] std::int64_t unreadCount(const DemoUser &user) const;

    // local_e2ee.cpp
    HttpResponse e2ee(const HttpRequest &req, const DemoUser &user);
    std::optional<HttpResponse> e2eePublic(const HttpRequest &req);  // no sign-in needed

    // local_control.cpp
    HttpResponse control(const HttpRequest &req);
    HttpResponse addFault(const Json &body);
    // Answers or holds the request when a fault matches it; false when none does.
    bool applyFault(const HttpRequest &req, const Responder &respond);
    void releaseHeld(quint64 id);  // 0: every held request

    ServiceOptions options_;
    std::unique_ptr<Store> store_;
    TokenService tokens_;
    std::vector<DemoUser> users_;
    std::vector<DemoWorkspace> workspaces_;
    QWebSocketServer *webSockets_;
    HttpServer *http_;
    QList<QPointer<QWebSocket>> sockets_;
    Json received_ = Json::array();
    Json requestLog_ = Json::array();
    std::vector<Fault> faults_;
    std::list<Held> held_;
    quint64 nextHeldId_ = 1;
    QSet<std::int64_t> aiConsented_;
    Json e2ee_ = Json::object();  // key records, signing keys, adoptions by user id
};

// Helpers shared by the handlers.
[[nodiscard]] HttpResponse detailError(int status, const char *detail, const char *code = nullptr);
[[nodiscard]] std::optional<Json> jsonBody(const HttpRequest &req);
[[nodiscard]] HttpResponse refusalAnswer(int status, const Json &body);
[[nodiscard]] bool isE2eePath(const QString &path);

}  // namespace brivo::local
