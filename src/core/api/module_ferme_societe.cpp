// The refusal of an application that is not enabled in the project.

#include "core/api/module_ferme_societe.h"

#include "core/api/brivo_api_error.h"

namespace brivo {

std::optional<ModuleFermeSociete> ModuleFermeSociete::depuis(const std::optional<Json> &body)
{
    if (!body || !body->is_object() || codeDeRefus(*body) != QLatin1String("module_ferme_societe"))
        return std::nullopt;
    ModuleFermeSociete refus;
    const Json *text = firstMember(*body, {"error", "detail"});
    if (!text)
        if (const Json *inner = member(*body, "brivo_erreur"))
            text = firstMember(*inner, {"message"});
    if (text && text->is_string() && !text->get<std::string>().empty())
        refus.message = qs(text->get<std::string>());
    else
        refus.message = kMessageParDefaut;
    if (const Json *app = member(*body, "application"); app && !app->is_null())
        refus.application = asText(*app);
    return refus;
}

}  // namespace brivo
