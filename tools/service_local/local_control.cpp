// The test control interface ("/__control__/", only with --control): minting and revoking
// tokens, injected faults, held answers, realtime frames and the request log.

#include "local_service.h"

#include "core/json/brivo_json.h"

#include <QUrl>
#include <QWebSocket>

#include <algorithm>
#include <limits>

namespace brivo::local {

namespace {

HttpResponse ok() { return HttpResponse::json(200, {{"ok", true}}); }

HttpResponse badRequest(const std::string &detail)
{
    return HttpResponse::json(400, {{"detail", detail}});
}

const QStringList kKinds = {
    QStringLiteral("expired_token"), QStringLiteral("unavailable"),  QStringLiteral("redirect"),
    QStringLiteral("slow"),          QStringLiteral("drop"),         QStringLiteral("refusal"),
    QStringLiteral("deep_json"),     QStringLiteral("endless_body"), QStringLiteral("drip"),
    QStringLiteral("lying_length"),  QStringLiteral("huge_header")};
const QStringList kBrokenAnswers = {QStringLiteral("deep_json"), QStringLiteral("endless_body"),
                                    QStringLiteral("drip"), QStringLiteral("lying_length"),
                                    QStringLiteral("huge_header")};

// A JSON text nested `depth` arrays deep, inside {"detail": ...} when `inDetail`.
QByteArray deepJson(std::int64_t depth, bool inDetail)
{
    QByteArray out;
    out.reserve(qsizetype(2 * depth + 16));
    if (inDetail)
        out += "{\"detail\":";
    out += QByteArray(qsizetype(depth), '[') + QByteArray(qsizetype(depth), ']');
    if (inDetail)
        out += '}';
    return out;
}

}  // namespace

HttpResponse Service::control(const HttpRequest &req)
{
    const QString what = req.path.mid(int(qstrlen("/__control__/")));
    const bool get = req.method == "GET";
    const bool post = req.method == "POST";
    if (get && what == QLatin1String("requests"))
        return HttpResponse::json(200, {{"requests", requestLog_}});
    if (get && what == QLatin1String("raw_sent"))
        return HttpResponse::json(200, {{"bytes", http_->rawBytesWritten()}});
    if (get && what == QLatin1String("ws/received"))
        return HttpResponse::json(200, {{"frames", received_}});
    if (!post)
        return detailError(404, "Introuvable.");

    const std::optional<Json> body = jsonBody(req);
    if (!body || !body->is_object())
        return badRequest("Le corps doit être un objet JSON.");

    if (what == QLatin1String("tokens")) {
        const Json *userMember = member(*body, "user_id");
        const Json *ttlMember = member(*body, "access_ttl_s");
        if ((userMember && !userMember->is_number_integer())
            || (ttlMember && !ttlMember->is_number_integer()))
            return badRequest("« user_id » et « access_ttl_s » doivent être des entiers.");
        const std::int64_t userId = intOf(*body, "user_id").value_or(1);
        if (!findAccount(*store_, userId))
            return badRequest("Utilisateur inconnu.");
        constexpr std::int64_t kTenYearsS = 10LL * 366 * 24 * 3600;
        const std::int64_t ttl =
            std::clamp(intOf(*body, "access_ttl_s").value_or(TokenService::kAccessTtlS),
                       -kTenYearsS, kTenYearsS);
        const TokenPair pair = tokens_.issue(userId, ttl, boolOf(*body, "device").value_or(false));
        return HttpResponse::json(200,
                                  {{"access", ss(pair.access)}, {"refresh", ss(pair.refresh)}});
    }
    if (what == QLatin1String("revoke")) {
        const QString code = textOf(*body, "code").value_or(QStringLiteral("appareil_revoque"));
        if (code != QLatin1String("appareil_revoque") && code != QLatin1String("appareil_expire")
            && code != QLatin1String("jeton_invalide"))
            return badRequest("Code de révocation inconnu.");
        if (!tokens_.revoke(textOf(*body, "refresh").value_or(QString()), code))
            return detailError(404, "Jeton inconnu.");
        return ok();
    }
    if (what == QLatin1String("faults"))
        return addFault(*body);
    if (what == QLatin1String("release")) {
        const auto count = held_.size();
        releaseHeld(0);
        return HttpResponse::json(200, {{"released", count}});
    }
    if (what == QLatin1String("ws/push")) {
        // The body is the frame itself, or {"frame": {...}}.
        const Json *inner = member(*body, "frame");
        broadcast(inner && inner->is_object() && !member(*body, "type") ? *inner : *body);
        return HttpResponse::json(200, {{"sockets", sockets_.size()}});
    }
    if (what == QLatin1String("ws/drop")) {
        const auto sockets = sockets_ + moduleSockets_;
        for (const QPointer<QWebSocket> &s : sockets)
            if (s)
                s->abort();
        return HttpResponse::json(200, {{"dropped", sockets.size()}});
    }
    if (what == QLatin1String("reset")) {
        faults_.clear();
        requestLog_ = Json::array();
        received_ = Json::array();
        releaseHeld(0);
        return ok();
    }
    if (const ModuleContext::ControlHandler *handler = context_.control(what))
        return (*handler)(*body);
    return detailError(404, "Introuvable.");
}

HttpResponse Service::addFault(const Json &body)
{
    Fault f;
    f.kind = textOf(body, "kind").value_or(QString());
    if (!kKinds.contains(f.kind))
        return badRequest("Type de panne inconnu : " + ss(f.kind) + ".");
    f.method = textOf(body, "method").value_or(QString()).toUpper().toLatin1();
    f.pathPrefix = textOf(body, "path_prefix").value_or(QString());
    if (intOf(body, "times").value_or(1) < 1)
        return badRequest("« times » doit être au moins 1.");
    f.times = int(std::min<std::int64_t>(intOf(body, "times").value_or(1), 1000000));
    f.retryAfterS = int(std::clamp<std::int64_t>(intOf(body, "retry_after_s").value_or(1), 0,
                                                 std::numeric_limits<int>::max()));
    // Broken answers: their sizes, bounded so that the stand-in itself stays small, are kept
    // in the fault's body.
    if (kBrokenAnswers.contains(f.kind)) {
        f.status = int(std::clamp<std::int64_t>(intOf(body, "status").value_or(200), 100, 599));
        const bool header = f.kind == QLatin1String("huge_header");
        f.body = Json{
            {"depth", std::clamp<std::int64_t>(intOf(body, "depth").value_or(100000), 1, 1000000)},
            {"length", header ? std::clamp<std::int64_t>(intOf(body, "length").value_or(10 << 20),
                                                         1, 64 << 20)
                              : std::clamp<std::int64_t>(intOf(body, "length").value_or(999999999),
                                                         0, std::int64_t(1) << 40)},
            {"interval_ms",
             std::clamp<std::int64_t>(intOf(body, "interval_ms").value_or(1000), 1, 60000)}};
    }
    f.delayMs = std::clamp<std::int64_t>(intOf(body, "delay_ms").value_or(0), 0, 3600 * 1000);
    if (f.kind == QLatin1String("redirect")) {
        f.status = int(intOf(body, "status").value_or(302));
        f.location = textOf(body, "location").value_or(QString());
        const QUrl url(f.location, QUrl::StrictMode);
        if (f.status != 301 && f.status != 302 && f.status != 307 && f.status != 308)
            return badRequest("Statut de redirection invalide.");
        if (!url.isValid() || url.host().isEmpty()
            || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
            return badRequest("« location » doit être une adresse absolue.");
    }
    if (f.kind == QLatin1String("refusal")) {
        f.status = int(intOf(body, "status").value_or(403));
        const Json *answer = member(body, "body");
        if (f.status < 400 || f.status > 599 || !answer)
            return badRequest("« refusal » demande un « status » d’erreur et un « body ».");
        f.body = *answer;
    }
    faults_.push_back(f);
    return ok();
}

bool Service::applyFault(const HttpRequest &req, const Responder &respond)
{
    auto it = std::find_if(faults_.begin(), faults_.end(), [&req](const Fault &f) {
        return (f.method.isEmpty() || f.method == req.method) && req.path.startsWith(f.pathPrefix);
    });
    if (it == faults_.end())
        return false;
    const Fault f = *it;
    if (--it->times == 0)
        faults_.erase(it);

    if (f.kind == QLatin1String("expired_token")) {
        respond(detailError(401, "Le jeton a expiré.", "token_not_valid"));
        return true;
    }
    if (f.kind == QLatin1String("unavailable")) {
        HttpResponse r = HttpResponse::json(
            503,
            {{"brivo_erreur",
              {{"code", "indisponible"},
               {"message", "Le service est momentanément indisponible. Réessaie dans un instant."},
               {"reessayable", true},
               {"reessayer_dans", f.retryAfterS}}}});
        r.addHeader("Retry-After", QByteArray::number(f.retryAfterS));
        respond(std::move(r));
        return true;
    }
    if (f.kind == QLatin1String("redirect")) {
        // A bare origin keeps the request's path and query.
        QString location = f.location;
        if (QUrl(location).path().isEmpty()) {
            location += req.path;
            if (!req.rawQuery.isEmpty())
                location += QLatin1Char('?') + QString::fromLatin1(req.rawQuery);
        }
        HttpResponse r = HttpResponse::json(f.status, {{"detail", "Déplacé."}});
        r.addHeader("Location", location.toUtf8());
        respond(std::move(r));
        return true;
    }
    if (f.kind == QLatin1String("refusal")) {
        respond(refusalAnswer(f.status, f.body));
        return true;
    }
    if (f.kind == QLatin1String("deep_json")) {
        HttpResponse r;
        r.status = f.status;
        r.addHeader("Content-Type", "application/json");
        r.body = deepJson(intOf(f.body, "depth").value_or(1), f.status >= 400);
        respond(std::move(r));
        return true;
    }
    if (f.kind == QLatin1String("endless_body") || f.kind == QLatin1String("drip")
        || f.kind == QLatin1String("lying_length") || f.kind == QLatin1String("huge_header")) {
        HttpResponse r;
        r.addHeader("Content-Type", "application/json");
        r.body = R"({"a":1})";
        r.rawLength = intOf(f.body, "length").value_or(0);
        r.rawIntervalMs = int(intOf(f.body, "interval_ms").value_or(1000));
        if (f.kind == QLatin1String("endless_body"))
            r.raw = RawAnswer::EndlessChunked;
        else if (f.kind == QLatin1String("drip"))
            r.raw = RawAnswer::Drip;
        else if (f.kind == QLatin1String("lying_length"))
            r.raw = RawAnswer::LyingLength;
        else
            r.raw = RawAnswer::HugeHeader;
        respond(std::move(r));
        return true;
    }
    if (f.kind == QLatin1String("drop")) {
        respond(HttpResponse::drop());
        return true;
    }

    // slow: hold the request; it is served on release or after delay_ms.
    Held &held = held_.emplace_back();
    held.id = nextHeldId_++;
    held.request = req;
    held.respond = respond;
    if (f.delayMs > 0) {
        const quint64 id = held.id;
        QPointer<Service> self(this);
        held.timer = Clock::instance().schedule(f.delayMs, [self, id]() {
            if (self)
                self->releaseHeld(id);
        });
    }
    return true;
}

void Service::releaseHeld(quint64 id)
{
    std::list<Held> due;
    for (auto it = held_.begin(); it != held_.end();) {
        if (id == 0 || it->id == id) {
            Clock::instance().cancel(it->timer);
            auto next = std::next(it);
            due.splice(due.end(), held_, it);
            it = next;
        } else {
            ++it;
        }
    }
    for (Held &h : due)
        dispatch(h.request, h.respond);
}

}  // namespace brivo::local
