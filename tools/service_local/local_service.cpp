#include "local_service.h"

#include <QUrlQuery>

#include <QUrl>
#include <QUrlQuery>
#include <QWebSocket>
#include <QWebSocketServer>
#include <algorithm>
#include <cstdio>

#include "core/json/brivo_json.h"

namespace brivo::local {

namespace {

bool hasControlCharacter(const QString &text)
{
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
}

}  // namespace

HttpResponse refusalAnswer(int status, const Json &body)
{
    return HttpResponse::json(status, body);
}

Json loggedBody(const QByteArray &body, qsizetype maxBytes)
{
    if (body.isEmpty())
        return nullptr;
    if (body.size() <= maxBytes) {
        if (std::optional<Json> parsed = parseJson(body))
            return std::move(*parsed);
        return QString::fromUtf8(body).toStdString();
    }
    return {{"truncated", QString::fromUtf8(body.left(maxBytes)).toStdString()},
            {"size", body.size()}};
}

Service::Service(const ServiceOptions &options, const std::vector<ModuleEntry> &modules,
                 QObject *parent)
    : QObject(parent),
      options_(options),
      store_(std::make_unique<Store>(options.dbPath)),
      tokens_(*store_),
      context_(
          *store_, tokens_, routes_, options_, [this](const Json &frame) { broadcast(frame); },
          [this](const HttpRequest &req) { return baseUrl(req); }),
      webSockets_(new QWebSocketServer(QStringLiteral("brivo-service-local"),
                                       QWebSocketServer::NonSecureMode, this)),
      http_(new HttpServer(
          [this](const HttpRequest &req, Responder respond) { handle(req, std::move(respond)); },
          [this](const HttpRequest &req) { return checkUpgrade(req); }, webSockets_, this))
{
    connect(webSockets_, &QWebSocketServer::newConnection, this, &Service::onSocket);
    context_.setSendTo([this](std::int64_t userId, const Json &frame) { sendTo(userId, frame); });
    for (const ModuleEntry &module : modules)
        module.registration(context_);
    if (options_.control) {
        // The control interface keeps its own dispatch, reached through one route.
        control_.add("*", QStringLiteral("/__control__/{what:path}"), Access::Public,
                     [this](const Call &call) { return control(call.request); });
    }
    if (options_.demo)
        context_.seedDemo();
}

Service::~Service()
{
    for (Held &h : held_)
        Clock::instance().cancel(h.timer);
}

bool Service::listen(const QHostAddress &address, quint16 port)
{
    return http_->listen(address, port);
}

quint16 Service::port() const { return http_->port(); }

QString Service::errorString() const { return http_->errorString(); }

QString Service::baseUrl(const HttpRequest &req) const
{
    // Links are built from the Host header only when it names this machine; anything else
    // falls back to the address the service listens on.
    const QString host = QString::fromLatin1(req.header("host")).trimmed();
    const QUrl probe(QStringLiteral("http://") + host);
    const QString name = probe.host();
    const bool local = probe.isValid() && probe.userInfo().isEmpty() && probe.path().isEmpty()
                       && (name == QLatin1String("localhost") || QHostAddress(name).isLoopback());
    if (local)
        return QStringLiteral("http://") + host;
    return QStringLiteral("http://127.0.0.1:%1").arg(port());
}

void Service::handle(const HttpRequest &req, Responder respond)
{
    QByteArray line = req.method + ' ' + req.path.toUtf8().left(500);
    for (char &c : line)
        if (static_cast<unsigned char>(c) < 0x20)
            c = '?';
    Responder logged = [line, respond = std::move(respond)](HttpResponse response) {
        if (response.dropConnection)
            std::fprintf(stderr, "%s -> dropped\n", line.constData());
        else
            std::fprintf(stderr, "%s -> %d\n", line.constData(), response.status);
        respond(std::move(response));
    };
    if (req.path.startsWith(QLatin1String("/__control__/"))) {
        try {
            logged(serve(control_, req));  // empty without --control: every path is unknown
        } catch (const std::exception &e) {
            std::fprintf(stderr, "error: %s\n", e.what());
            logged(detailError(500, "Erreur interne du service."));
        }
        return;
    }
    logRequest(req);
    if (applyFault(req, logged))
        return;
    dispatch(req, logged);
}

void Service::dispatch(const HttpRequest &req, const Responder &respond)
{
    try {
        respond(route(req));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "error: %s\n", e.what());
        respond(detailError(500, "Erreur interne du service."));
    }
}

