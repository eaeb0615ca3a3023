#include "local_service.h"
#include "local_articles.h"
#include "local_envois.h"
#include "local_images.h"

#include "local_paging.h"

#include "core/json/brivo_json.h"

#include <QUrl>
#include <QWebSocket>
#include <QWebSocketServer>

#include <cstdio>

namespace brivo::local {

HttpResponse detailError(int status, const char *detail, const char *code)
{
    Json body = {{"detail", detail}};
    if (code)
        body["code"] = code;
    return HttpResponse::json(status, body);
}

std::optional<Json> jsonBody(const HttpRequest &req)
{
    if (req.body.trimmed().isEmpty())
        return Json::object();
    return parseJson(req.body);
}

Service::Service(const ServiceOptions &options, QObject *parent)
    : QObject(parent),
      options_(options),
      store_(std::make_unique<Store>(options.dbPath)),
      webSockets_(new QWebSocketServer(QStringLiteral("brivo-service-local"),
                                       QWebSocketServer::NonSecureMode, this)),
      http_(new HttpServer(
          [this](const HttpRequest &req, Responder respond) { handle(req, std::move(respond)); },
          [this](const HttpRequest &req) { return checkUpgrade(req); }, webSockets_, this))
{
    connect(webSockets_, &QWebSocketServer::newConnection, this, &Service::onSocket);
    if (options_.demo)
        seedDemo();
}

Service::~Service()
{
    for (Held &h : held_)
        Clock::instance().cancel(h.timer);
}

bool Service::listen(const QHostAddress &address, quint16 port) { return http_->listen(address, port); }

quint16 Service::port() const { return http_->port(); }

QString Service::errorString() const { return http_->errorString(); }

void Service::seedDemo()
{
    users_ = demo::users();
    workspaces_ = demo::workspaces();
    // A database file kept between runs is seeded only once per resource.
    for (const ResourceSpec &spec : resourceTable()) {
        if (!spec.demoRows || !store_->isEmpty(spec.name))
            continue;
        for (const DemoRow &row : spec.demoRows())
            store_->insert(spec.name, row.workspace, row.data);
    }
}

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
    QByteArray line = req.method + ' ' + req.path.toUtf8();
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
        if (!options_.control) {
            logged(detailError(404, "Introuvable."));
            return;
        }
        try {
            logged(control(req));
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

HttpResponse Service::route(const HttpRequest &req)
{
    const QString &path = req.path;
    const QByteArray &m = req.method;
    if (std::optional<HttpResponse> exterieur = routeExterieur(req))
        return *exterieur;
    if (std::optional<HttpResponse> e2eePublique = e2eePublic(req))
        return *e2eePublique;
    if (std::optional<HttpResponse> media = routeImages(req))
        return *media;
    if (path == QLatin1String("/accounts/login/"))
        return m == "POST" ? login(req) : detailError(405, "Méthode non autorisée.");
    if (path == QLatin1String("/accounts/refresh/"))
        return m == "POST" ? refresh(req) : detailError(405, "Méthode non autorisée.");
    if (!path.startsWith(QLatin1String("/api/v1/")) && path != QLatin1String("/accounts/me/") && !isE2eePath(path)
        && path != QLatin1String("/notifications/count/"))
        return detailError(404, "Introuvable.");

    const DemoUser *user = nullptr;
    if (std::optional<HttpResponse> refusal = authenticate(req, user))
        return *refusal;
    if (path == QLatin1String("/accounts/me/"))
        return m == "GET" ? me(*user) : detailError(405, "Méthode non autorisée.");
    if (isE2eePath(path))
        return e2ee(req, *user);
    if (path == QLatin1String("/api/v1/me/workspaces/"))
        return m == "GET" ? workspaces(req, *user) : detailError(405, "Méthode non autorisée.");
    if (std::optional<HttpResponse> espaces = routeEspaces(req, *user))
        return *espaces;
    if (path.startsWith(QLatin1String("/api/v1/accord-ia/")) || path.startsWith(QLatin1String("/api/v1/assistant/")))
        return aiConsent(req, *user);
    if (std::optional<HttpResponse> envoi = routeEnvois(req))
        return *envoi;
    if (std::optional<HttpResponse> articles = routeArticles(req))
        return *articles;
    const QStringList segments =
        path.mid(int(qstrlen("/api/v1/"))).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return rest(req, segments, *user);
}

const DemoUser *Service::findUser(std::int64_t id) const
{
    for (const DemoUser &u : users_)
        if (u.id() == id)
            return &u;
    return nullptr;
}

std::optional<HttpResponse> Service::authenticate(const HttpRequest &req, const DemoUser *&user) const
{
    const AccessResult access = tokens_.checkAuthorization(req.header("authorization"));
    HttpResponse refusal;
    switch (access.check) {
    case AccessCheck::Valid:
        user = findUser(access.userId);
        if (user)
            return std::nullopt;
        refusal = detailError(401, "Utilisateur introuvable.", "user_not_found");
        break;
    case AccessCheck::Missing:
        refusal = detailError(401, "Informations d’authentification non fournies.", "token_not_valid");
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
    const DemoUser &user = *caller.user;
    if (header.isEmpty()) {
        caller.filter = caller.stored = QString::number(user.current);
        return std::nullopt;
    }
    if (header == QLatin1String("root")) {
        if (!user.canRoot)
            return detailError(403, "Le niveau entreprise ne t’est pas accessible.");
        caller.filter.clear();
        caller.stored = header;
        return std::nullopt;
    }
    bool ok = false;
    const std::int64_t id = header.toLongLong(&ok);
    if (!ok || std::find(user.workspaceIds.begin(), user.workspaceIds.end(), id) == user.workspaceIds.end())
        return detailError(403, "Ce projet n’existe pas ou ne t’est pas accessible.");
    caller.filter = caller.stored = QString::number(id);
    return std::nullopt;
}

HttpResponse Service::login(const HttpRequest &req)
{
    const std::optional<Json> body = jsonBody(req);
    if (!body || !body->is_object())
        return detailError(400, "Corps de requête JSON invalide.");
    const QString email = textOf(*body, "email").value_or(QString()).trimmed();
    const QString password = textOf(*body, "password").value_or(QString());
    for (const DemoUser &u : users_) {
        if (qs(u.profile.value("email", std::string())).compare(email, Qt::CaseInsensitive) == 0
            && !password.isEmpty() && u.password == password) {
            const TokenPair pair = tokens_.issue(u.id(), TokenService::kAccessTtlS, false);
            return HttpResponse::json(200, {{"access", ss(pair.access)}, {"refresh", ss(pair.refresh)}});
        }
    }
    return detailError(400, "E-mail ou mot de passe incorrect.");
}

HttpResponse Service::refresh(const HttpRequest &req)
{
    const std::optional<Json> body = jsonBody(req);
    if (!body || !body->is_object())
        return detailError(400, "Corps de requête JSON invalide.");
    const std::optional<QString> token = textOf(*body, "refresh");
    if (!token || token->isEmpty())
        return HttpResponse::json(400, {{"refresh", Json::array({"Ce champ est obligatoire."})}});
    const RefreshResult result = tokens_.refresh(*token);
    if (!result.tokens)
        return HttpResponse::json(401, {{"detail", ss(result.detail)}, {"code", ss(result.code)}});
    return HttpResponse::json(200, {{"access", ss(result.tokens->access)},
                                    {"refresh", ss(result.tokens->refresh)}});
}

HttpResponse Service::me(const DemoUser &user) const { return HttpResponse::json(200, user.profile); }

HttpResponse Service::workspaces(const HttpRequest &req, const DemoUser &user) const
{
    Json results = Json::array();
    for (const DemoWorkspace &w : workspaces_) {
        const std::int64_t id = w.json.value("id", std::int64_t(0));
        if (std::find(user.workspaceIds.begin(), user.workspaceIds.end(), id) != user.workspaceIds.end())
            results.push_back(w.json);
    }
    return pagedAnswer(req, baseUrl(req), std::vector<Json>(results.begin(), results.end()),
                       {{"scope", ss(user.scope)},
                        {"nom_groupe", ss(user.groupName)},
                        {"current", user.current},
                        {"can_root", user.canRoot}});
}

std::optional<HttpResponse> Service::checkUpgrade(const HttpRequest &req)
{
    logRequest(req);
    if (req.path != QLatin1String("/ws/chat/") && req.path != QLatin1String("/ws/chat"))
        return detailError(404, "Introuvable.");
    const AccessResult access = tokens_.checkAccess(req.query.queryItemValue(QStringLiteral("token")));
    if (access.check == AccessCheck::Valid && findUser(access.userId))
        return std::nullopt;
    std::fprintf(stderr, "GET %s -> 401 (websocket refused)\n", qPrintable(req.path));
    return detailError(401, access.check == AccessCheck::Expired ? "Le jeton a expiré."
                                                                 : "Le jeton est invalide.",
                       "token_not_valid");
}

void Service::onSocket()
{
    while (QWebSocket *socket = webSockets_->nextPendingConnection()) {
        socket->setParent(this);
        sockets_.append(socket);
        connect(socket, &QWebSocket::textMessageReceived, this, [this](const QString &text) {
            const std::optional<Json> frame = parseJson(text.toUtf8());
            received_.push_back(frame ? *frame : Json(ss(text)));
            if (received_.size() > kMaxLogEntries)
                received_.erase(received_.begin());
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

void Service::logRequest(const HttpRequest &req)
{
    Json headers = Json::object();
    for (const auto &[lower, name] : {std::pair{"authorization", "Authorization"},
                                      std::pair{"x-brivo-workspace", "X-Brivo-Workspace"},
                                      std::pair{"idempotency-key", "Idempotency-Key"}}) {
        if (req.headers.contains(lower))
            headers[name] = req.header(lower).toStdString();
    }
    Json body = nullptr;
    if (!req.body.isEmpty()) {
        const std::optional<Json> parsed = parseJson(req.body);
        body = parsed ? *parsed : Json(QString::fromUtf8(req.body).toStdString());
    }
    requestLog_.push_back({{"method", req.method.toStdString()},
                           {"path", ss(req.path)},
                           {"query", ss(QString::fromUtf8(req.rawQuery))},
                           {"headers", headers},
                           {"body", body}});
    if (requestLog_.size() > kMaxLogEntries)
        requestLog_.erase(requestLog_.begin());
}

}  // namespace brivo::local
