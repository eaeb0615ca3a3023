// Error reports sent by the clients: checked and counted, kept in the store.

#include "core/json/brivo_json.h"
#include "local_module_context.h"

namespace brivo::local {

namespace {

constexpr std::size_t kMaxReportsPerCall = 100;
const QString kReportsCollection = QStringLiteral("erreurs_client");

HttpResponse receive(ModuleContext &ctx, const Call &call)
{
    const std::optional<Json> body = jsonObjectBody(call.request);
    const Json *reports = body ? member(*body, "rapports") : nullptr;
    if (!reports || !reports->is_array() || !textOf(*body, "plateforme"))
        return detailError(400, "« plateforme » et « rapports » sont obligatoires.");
    if (reports->size() > kMaxReportsPerCall)
        return detailError(400, "Trop de rapports.");
    for (const Json &r : *reports)
        if (!r.is_object() || !textOf(r, "type") || !textOf(r, "message"))
            return detailError(400, "Chaque rapport demande « type » et « message ».");
    const std::optional<Json> kept =
        ctx.store.document(kReportsCollection, QStringLiteral("total"));
    const std::int64_t total =
        (kept ? intOf(*kept, "recus").value_or(0) : 0) + std::int64_t(reports->size());
    ctx.store.putDocument(kReportsCollection, QStringLiteral("total"), {{"recus", total}});
    return HttpResponse::json(201, {{"recus", reports->size()}});
}

}  // namespace

BRIVO_STAND_IN_MODULE(rapports)
{
    ModuleContext &ctx = context;
    ctx.routes.add("POST", QStringLiteral("/api/v1/erreurs-client/"), Access::SignedIn,
                   [&ctx](const Call &call) { return receive(ctx, call); });
}

}  // namespace brivo::local