HttpResponse Service::route(const HttpRequest &req) { return serve(routes_, req); }

HttpResponse Service::serve(const RouteRegistry &registry, const HttpRequest &req)
{
    // "1%00" must never read as the id 1.
    if (hasControlCharacter(req.path))
        return detailError(400, "Chemin invalide.");
    RouteRegistry::Match match = registry.match(req.method, req.path);
    if (!match.route) {
        if (!match.pathKnown)
            return detailError(404, "Introuvable.");
        const std::string detail =
            "Méthode « " + req.method.left(20).toStdString() + " » non autorisée.";
        return HttpResponse::json(405, {{"detail", detail}});
    }
    Call call{req, std::move(match.params), {}};
    if (match.route->access != Access::Public) {
        if (std::optional<HttpResponse> refusal = authenticate(req, call.caller))
            return *refusal;
    }
    if (match.route->access == Access::Workspace) {
        if (std::optional<HttpResponse> refusal = resolveWorkspace(req, call.caller))
            return *refusal;
    }
    return match.route->handler(call);
}

std::optional<HttpResponse> Service::authenticate(const HttpRequest &req, Caller &caller) const
{
    const AccessResult access = tokens_.checkAuthorization(req.header("authorization"));
    HttpResponse refusal;
    switch (access.check) {
    case AccessCheck::Valid:
        if (std::optional<Account> account = findAccount(*store_, access.userId)) {
            caller.account = std::move(*account);
            caller.session = access.session;
            return std::nullopt;
        }
        refusal = detailError(401, "Utilisateur introuvable.", "user_not_found");
        break;
    case AccessCheck::Missing:
        refusal =
            detailError(401, "Informations d’authentification non fournies.", "token_not_valid");
        break;
    case AccessCheck::Expired:
        refusal = detailError(401, "Le jeton a expiré.", "token_not_valid");
        break;
    case AccessCheck::Invalid:
        refusal = detailError(401, "Le jeton est invalide.", "token_not_valid");
        break;
    }
    refusal.addHeader("WWW-Authenticate", "Bearer realm=\"api\"");
    return refusal;
}

std::optional<HttpResponse> Service::resolveWorkspace(const HttpRequest &req, Caller &caller) const
{
    const QString header = QString::fromUtf8(req.header("x-brivo-workspace")).trimmed();
    const Account &account = caller.account;
    if (header.isEmpty()) {
        caller.filter = caller.stored = QString::number(account.current);
        return std::nullopt;
    }
    if (header == QLatin1String("root")) {
        if (!account.canRoot)
            return detailError(403, "Le niveau entreprise ne t’est pas accessible.");
        caller.filter.clear();
        caller.stored = header;
        return std::nullopt;
    }
    bool ok = false;
    const std::int64_t id = header.toLongLong(&ok);
    if (!ok || !account.inWorkspace(id))
        return detailError(403, "Ce projet n’existe pas ou ne t’est pas accessible.");
    caller.filter = caller.stored = QString::number(id);
    return std::nullopt;
}

std::optional<HttpResponse> Service::checkUpgrade(const HttpRequest &req)
{
    logRequest(req);
    if (req.path != QLatin1String("/ws/chat/") && req.path != QLatin1String("/ws/chat")
        && !context_.socketRoute(req.path))
        return detailError(404, "Introuvable.");
    const AccessResult access =
        tokens_.checkAccess(req.query.queryItemValue(QStringLiteral("token")));
    if (access.check == AccessCheck::Valid && findAccount(*store_, access.userId))
        return std::nullopt;
    std::fprintf(stderr, "GET %s -> 401 (websocket refused)\n", qPrintable(req.path));
    return detailError(
        401, access.check == AccessCheck::Expired ? "Le jeton a expiré." : "Le jeton est invalide.",
        "token_not_valid");
}

