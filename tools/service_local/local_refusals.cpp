// Refusals of the service that the client publishes: a refusal answer injected as a fault
// (frozen project, application not enabled...), and the AI-consent gate of the assistant
// routes with its texts and acceptance.

#include "local_service.h"

#include "core/json/brivo_json.h"

namespace brivo::local {

namespace {

Json consentTexts()
{
    return {{"titre", "Traitement par l’IA"},
            {"resume", "Brivo utilise l’IA pour traiter cette demande."},
            {"paragraphes", Json::array({"Tes données restent dans ton espace."})},
            {"accepter", "J’accepte"},
            {"refuser", "Plus tard"}};
}

}  // namespace

HttpResponse refusalAnswer(int status, const Json &body) { return HttpResponse::json(status, body); }

HttpResponse Service::aiConsent(const HttpRequest &req, const DemoUser &user)
{
    const QString &path = req.path;
    if (path == QLatin1String("/api/v1/accord-ia/")) {
        if (req.method != "GET")
            return detailError(405, "Méthode non autorisée.");
        Json body = consentTexts();
        body["accepte"] = aiConsented_.contains(user.id());
        return HttpResponse::json(200, body);
    }
    if (path == QLatin1String("/api/v1/accord-ia/accepter/")) {
        if (req.method != "POST")
            return detailError(405, "Méthode non autorisée.");
        aiConsented_.insert(user.id());
        return HttpResponse::json(200, {{"accepte", true}});
    }
    // Every other assistant route needs the consent; once given, it echoes what it received.
    if (!aiConsented_.contains(user.id()))
        return HttpResponse::json(403, {{"detail", "Ton accord est nécessaire pour utiliser l’IA."},
                                        {"code", "accord_ia_requis"},
                                        {"accord", consentTexts()}});
    return HttpResponse::json(200, {{"method", req.method.toStdString()},
                                    {"path", ss(path)},
                                    {"content_type", req.header("content-type").toStdString()},
                                    {"body_size", req.body.size()},
                                    {"workspace", req.header("x-brivo-workspace").toStdString()}});
}

}  // namespace brivo::local
