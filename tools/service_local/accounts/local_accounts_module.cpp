// Accounts: sign-in, token refresh and sign-out, the signed-in user, device registration.

#include "accounts/local_accounts_demo.h"
#include "core/json/brivo_json.h"
#include "local_module_context.h"

namespace brivo::local {

namespace {

HttpResponse tokenAnswer(int status, const TokenPair &pair)
{
    return HttpResponse::json(status, {{"access", ss(pair.access)}, {"refresh", ss(pair.refresh)}});
}

HttpResponse refreshRequired()
{
    return HttpResponse::json(400, {{"refresh", Json::array({"Ce champ est obligatoire."})}});
}

HttpResponse login(ModuleContext &ctx, const Call &call)
{
    const std::optional<Json> body = jsonObjectBody(call.request);
    if (!body)
        return detailError(400, "Corps de requête JSON invalide.");
    const QString email = textOf(*body, "email").value_or(QString()).trimmed();
    const QString password = textOf(*body, "password").value_or(QString());
    for (const Account &a : allAccounts(ctx.store)) {
        if (qs(a.profile.value("email", std::string())).compare(email, Qt::CaseInsensitive) == 0
            && a.hasPassword(password))
            return tokenAnswer(200, ctx.tokens.issue(a.id(), TokenService::kAccessTtlS, false));
    }
    return detailError(400, "E-mail ou mot de passe incorrect.");
}

HttpResponse refresh(ModuleContext &ctx, const Call &call)
{
    const std::optional<Json> body = jsonObjectBody(call.request);
    if (!body)
        return detailError(400, "Corps de requête JSON invalide.");
    const std::optional<QString> token = textOf(*body, "refresh");
    if (!token || token->isEmpty())
        return refreshRequired();
    const RefreshResult result = ctx.tokens.refresh(*token);
    if (!result.tokens)
        return HttpResponse::json(401, {{"detail", ss(result.detail)}, {"code", ss(result.code)}});
    return tokenAnswer(200, *result.tokens);
}

HttpResponse logout(ModuleContext &ctx, const Call &call)
{
    const std::optional<Json> body = jsonObjectBody(call.request);
    const auto token = body ? textOf(*body, "refresh") : std::nullopt;
    if (!token || token->isEmpty())
        return refreshRequired();
    ctx.tokens.revoke(*token, QStringLiteral("deconnecte"));
    return HttpResponse::noContent();
}

HttpResponse registerDevice(ModuleContext &ctx, const Call &call)
{
    const std::optional<Json> body = jsonObjectBody(call.request);
    if (!body || !textOf(*body, "plateforme"))
        return HttpResponse::json(400,
                                  {{"plateforme", Json::array({"Ce champ est obligatoire."})}});
    return tokenAnswer(201,
                       ctx.tokens.issue(call.caller.account.id(), TokenService::kAccessTtlS, true));
}

}  // namespace

BRIVO_STAND_IN_MODULE(accounts)
{
    ModuleContext &ctx = context;
    RouteRegistry &r = ctx.routes;
    r.add("POST", QStringLiteral("/accounts/login/"), Access::Public,
          [&ctx](const Call &call) { return login(ctx, call); });
    r.add("POST", QStringLiteral("/accounts/refresh/"), Access::Public,
          [&ctx](const Call &call) { return refresh(ctx, call); });
    r.add("POST", QStringLiteral("/accounts/logout/"), Access::Public,
          [&ctx](const Call &call) { return logout(ctx, call); });
    r.add("GET", QStringLiteral("/accounts/me/"), Access::SignedIn,
          [](const Call &call) { return HttpResponse::json(200, call.caller.account.profile); });
    r.add("POST", QStringLiteral("/accounts/appareil/enregistrer/"), Access::SignedIn,
          [&ctx](const Call &call) { return registerDevice(ctx, call); });
    r.add("POST", QStringLiteral("/accounts/appareil/deconnexion/"), Access::SignedIn,
          [&ctx](const Call &call) {
              ctx.tokens.revokeSession(call.caller.session);
              return HttpResponse::noContent();
          });
    ctx.onDemo([&ctx]() {
        for (const Account &a : demo::accounts())
            if (!findAccount(ctx.store, a.id()))
                saveAccount(ctx.store, a);
    });
}

}  // namespace brivo::local
