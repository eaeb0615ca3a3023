// Activation of an account created by an administrator: the link's token shows the account,
// the person sets a password (a device session opens), then the key record is stored and the
// activation ends. An activation begun elsewhere resumes with the e-mail and password.

#include "arrivee/local_arrivee.h"
#include "core/json/brivo_json.h"

namespace brivo::local::arrivee {

namespace {

const QString kActivations = QStringLiteral("activation/jetons");
const QString kRecords = QStringLiteral("e2ee/records");
constexpr int kMinimumConnexion = 10;

// "attente" (link not used), "mot_de_passe" (password set, keys to come), "active".
std::optional<Json> activation(const Store &store, const QString &jeton)
{
    return store.document(kActivations, jeton);
}

std::optional<std::pair<QString, Json>> activationDuCompte(const Store &store, std::int64_t id)
{
    for (auto &[jeton, a] : store.documents(kActivations))
        if (a.value("user", std::int64_t(0)) == id)
            return std::pair{jeton, a};
    return std::nullopt;
}

HttpResponse refusEtat(const Json &a)
{
    const std::string e = a.value("etat", std::string());
    if (e == "active")
        return detailError(409, "Ce compte est déjà activé. Connecte-toi avec ton mot de passe.",
                           "deja_active");
    if (e == "mot_de_passe")
        return detailError(409,
                           "Ce lien d’activation a déjà servi. Connecte-toi pour terminer la "
                           "sécurisation.",
                           "deja_utilise");
    if (e == "expire")
        return detailError(410, "Ce lien d’activation a expiré. Demande-en un nouveau.", "expire");
    return detailError(400, "Ce lien d’activation n’est pas valable.", "invalide");
}

HttpResponse consulter(const ModuleContext &ctx, const Call &call)
{
    const QString jeton =
        call.request.query.queryItemValue(QStringLiteral("jeton"), QUrl::FullyDecoded);
    const std::optional<Json> a = activation(ctx.store, jeton);
    if (!a)
        return detailError(404, "Ce lien d’activation n’est pas valable.", "invalide");
    if ((*a)["etat"] != "attente")
        return refusEtat(*a);
    return HttpResponse::json(200, {{"email", (*a)["email"]},
                                    {"prenom", (*a)["prenom"]},
                                    {"espace", (*a)["espace"]},
                                    {"aides_mot_de_passe", (*a)["aides"]},
                                    {"chiffrement_min", (*a)["chiffrement_min"]}});
}

HttpResponse motDePasse(ModuleContext &ctx, const Call &call)
{
    const std::optional<Json> body = jsonObjectBody(call.request);
    if (!body || !textOf(*body, "plateforme"))
        return HttpResponse::json(400,
                                  {{"plateforme", Json::array({"Ce champ est obligatoire."})}});
    const QString jeton = textOf(*body, "jeton").value_or(QString());
    std::optional<Json> a = activation(ctx.store, jeton);
    if (!a)
        return detailError(404, "Ce lien d’activation n’est pas valable.", "invalide");
    if ((*a)["etat"] != "attente")
        return refusEtat(*a);
    const QString p1 = textOf(*body, "password1").value_or(QString());
    const QString p2 = textOf(*body, "password2").value_or(QString());
    Json erreurs = Json::array();
    if (p1 != p2)
        erreurs.push_back("Les deux mots de passe ne correspondent pas.");
    if (p1.size() < kMinimumConnexion)
        erreurs.push_back(
            "Ce mot de passe est trop court. Il doit contenir au minimum 10 "
            "caractères.");
    if (p1.trimmed().size() > 0 && p1.toLower() == qs((*a)["email"].get<std::string>()).toLower())
        erreurs.push_back("Le mot de passe est trop semblable à l’adresse e-mail.");
    if (!erreurs.empty())
        return HttpResponse::json(400, {{"erreurs", erreurs}});
    const std::int64_t id = (*a)["user"].get<std::int64_t>();
    std::optional<Account> compte = findAccount(ctx.store, id);
    if (!compte)
        return detailError(404, "Ce lien d’activation n’est pas valable.", "invalide");
    compte->passwordDigest = digestOfPassword(p1);
    saveAccount(ctx.store, *compte);
    (*a)["etat"] = "mot_de_passe";
    ctx.store.putDocument(kActivations, jeton, *a);
    const TokenPair t = ctx.tokens.issue(id, TokenService::kAccessTtlS, true);
    return paire(200, t, {{"user", id}, {"email", (*a)["email"]}, {"suivante", "chiffrement"}});
}

HttpResponse reprendre(ModuleContext &ctx, const Call &call)
{
    const std::optional<Json> body = jsonObjectBody(call.request);
    if (!body || !textOf(*body, "plateforme"))
        return HttpResponse::json(400,
                                  {{"plateforme", Json::array({"Ce champ est obligatoire."})}});
    const QString email = textOf(*body, "email").value_or(QString()).trimmed();
    const QString password = textOf(*body, "password").value_or(QString());
    for (const Account &c : allAccounts(ctx.store)) {
        if (qs(c.profile.value("email", std::string())).compare(email, Qt::CaseInsensitive) != 0
            || !c.hasPassword(password))
            continue;
        const auto a = activationDuCompte(ctx.store, c.id());
        if (!a || a->second["etat"] != "mot_de_passe")
            return detailError(409, "Aucune activation à reprendre pour ce compte.", "deja_active");
        const TokenPair t = ctx.tokens.issue(c.id(), TokenService::kAccessTtlS, true);
        return paire(200, t, {{"user", c.id()}, {"email", ss(email)}});
    }
    return detailError(400, "E-mail ou mot de passe incorrect.", "identifiants");
}

HttpResponse etape(ModuleContext &ctx, const Call &call, const char *suivant)
{
    const auto a = activationDuCompte(ctx.store, call.caller.account.id());
    if (!a)
        return detailError(404, "Aucune activation pour ce compte.", "invalide");
    if (!ctx.store.document(kRecords, QString::number(call.caller.account.id())))
        return detailError(400, "Enregistre d’abord ta clé de chiffrement.", "sans_cles");
    Json v = a->second;
    if (std::string_view(suivant) == "active")
        v["etat"] = "active";
    else
        v["chiffrement"] = true;
    ctx.store.putDocument(kActivations, a->first, v);
    return HttpResponse::noContent();
}

}  // namespace

void ajouterActivation(ModuleContext &ctx)
{
    RouteRegistry &r = ctx.routes;
    r.add("GET", QStringLiteral("/api/v1/activation/"), Access::Public,
          [&ctx](const Call &call) { return consulter(ctx, call); });
    r.add("POST", QStringLiteral("/api/v1/activation/mot-de-passe/"), Access::Public,
          [&ctx](const Call &call) { return motDePasse(ctx, call); });
    r.add("POST", QStringLiteral("/api/v1/activation/reprendre/"), Access::Public,
          [&ctx](const Call &call) { return reprendre(ctx, call); });
    r.add("POST", QStringLiteral("/api/v1/activation/chiffrement/"), Access::SignedIn,
          [&ctx](const Call &call) { return etape(ctx, call, "chiffrement"); });
    r.add("POST", QStringLiteral("/api/v1/activation/fin/"), Access::SignedIn,
          [&ctx](const Call &call) { return etape(ctx, call, "active"); });
    ctx.onDemo([&ctx]() {
        if (!ctx.store.documents(kActivations).empty())
            return;
        const Account a =
            nouveauCompte(ctx.store,
                          profilEquipe(0, QStringLiteral("lea.martin@brivo-demo.fr"),
                                       QStringLiteral("Léa"), QStringLiteral("Martin")),
                          QString());
        ctx.store.putDocument(
            kActivations, QStringLiteral("lea.") + QString(64, QLatin1Char('a')),
            {{"user", a.id()},
             {"email", "lea.martin@brivo-demo.fr"},
             {"prenom", "Léa"},
             {"espace", "Durand & Fils"},
             {"aides", Json::array({"Au moins 10 caractères.", "Pas uniquement des chiffres."})},
             {"chiffrement_min", 10},
             {"etat", "attente"}});
    });
}

}  // namespace brivo::local::arrivee
