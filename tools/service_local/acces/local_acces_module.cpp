// The access banner of list pages: a fixed banner per page key, hidden or asked for.

#include "core/json/brivo_json.h"
#include "local_module_context.h"

namespace brivo::local {

namespace {

HttpResponse banner(const Call &call)
{
    const QString page = call.param(QStringLiteral("page"));
    if (page == u"signature")
        return HttpResponse::json(
            200, {{"rangees_entreprise",
                   {{"texte", "  Les signatures de l’entreprise te sont masquées. "}}}});
    if (page == u"code")
        return HttpResponse::json(
            200, {{"rangees_entreprise",
                   {{"texte", "Dépôts réservés."}, {"action", " Demander à l’admin "}}}});
    if (page == u"vide")
        return HttpResponse::json(200, {{"rangees_entreprise", {{"texte", "   "}}}});
    return HttpResponse::json(200, {{"rangees_entreprise", nullptr}});
}

HttpResponse act(const Call &call)
{
    const QString page = call.param(QStringLiteral("page"));
    const QString action = call.param(QStringLiteral("action"));
    if (action == u"masquer")
        return HttpResponse::noContent();
    if (action != u"demander")
        return detailError(404, "Introuvable.");
    if (page == u"signature")
        return HttpResponse::json(200, {{"ok", true}});
    if (page == u"code")
        return HttpResponse::json(200, {{"ok", "true"}, {"message", ""}});
    if (page == u"sivane")
        return HttpResponse::json(403, {{"detail", " Refusé par l’administrateur. "}});
    return HttpResponse::json(200, {{"ok", true}, {"message", "Demande transmise à Léa."}});
}

}  // namespace

BRIVO_STAND_IN_MODULE(acces)
{
    context.routes.add("GET", QStringLiteral("/api/v1/rangees-entreprise/{page:word}/"),
                       Access::SignedIn, banner);
    context.routes.add("POST",
                       QStringLiteral("/api/v1/rangees-entreprise/{page:word}/{action:word}/"),
                       Access::SignedIn, act);
}

}  // namespace brivo::local
