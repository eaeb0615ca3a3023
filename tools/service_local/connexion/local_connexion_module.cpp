// Sign-in around the password: the reset of a forgotten password by a code sent by e-mail,
// and the passkey ceremonies' options. Codes live in the store with their expiry and tries.

#include "core/json/brivo_json.h"
#include "local_module_context.h"

#include <QRandomGenerator>

namespace brivo::local {

namespace {

const QString kCodes = QStringLiteral("reinitialisations");
const QString kCourrier = QStringLiteral("courrier_reinitialisation");
const QString kDefis = QStringLiteral("defis_cles_acces");
constexpr std::int64_t kValiditeMs = 15 * 60 * 1000;
constexpr int kEssais = 5;
constexpr int kMinimumMotDePasse = 8;

std::optional<Account> compteParEmail(const Store &store, const QString &email)
{
    for (const Account &a : allAccounts(store))
        if (qs(a.profile.value("email", std::string())).compare(email, Qt::CaseInsensitive) == 0)
            return a;
    return std::nullopt;
}

// The relying party: the host the client reached, without its port.
std::string hoteDe(const HttpRequest &req)
{
    const QString host = QString::fromLatin1(req.header("host"));
    const qsizetype colon = host.lastIndexOf(QLatin1Char(':'));
    return ss(colon > 0 && !host.endsWith(QLatin1Char(']')) ? host.left(colon) : host);
}

QString defiAleatoire()
{
    QByteArray octets(32, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(octets.data()), 8);
    return QString::fromLatin1(
        octets.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

HttpResponse envoyerCode(ModuleContext &ctx, const Call &call)
{
    const std::optional<Json> body = jsonObjectBody(call.request);
    const QString email = body ? textOf(*body, "email").value_or(QString()).trimmed() : QString();
    if (!email.contains(QLatin1Char('@')))
        return HttpResponse::json(400,
                                  {{"email", Json::array({"Saisis une adresse e-mail valide."})}});
    // The same answer whether or not the account exists: nobody learns who has an account.
    if (const std::optional<Account> compte = compteParEmail(ctx.store, email)) {
        const QString code = QStringLiteral("%1").arg(QRandomGenerator::system()->bounded(1000000),
                                                      6, 10, QLatin1Char('0'));
        const std::int64_t now = ctx.clock().now().toMSecsSinceEpoch();
        ctx.store.putDocument(kCodes, QString::number(compte->id()),
                              {{"code", ss(code)}, {"expire", now + kValiditeMs}, {"essais", 0}});
        // What the e-mail would carry, kept for the control interface of tests.
        ctx.store.putDocument(kCourrier, email.toLower(),
                              {{"email", ss(email)}, {"code", ss(code)}});
    }
    return HttpResponse::json(200, {{"detail",
                                     "Si un compte existe pour cette adresse, un code "
                                     "vient d’y être envoyé."}});
}

HttpResponse changerMotDePasse(ModuleContext &ctx, const Call &call)
{
    const std::optional<Json> body = jsonObjectBody(call.request);
    if (!body)
        return detailError(400, "Corps de requête JSON invalide.");
    const QString email = textOf(*body, "email").value_or(QString()).trimmed();
    const QString code = textOf(*body, "code").value_or(QString()).trimmed();
    const std::optional<QString> nouveau = textOf(*body, "new_password");
    if (!nouveau || nouveau->size() < kMinimumMotDePasse)
        return detailError(400, "Le mot de passe doit faire au moins 8 caractères.");
    const std::optional<Account> compte = compteParEmail(ctx.store, email);
    const QString cle = compte ? QString::number(compte->id()) : QString();
    std::optional<Json> attendu = compte ? ctx.store.document(kCodes, cle) : std::nullopt;
    const std::int64_t now = ctx.clock().now().toMSecsSinceEpoch();
    if (!attendu || intOf(*attendu, "expire").value_or(0) < now
        || intOf(*attendu, "essais").value_or(kEssais) >= kEssais)
        return detailError(400, "Ce code n’est plus valable. Demande un nouveau code.");
    if (textOf(*attendu, "code") != code) {
        (*attendu)["essais"] = intOf(*attendu, "essais").value_or(0) + 1;
        ctx.store.putDocument(kCodes, cle, *attendu);
        return detailError(400, "Code incorrect. Vérifie le code reçu par e-mail.");
    }
    Account a = *compte;
    a.passwordDigest = digestOfPassword(*nouveau);
    saveAccount(ctx.store, a);
    // A used code cannot serve twice.
    ctx.store.putDocument(kCodes, cle, {{"code", ""}, {"expire", 0}, {"essais", kEssais}});
    return HttpResponse::json(200, {{"detail", "Mot de passe modifié."}});
}

HttpResponse optionsConnexion(ModuleContext &ctx, const Call &call)
{
    const QString defi = defiAleatoire();
    const std::int64_t now = ctx.clock().now().toMSecsSinceEpoch();
    ctx.store.putDocument(kDefis, defi, {{"expire", now + 5 * 60 * 1000}});
    return HttpResponse::json(200, {{"rpId", hoteDe(call.request)},
                                    {"challenge", ss(defi)},
                                    {"timeout", 60000},
                                    {"userVerification", "required"},
                                    {"allowCredentials", Json::array()}});
}

HttpResponse connexionCle(ModuleContext &, const Call &call)
{
    const std::optional<Json> body = jsonObjectBody(call.request);
    const Json *credential = body ? member(*body, "credential") : nullptr;
    if (!credential || !credential->is_object())
        return HttpResponse::json(400,
                                  {{"credential", Json::array({"Ce champ est obligatoire."})}});
    // No passkey is ever registered here, so no assertion can be verified.
    return detailError(400, "Aucune clé d’accès connue pour cet espace.");
}

HttpResponse optionsAjout(ModuleContext &ctx, const Call &call)
{
    const std::optional<Json> body = jsonObjectBody(call.request);
    const QString motDePasse = body ? textOf(*body, "mot_de_passe").value_or(QString()) : QString();
    if (!call.caller.account.hasPassword(motDePasse))
        return detailError(400, "Mot de passe incorrect.");
    const QString defi = defiAleatoire();
    ctx.store.putDocument(kDefis, defi,
                          {{"expire", ctx.clock().now().toMSecsSinceEpoch() + 5 * 60 * 1000}});
    const Json &p = call.caller.account.profile;
    return HttpResponse::json(
        200, {{"rp", {{"id", hoteDe(call.request)}, {"name", "Brivo DAV"}}},
              {"user",
               {{"id", ss(QString::fromLatin1(QByteArray::number(call.caller.account.id())
                                                  .toBase64(QByteArray::Base64UrlEncoding
                                                            | QByteArray::OmitTrailingEquals)))},
                {"name", p.value("email", std::string())}}},
              {"challenge", ss(defi)}});
}

}  // namespace

BRIVO_STAND_IN_MODULE(connexion)
{
    ModuleContext &ctx = context;
    RouteRegistry &r = ctx.routes;
    r.add("POST", QStringLiteral("/accounts/password-forgot/"), Access::Public,
          [&ctx](const Call &call) { return envoyerCode(ctx, call); });
    r.add("POST", QStringLiteral("/accounts/password-reset-code/"), Access::Public,
          [&ctx](const Call &call) { return changerMotDePasse(ctx, call); });
    r.add("POST", QStringLiteral("/accounts/cles-acces/connexion/options/"), Access::Public,
          [&ctx](const Call &call) { return optionsConnexion(ctx, call); });
    r.add("POST", QStringLiteral("/accounts/cles-acces/connexion/"), Access::Public,
          [&ctx](const Call &call) { return connexionCle(ctx, call); });
    r.add("POST", QStringLiteral("/api/v1/compte/cles-acces/options/"), Access::SignedIn,
          [&ctx](const Call &call) { return optionsAjout(ctx, call); });
    r.add("POST", QStringLiteral("/api/v1/compte/cles-acces/ajouter/"), Access::SignedIn,
          [](const Call &) {
              return detailError(400, "Cette attestation n’a pas pu être vérifiée.");
          });
    if (ctx.config.control) {
        // The last code "sent" to an address, for tests (only with --control).
        r.add("GET", QStringLiteral("/accounts/password-forgot/courrier/{email:path}"),
              Access::Public, [&ctx](const Call &call) {
                  const std::optional<Json> doc =
                      ctx.store.document(kCourrier, call.param(QStringLiteral("email")).toLower());
                  return doc ? HttpResponse::json(200, *doc) : detailError(404, "Aucun courrier.");
              });
    }
}

}  // namespace brivo::local