void Service::onSocket()
{
    while (QWebSocket *socket = webSockets_->nextPendingConnection()) {
        socket->setParent(this);
        socket->setMaxAllowedIncomingMessageSize(kMaxFrameBytes);
        socket->setMaxAllowedIncomingFrameSize(kMaxFrameBytes);
        const QUrl url = socket->requestUrl();
        if (const ModuleContext::SocketHandler *handler = context_.socketRoute(url.path())) {
            // Checked at the upgrade; the token may have been revoked since.
            const AccessResult access =
                tokens_.checkAccess(QUrlQuery(url).queryItemValue(QStringLiteral("token")));
            if (access.check != AccessCheck::Valid) {
                socket->close(QWebSocketProtocol::CloseCodePolicyViolated);
                socket->deleteLater();
                continue;
            }
            moduleSockets_.append(socket);
            QPointer<QWebSocket> guard(socket);
            connect(socket, &QWebSocket::disconnected, this, [this, guard]() {
                moduleSockets_.removeAll(guard);
                if (guard)
                    guard->deleteLater();
            });
            (*handler)({socket, access.userId, url.path()});
            continue;
        }
        sockets_.append(socket);
        // The socket's user, from the token its upgrade was accepted with.
        const AccessResult access = tokens_.checkAccess(
            QUrlQuery(socket->requestUrl()).queryItemValue(QStringLiteral("token")));
        const std::int64_t userId = access.check == AccessCheck::Valid ? access.userId : 0;
        socket->setProperty("brivo_user", qint64(userId));
        connect(socket, &QWebSocket::textMessageReceived, this,
                [this, userId](const QString &text) {
                    if (options_.control) {
                        received_.push_back(loggedBody(text.toUtf8(), kMaxLoggedBodyBytes));
                        if (received_.size() > kMaxLogEntries)
                            received_.erase(received_.begin());
                    }
                    if (userId <= 0 || context_.frameHandlers().empty())
                        return;
                    const std::optional<Json> frame = parseJson(text.toUtf8());
                    if (!frame || !frame->is_object())
                        return;
                    for (const ModuleContext::FrameHandler &handler : context_.frameHandlers()) {
                        try {
                            handler(userId, *frame);
                        } catch (const std::exception &e) {
                            std::fprintf(stderr, "frame error: %s\n", e.what());
                        }
                    }
                });
        QPointer<QWebSocket> guard(socket);
        connect(socket, &QWebSocket::disconnected, this, [this, guard]() {
            sockets_.removeAll(guard);
            if (guard)
                guard->deleteLater();
        });
    }
}

void Service::broadcast(const Json &frame)
{
    const QString text = QString::fromUtf8(toBytes(frame));
    for (const QPointer<QWebSocket> &s : sockets_)
        if (s && s->state() == QAbstractSocket::ConnectedState)
            s->sendTextMessage(text);
}

void Service::sendTo(std::int64_t userId, const Json &frame)
{
    const QString text = QString::fromUtf8(toBytes(frame));
    for (const QPointer<QWebSocket> &s : sockets_)
        if (s && s->state() == QAbstractSocket::ConnectedState
            && s->property("brivo_user").toLongLong() == userId)
            s->sendTextMessage(text);
}

void Service::logRequest(const HttpRequest &req)
{
    if (!options_.control)
        return;  // only the control interface reads the log
    Json headers = Json::object();
    for (const auto &[lower, name] : {std::pair{"authorization", "Authorization"},
                                      std::pair{"x-brivo-workspace", "X-Brivo-Workspace"},
                                      std::pair{"idempotency-key", "Idempotency-Key"}}) {
        if (req.headers.contains(lower))
            headers[name] = req.header(lower).left(kMaxLoggedBodyBytes).toStdString();
    }
    requestLog_.push_back({{"method", req.method.left(32).toStdString()},
                           {"path", ss(req.path.left(int(kMaxLoggedBodyBytes)))},
                           {"query", ss(QString::fromUtf8(req.rawQuery.left(kMaxLoggedBodyBytes)))},
                           {"headers", headers},
                           {"body", loggedBody(req.body, kMaxLoggedBodyBytes)}});
    if (requestLog_.size() > kMaxLogEntries)
        requestLog_.erase(requestLog_.begin());
}

}  // namespace brivo::local
