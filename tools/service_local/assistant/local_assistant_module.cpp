// The AI-consent gate of the assistant routes: its texts, the acceptance (kept per account in
// the store) and, once given, an echo of what the assistant routes receive.

#include "core/json/brivo_json.h"
#include "local_module_context.h"

namespace brivo::local {

namespace {

const QString kConsents = QStringLiteral("assistant/accords");

Json consentTexts()
{
    return {{"titre", "Traitement par l’IA"},
            {"resume", "Brivo utilise l’IA pour traiter cette demande."},
            {"paragraphes", Json::array({"Tes données restent dans ton espace."})},
            {"accepter", "J’accepte"},
            {"refuser", "Plus tard"}};
}

bool consented(const ModuleContext &ctx, const Call &call)
{
    return ctx.store.document(kConsents, QString::number(call.caller.account.id())).has_value();
}

HttpResponse assistant(const ModuleContext &ctx, const Call &call)
{
    if (!consented(ctx, call))
        return HttpResponse::json(403, {{"detail", "Ton accord est nécessaire pour utiliser l’IA."},
                                        {"code", "accord_ia_requis"},
                                        {"accord", consentTexts()}});
    const HttpRequest &req = call.request;
    return HttpResponse::json(200, {{"method", req.method.toStdString()},
                                    {"path", ss(req.path)},
                                    {"content_type", req.header("content-type").toStdString()},
                                    {"body_size", req.body.size()},
                                    {"workspace", req.header("x-brivo-workspace").toStdString()}});
}

}  // namespace

BRIVO_STAND_IN_MODULE(assistant)
{
    ModuleContext &ctx = context;
    ctx.routes.add("GET", QStringLiteral("/api/v1/accord-ia/"), Access::SignedIn,
                   [&ctx](const Call &call) {
                       Json body = consentTexts();
                       body["accepte"] = consented(ctx, call);
                       return HttpResponse::json(200, body);
                   });
    ctx.routes.add("POST", QStringLiteral("/api/v1/accord-ia/accepter/"), Access::SignedIn,
                   [&ctx](const Call &call) {
                       ctx.store.putDocument(kConsents, QString::number(call.caller.account.id()),
                                             {{"accepte", true}});
                       return HttpResponse::json(200, {{"accepte", true}});
                   });
    // Every other assistant route needs the consent.
    ctx.routes.add("*", QStringLiteral("/api/v1/assistant/{suite:path}"), Access::SignedIn,
                   [&ctx](const Call &call) { return assistant(ctx, call); });
}

}  // namespace brivo::local
