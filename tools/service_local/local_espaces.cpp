// Client error reports, the per-server summary and the unread counter.

#include "local_service.h"

#include "core/json/brivo_json.h"

namespace brivo::local {

namespace {
constexpr std::size_t kMaxReportsPerCall = 100;
}

std::optional<HttpResponse> Service::routeEspaces(const HttpRequest &req, const DemoUser &user)
{
    if (req.path == QLatin1String("/api/v1/erreurs-client/"))
        return erreursClient(req);
    if (req.path == QLatin1String("/api/v1/me/resume/"))
        return resume(req, user);
    if (req.path == QLatin1String("/notifications/count/"))
        return notificationCount(req, user);
    return std::nullopt;
}

HttpResponse Service::erreursClient(const HttpRequest &req)
{
    if (req.method != "POST")
        return detailError(405, "Méthode non autorisée.");
    const std::optional<Json> body = jsonBody(req);
    const Json *reports = body && body->is_object() ? member(*body, "rapports") : nullptr;
    if (!reports || !reports->is_array() || !textOf(*body, "plateforme"))
        return detailError(400, "« plateforme » et « rapports » sont obligatoires.");
    if (reports->size() > kMaxReportsPerCall)
        return detailError(400, "Trop de rapports.");
    for (const Json &r : *reports)
        if (!r.is_object() || !textOf(r, "type") || !textOf(r, "message"))
            return detailError(400, "Chaque rapport demande « type » et « message ».");
    return HttpResponse::json(201, {{"recus", reports->size()}});
}

HttpResponse Service::resume(const HttpRequest &req, const DemoUser &user) const
{
    if (req.method != "GET")
        return detailError(405, "Méthode non autorisée.");
    const Json &p = user.profile;
    const QString first = textOf(p, "first_name").value_or(QString());
    const QString last = textOf(p, "last_name").value_or(QString());
    const QString name = QStringList({first, last}).join(QLatin1Char(' ')).trimmed();
    Json results = Json::array();
    for (const DemoWorkspace &w : workspaces_) {
        const std::int64_t id = w.json.value("id", std::int64_t(0));
        if (std::find(user.workspaceIds.begin(), user.workspaceIds.end(), id) != user.workspaceIds.end())
            results.push_back(w.json);
    }
    return HttpResponse::json(200, {{"compte", {{"display_name", ss(name)},
                                                {"email", p.value("email", Json())},
                                                {"role_name", p.value("role_name", Json())},
                                                {"profile_photo_url", p.value("profile_photo_url", Json())}}},
                                    {"non_lus", unreadCount(user)},
                                    {"projets", {{"results", results},
                                                 {"can_root", user.canRoot},
                                                 {"nom_groupe", ss(user.groupName)},
                                                 {"current", user.current},
                                                 {"scope", ss(user.scope)}}}});
}

std::int64_t Service::unreadCount(const DemoUser &user) const { return user.id() == 1 ? 3 : 0; }

HttpResponse Service::notificationCount(const HttpRequest &req, const DemoUser &user) const
{
    if (req.method != "GET")
        return detailError(405, "Méthode non autorisée.");
    return HttpResponse::json(200, {{"count", unreadCount(user)}});
}

}  // namespace brivo::local
