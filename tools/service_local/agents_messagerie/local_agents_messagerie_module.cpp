// Stand-in of the agents' side of the messaging: the agent rows of a user, the mentions of an
// agent in a conversation, and the agents' answers waiting for the mentioning user's app to
// post them sealed (reserve, then posted or released). The answer is the stand-in's own echo.

#include "core/json/brivo_json.h"
#include "local_accounts_model.h"
#include "local_module_context.h"

namespace brivo::local {

namespace {

const QString kAgents = QStringLiteral("agents_messagerie");
const QString kAnswers = QStringLiteral("agents_messagerie_reponses");
constexpr int kMaxTexte = 4000;
constexpr std::size_t kMaxContexte = 20;

struct Agents {
    ModuleContext &ctx;

    static std::int64_t me(const Call &call) { return call.caller.account.id(); }

    Json agents() const
    {
        return ctx.store.document(kAgents, QStringLiteral("liste")).value_or(Json::array());
    }
    std::optional<Json> agent(const QString &cle) const
    {
        for (const Json &a : agents())
            if (a.value("cle", "") == cle.toStdString())
                return a;
        return std::nullopt;
    }
    Json unread(std::int64_t user) const
    {
        return ctx.store.document(kAgents, QStringLiteral("lus:%1").arg(user))
            .value_or(Json::object());
    }

    HttpResponse list(const Call &call) const
    {
        const Json counts = unread(me(call));
        Json out = Json::array();
        for (Json a : agents()) {
            a["non_lus"] = counts.value(a.value("cle", ""), 0);
            out.push_back(a);
        }
        return HttpResponse::json(200, out);
    }

    HttpResponse mention(const Call &call)
    {
        const QString cle = call.param(QStringLiteral("cle"));
        const auto a = agent(cle);
        if (!a)
            return detailError(404, "Agent introuvable.");
        const auto body = jsonObjectBody(call.request);
        if (!body)
            return detailError(400, "Le corps doit être un objet JSON.");
        const Json *genre = member(*body, "genre");
        const Json *id = member(*body, "id");
        const Json *texte = member(*body, "texte");
        const Json *contexte = member(*body, "contexte");
        if (!genre || !genre->is_string()
            || (genre->get<std::string>() != "group" && genre->get<std::string>() != "dm"))
            return HttpResponse::json(400, {{"genre", {"Valeur invalide."}}});
        if (!id || !id->is_number_integer())
            return HttpResponse::json(400, {{"id", {"Un entier est attendu."}}});
        if (!texte || !texte->is_string() || texte->get<std::string>().empty()
            || qs(texte->get<std::string>()).size() > kMaxTexte)
            return HttpResponse::json(400, {{"texte", {"Ce champ est obligatoire."}}});
        if (contexte && (!contexte->is_array() || contexte->size() > kMaxContexte))
            return HttpResponse::json(400, {{"contexte", {"Au plus 20 messages."}}});
        const std::int64_t user = me(call);
        std::int64_t next = ctx.store.document(kAnswers, QStringLiteral("seq"))
                                .value_or(Json(0))
                                .get<std::int64_t>()
                            + 1;
        ctx.store.putDocument(kAnswers, QStringLiteral("seq"), next);
        const Json answer = {{"id", next},
                             {"user", user},
                             {"etat", "attente"},
                             {"ident", *id},
                             {"genre", *genre},
                             {"reponse_a", nullptr},
                             {"texte", "Bien reçu : « " + texte->get<std::string>() + " »"},
                             {"agent", ss(cle)},
                             {"prenom", a->value("prenom", ss(cle))},
                             {"pour", call.caller.account.profile.value("first_name", "")}};
        ctx.store.putDocument(kAnswers, QString::number(next), answer);
        ctx.sendTo(user, {{"type", "agent_mention"}, {"agent", ss(cle)}});
        return HttpResponse::json(201, {{"id", next}});
    }

