// Invitations: the invited person reads the invitation and creates an account by choosing a
// password; the answer is an ordinary (password) session that the app turns into a device one.

#include "arrivee/local_arrivee.h"
#include "core/json/brivo_json.h"

namespace brivo::local::arrivee {

namespace {

const QString kInvitations = QStringLiteral("invitations");

HttpResponse refusEtat(const Json &inv)
{
    const std::string e = inv.value("etat", std::string());
    if (e == "acceptee")
        return detailError(400,
                           "Cette invitation a déjà été acceptée. Connecte-toi avec ton "
                           "adresse e-mail.",
                           "deja_acceptee");
    if (e == "revoquee")
        return detailError(400, "Cette invitation a été annulée par ton administrateur.",
                           "revoquee");
    return detailError(400, "Cette invitation a expiré. Demande une nouvelle invitation.",
                       "expiree");
}

std::optional<Json> invitation(const Store &store, const std::optional<Json> &body)
{
    const auto token = body ? textOf(*body, "token") : std::nullopt;
    if (!token || token->isEmpty())
        return std::nullopt;
    return store.document(kInvitations, *token);
}

HttpResponse consulter(const ModuleContext &ctx, const Call &call)
{
    const std::optional<Json> inv = invitation(ctx.store, jsonObjectBody(call.request));
    if (!inv)
        return detailError(404, "Invitation introuvable.", "introuvable");
    if ((*inv)["etat"] != "attente")
        return refusEtat(*inv);
    Json vue = *inv;
    vue.erase("etat");
    return HttpResponse::json(200, vue);
}

HttpResponse accepter(ModuleContext &ctx, const Call &call)
{
    const std::optional<Json> body = jsonObjectBody(call.request);
    std::optional<Json> inv = invitation(ctx.store, body);
    if (!inv)
        return detailError(404, "Invitation introuvable.", "introuvable");
    if ((*inv)["etat"] != "attente")
        return refusEtat(*inv);
    const QString email = qs((*inv)["email"].get<std::string>());
    for (const Account &a : allAccounts(ctx.store))
        if (qs(a.profile.value("email", std::string())).compare(email, Qt::CaseInsensitive) == 0)
            return detailError(400, "Un compte existe déjà pour cette adresse. Connecte-toi.",
                               "compte_existant");
    const QString password = textOf(*body, "password").value_or(QString());
    const int minimum = (*inv).value("mot_de_passe_min", 8);
    if (password.size() < minimum)
        return HttpResponse::json(400,
                                  {{"detail", Json::array({"Ce mot de passe est trop court."})}});
    const QString prenom = textOf(*body, "first_name").value_or(QString()).trimmed();
    const QString nom = textOf(*body, "last_name").value_or(QString()).trimmed();
    if (prenom.isEmpty() || nom.isEmpty())
        return HttpResponse::json(400,
                                  {{"detail", Json::array({"Indique ton prénom et ton nom."})}});
    const Account a = nouveauCompte(ctx.store, profilEquipe(0, email, prenom, nom), password);
    (*inv)["etat"] = "acceptee";
    (*inv)["user"] = a.id();
    ctx.store.putDocument(kInvitations, textOf(*body, "token").value_or(QString()), *inv);
    return paire(201, ctx.tokens.issue(a.id(), TokenService::kAccessTtlS, false));
}

}  // namespace

void ajouterInvitations(ModuleContext &ctx)
{
    RouteRegistry &r = ctx.routes;
    r.add("POST", QStringLiteral("/api/v1/users/invitations/consulter/"), Access::Public,
          [&ctx](const Call &call) { return consulter(ctx, call); });
    r.add("POST", QStringLiteral("/api/v1/users/invitations/accepter/"), Access::Public,
          [&ctx](const Call &call) { return accepter(ctx, call); });
    ctx.onDemo([&ctx]() {
        if (!ctx.store.documents(kInvitations).empty())
            return;
        const auto inviter = [&ctx](const char *token, const char *email, const char *prenom,
                                    const char *nom, bool nda) {
            ctx.store.putDocument(kInvitations, QString::fromUtf8(token),
                                  {{"email", email},
                                   {"first_name", prenom},
                                   {"last_name", nom},
                                   {"invite_par", "Camille Durand"},
                                   {"role", "Chargé d’affaires"},
                                   {"espace", "Durand & Fils"},
                                   {"projets", Json::array({"Rénovation Lyon", "Atelier"})},
                                   {"nda_requis", nda},
                                   {"mot_de_passe_min", 10},
                                   {"etat", "attente"}});
        };
        inviter("invitation-demo-hugo-0001", "hugo.petit@brivo-demo.fr", "Hugo", "Petit", false);
        inviter("invitation-demo-ines-0002", "ines.roux@brivo-demo.fr", "Inès", "Roux", false);
        inviter("invitation-demo-nda-0003", "paul.nda@brivo-demo.fr", "Paul", "Girard", true);
    });
}

}  // namespace brivo::local::arrivee
