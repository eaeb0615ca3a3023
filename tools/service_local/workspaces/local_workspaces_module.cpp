// Workspaces of the signed-in user and the per-server summary (its unread counter is kept by
// the notifications module).

#include "core/json/brivo_json.h"
#include "local_module_context.h"
#include "local_paging.h"

namespace brivo::local {

namespace {

const QString kUnreadCollection = QStringLiteral("notifications/non_lus");

// The two companies of the Durand group.
std::vector<Json> demoWorkspaces()
{
    return {
        {{"id", 1},
         {"name", "Atelier Lumière"},
         {"slug", "atelier-lumiere"},
         {"color", "#24B4B1"},
         {"initials", "AL"},
         {"logo_url", nullptr},
         {"is_active", true}},
        {{"id", 2},
         {"name", "Maison Verte"},
         {"slug", "maison-verte"},
         {"color", "#E8833A"},
         {"initials", "MV"},
         {"logo_url", "/media/logos/maison-verte.png"},
         {"is_active", true}},
    };
}

std::int64_t unreadCount(const ModuleContext &ctx, const Account &account)
{
    const std::optional<Json> doc =
        ctx.store.document(kUnreadCollection, QString::number(account.id()));
    return doc ? intOf(*doc, "count").value_or(0) : 0;
}

HttpResponse workspaces(const ModuleContext &ctx, const Call &call)
{
    const Account &a = call.caller.account;
    return pagedAnswer(call.request, ctx.baseUrl(call.request), workspacesOf(ctx.store, a),
                       {{"scope", ss(a.scope)},
                        {"nom_groupe", ss(a.groupName)},
                        {"current", a.current},
                        {"can_root", a.canRoot}});
}

HttpResponse resume(const ModuleContext &ctx, const Call &call)
{
    const Account &a = call.caller.account;
    const Json &p = a.profile;
    const QString first = textOf(p, "first_name").value_or(QString());
    const QString last = textOf(p, "last_name").value_or(QString());
    const QString name = QStringList({first, last}).join(QLatin1Char(' ')).trimmed();
    Json results = Json::array();
    for (Json &w : workspacesOf(ctx.store, a))
        results.push_back(std::move(w));
    return HttpResponse::json(200, {{"compte",
                                     {{"display_name", ss(name)},
                                      {"email", p.value("email", Json())},
                                      {"role_name", p.value("role_name", Json())},
                                      {"profile_photo_url", p.value("profile_photo_url", Json())}}},
                                    {"non_lus", unreadCount(ctx, a)},
                                    {"projets",
                                     {{"results", results},
                                      {"can_root", a.canRoot},
                                      {"nom_groupe", ss(a.groupName)},
                                      {"current", a.current},
                                      {"scope", ss(a.scope)}}}});
}

}  // namespace

BRIVO_STAND_IN_MODULE(workspaces)
{
    ModuleContext &ctx = context;
    ctx.routes.add("GET", QStringLiteral("/api/v1/me/workspaces/"), Access::SignedIn,
                   [&ctx](const Call &call) { return workspaces(ctx, call); });
    ctx.routes.add("GET", QStringLiteral("/api/v1/me/resume/"), Access::SignedIn,
                   [&ctx](const Call &call) { return resume(ctx, call); });
    ctx.onDemo([&ctx]() {
        for (const Json &w : demoWorkspaces()) {
            const QString key = QString::number(w.value("id", std::int64_t(0)));
            if (!ctx.store.document(kWorkspacesCollection, key))
                ctx.store.putDocument(kWorkspacesCollection, key, w);
        }
        if (!ctx.store.document(kUnreadCollection, QStringLiteral("1")))
            ctx.store.putDocument(kUnreadCollection, QStringLiteral("1"), {{"count", 3}});
    });
}

}  // namespace brivo::local