    HttpResponse pending(const Call &call) const
    {
        Json out = Json::array();
        for (const auto &[key, a] : ctx.store.documents(kAnswers))
            if (a.is_object() && a.value("user", 0) == me(call) && a.value("etat", "") == "attente")
                out.push_back({{"id", a["id"]}});
        return HttpResponse::json(200, {{"mentions", out}});
    }

    HttpResponse step(const Call &call, const char *from, const char *to, bool answer)
    {
        const QString id = QString::number(call.intParam(QStringLiteral("id")));
        auto a = ctx.store.document(kAnswers, id);
        if (!a || a->value("user", 0) != me(call))
            return detailError(404, "Réponse introuvable.");
        if (a->value("etat", "") != from)
            return detailError(409, "Réponse déjà prise.");
        (*a)["etat"] = to;
        ctx.store.putDocument(kAnswers, id, *a);
        if (!answer)
            return HttpResponse::json(200, {{"etat", to}});
        Json out = *a;
        out.erase("user");
        out.erase("etat");
        return HttpResponse::json(200, out);
    }

    HttpResponse lu(const Call &call)
    {
        Json counts = unread(me(call));
        counts[call.param(QStringLiteral("cle")).toStdString()] = 0;
        ctx.store.putDocument(kAgents, QStringLiteral("lus:%1").arg(me(call)), counts);
        return HttpResponse::json(200, {{"ok", true}});
    }
};

}  // namespace

BRIVO_STAND_IN_MODULE(agents_messagerie)
{
    auto a = std::make_shared<Agents>(Agents{context});
    RouteRegistry &r = context.routes;
    const Access in = Access::SignedIn;
    r.add("GET", QStringLiteral("/chat/agents/"), in, [a](const Call &c) { return a->list(c); });
    r.add("GET", QStringLiteral("/chat/agents/mentions/"), in,
          [a](const Call &c) { return a->pending(c); });
    r.add("POST", QStringLiteral("/chat/agents/mentions/{id:int}/reserver/"), in,
          [a](const Call &c) { return a->step(c, "attente", "reservee", true); });
    r.add("POST", QStringLiteral("/chat/agents/mentions/{id:int}/postee/"), in,
          [a](const Call &c) { return a->step(c, "reservee", "postee", false); });
    r.add("POST", QStringLiteral("/chat/agents/mentions/{id:int}/relacher/"), in,
          [a](const Call &c) { return a->step(c, "reservee", "attente", false); });
    r.add("POST", QStringLiteral("/chat/agents/{cle:slug}/mention/"), in,
          [a](const Call &c) { return a->mention(c); });
    r.add("POST", QStringLiteral("/chat/agents/{cle:slug}/lu/"), in,
          [a](const Call &c) { return a->lu(c); });
    // Tests hand an answer for any conversation, known or not, to check the posting guard.
    context.addControl(QStringLiteral("agents_reponse"), [a](const Json &body) {
        const std::int64_t next = a->ctx.store.document(kAnswers, QStringLiteral("seq"))
                                      .value_or(Json(0))
                                      .get<std::int64_t>()
                                  + 1;
        a->ctx.store.putDocument(kAnswers, QStringLiteral("seq"), next);
        Json answer = body;
        answer["id"] = next;
        answer["etat"] = "attente";
        a->ctx.store.putDocument(kAnswers, QString::number(next), answer);
        a->ctx.sendTo(body.value("user", 0), {{"type", "agent_mention"}});
        return HttpResponse::json(200, {{"id", next}});
    });
    context.onDemo([a]() {
        if (a->ctx.store.document(kAgents, QStringLiteral("liste")))
            return;
        a->ctx.store.putDocument(
            kAgents, QStringLiteral("liste"),
            Json::array(
                {{{"cle", "compta"}, {"prenom", "Léa"}, {"metier", "Comptabilité"}},
                 {{"cle", "devis"}, {"prenom", "Hugo"}, {"metier", "Devis et chiffrage"}}}));
    });
}

}  // namespace brivo::local
