// The frozen-project refusal: recognised on 403, 409 and 423 answers, its notice put in the
// error's body.

#include "core/api/refus_projet_gele.h"

#include "core/api/brivo_api_error.h"

namespace brivo {

std::optional<RefusProjetGele> RefusProjetGele::traduire(HttpError &error,
                                                         const std::optional<QString> &avis)
{
    std::optional<HttpResponse> &answer = error.response();
    if (!answer || (answer->status != 403 && answer->status != 409 && answer->status != 423))
        return std::nullopt;
    const Json body = answer->json.value_or(Json());
    const bool recognised = body.is_object() && codeDeRefus(body) == QLatin1String("projet_gele");
    if (!recognised && answer->status != 423)
        return std::nullopt;

    QString notice;
    if (recognised) {
        const Json *inner = member(body, "brivo_erreur");
        const Json *text = firstMember(body, {"detail", "error"});
        if (!text && inner)
            text = firstMember(*inner, {"message"});
        if (text && text->is_string() && !qs(text->get<std::string>()).trimmed().isEmpty())
            notice = qs(text->get<std::string>()).trimmed();
    }
    if (notice.isEmpty())
        notice = avis && !avis->isEmpty() ? *avis : kAvisParDefaut;

    Json rewritten = Json::object();
    if (body.is_object())
        for (const auto &[key, value] : body.items())
            if (key != "error" && key != "brivo_erreur")
                rewritten[key] = value;
    rewritten["detail"] = ss(notice);
    rewritten["code"] = "projet_gele";
    answer->json = rewritten;
    answer->bytes = toBytes(rewritten);
    return RefusProjetGele{notice};
}

}  // namespace brivo
