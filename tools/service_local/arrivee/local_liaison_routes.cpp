// Device linking through the service: the sending device opens a request and drives it under
// "/api/v1/compte/liaisons/", the receiving device claims it with the token of the QR link or
// the 8-character code and follows it under "/accounts/appareil/liaison/" with its new device
// session. The service relays keys and envelopes; it cannot open them.

#include "arrivee/local_arrivee.h"
#include "core/json/brivo_json.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

namespace brivo::local::arrivee {

namespace {

const QString kDemandes = QStringLiteral("liaison/demandes");
const QString kSessions = QStringLiteral("liaison/sessions");
const char kAlphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";

bool estBase64(const QString &text, int taille)
{
    const auto r =
        QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    return r && (taille < 0 || r.decoded.size() == taille);
}

QString nouveauCode()
{
    QString code;
    for (int i = 0; i < 8; ++i)
        code.append(QLatin1Char(kAlphabet[QRandomGenerator::system()->bounded(32)]));
    return code;
}

// The receiving device's session, by a digest of its access token.
QString cleSession(const Call &call)
{
    const QByteArray bearer = call.request.header("authorization").mid(7);
    return QString::fromLatin1(
        QCryptographicHash::hash(bearer, QCryptographicHash::Sha256).toHex());
}

std::optional<std::pair<QString, Json>> demandeOu(const Store &store,
                                                  const std::function<bool(const Json &)> &test)
{
    for (auto &[cle, d] : store.documents(kDemandes))
        if (d.is_object() && test(d))
            return std::pair{cle, d};
    return std::nullopt;
}

bool terminee(const Json &d)
{
    const std::string e = d.value("etat", std::string());
    return e == "terminee" || e == "echec" || e == "annulee";
}

HttpResponse ouvrir(ModuleContext &ctx, const Call &call)
{
    const std::optional<Json> body = jsonObjectBody(call.request);
    if (!body)
        return detailError(400, "Corps JSON attendu.");
    const std::optional<QString> engagement = textOf(*body, "engagement");
    if (engagement && !estBase64(*engagement, 32))
        return HttpResponse::json(400,
                                  {{"engagement", Json::array({"Empreinte SHA-256 attendue."})}});
    std::int64_t id = 1;
    for (auto &[cle, d] : ctx.store.documents(kDemandes))
        id = std::max(id, d.value("id", std::int64_t(0)) + 1);
    const Json d{{"id", id},
                 {"user", call.caller.account.id()},
                 {"code", ss(nouveauCode())},
                 {"jeton", ss(jetonAleatoire(24))},
                 {"engagement", engagement ? Json(ss(*engagement)) : Json()},
                 {"etat", "attente"},
                 {"mode", nullptr},
                 {"cle_telephone", nullptr},
                 {"cle_navigateur", nullptr},
                 {"enveloppe", nullptr},
                 {"nonce", nullptr},
                 {"raison", nullptr}};
    ctx.store.putDocument(kDemandes, QString::number(id), d);
    return HttpResponse::json(
        201, {{"id", id},
              {"code", d["code"]},
              {"jeton", d["jeton"]},
              {"lien_base", ss(ctx.baseUrl(call.request) + QStringLiteral("/mobile/connecter/"))}});
}

std::optional<Json> demandeDe(const ModuleContext &ctx, const Call &call)
{
    const std::optional<Json> d =
        ctx.store.document(kDemandes, QString::number(call.intParam(QStringLiteral("id"))));
    if (!d || d->value("user", std::int64_t(0)) != call.caller.account.id())
        return std::nullopt;
    return d;
}

HttpResponse lireDemande(const ModuleContext &ctx, const Call &call)
{
    const std::optional<Json> d = demandeDe(ctx, call);
    if (!d)
        return detailError(404, "Demande de liaison introuvable.", "introuvable");
    Json vue = *d;
    vue.erase("jeton");
    return HttpResponse::json(200, vue);
}

HttpResponse agir(ModuleContext &ctx, const Call &call)
{
    std::optional<Json> d = demandeDe(ctx, call);
    if (!d)
        return detailError(404, "Demande de liaison introuvable.", "introuvable");
    if (terminee(*d))
        return detailError(409, "Cette liaison est terminée.", "terminee");
    const std::optional<Json> body = jsonObjectBody(call.request);
    if (!body)
        return detailError(400, "Corps JSON attendu.");
    const QString action = call.param(QStringLiteral("action"));
    if (action == QLatin1String("reveler")) {
        const auto cle = textOf(*body, "cle_navigateur");
        if (!cle || !estBase64(*cle, 32) || (*d)["etat"] != "cle_telephone")
            return detailError(400, "Clé du navigateur attendue après celle du téléphone.");
        (*d)["cle_navigateur"] = ss(*cle);
    } else if (action == QLatin1String("cle")) {
        const auto enveloppe = textOf(*body, "enveloppe");
        const auto nonce = textOf(*body, "nonce");
        if (!enveloppe || !nonce || !estBase64(*enveloppe, -1) || !estBase64(*nonce, 24)
            || (*d)["etat"] == "attente")
            return detailError(400, "Enveloppe attendue après la réclamation.");
        (*d)["enveloppe"] = ss(*enveloppe);
        (*d)["nonce"] = ss(*nonce);
        (*d)["etat"] = "cle_deposee";
    } else if (action == QLatin1String("annuler")) {
        (*d)["etat"] = "annulee";
        (*d)["raison"] = ss(textOf(*body, "raison").value_or(QStringLiteral("fermeture")));
    } else {
        return detailError(404, "Action inconnue.", "introuvable");
    }
    ctx.store.putDocument(kDemandes, QString::number(d->value("id", std::int64_t(0))), *d);
    return HttpResponse::json(200, *d);
}

HttpResponse lier(ModuleContext &ctx, const Call &call)
{
    const std::optional<Json> body = jsonObjectBody(call.request);
    if (!body || !textOf(*body, "plateforme"))
        return HttpResponse::json(400,
                                  {{"plateforme", Json::array({"Ce champ est obligatoire."})}});
    const std::optional<QString> jeton = textOf(*body, "jeton");
    const std::optional<QString> code = textOf(*body, "code");
    if (!jeton && !code)
        return detailError(400, "Jeton ou code attendu.", "saisie");
    const auto trouvee = demandeOu(ctx.store, [&](const Json &d) {
        return jeton ? d.value("jeton", std::string()) == jeton->toStdString()
                     : d.value("code", std::string()) == code->toUpper().toStdString();
    });
    if (!trouvee)
        return detailError(404,
                           jeton ? "Ce QR code n’est plus valable. Affiche-en un nouveau sur ton "
                                   "ordinateur."
                                 : "Ce code est introuvable ou a expiré. Vérifie les 8 caractères.",
                           "introuvable");
    Json d = trouvee->second;
    if (d["etat"] != "attente")
        return detailError(409, "Ce code a déjà servi. Affiche-en un nouveau sur ton ordinateur.",
                           "deja_utilise");
    const TokenPair t =
        ctx.tokens.issue(d["user"].get<std::int64_t>(), TokenService::kAccessTtlS, true);
    d["etat"] = "reclamee";
    d["mode"] = jeton ? "qr" : "code";
    ctx.store.putDocument(kDemandes, trouvee->first, d);
    const QByteArray digest =
        QCryptographicHash::hash(t.access.toLatin1(), QCryptographicHash::Sha256).toHex();
    ctx.store.putDocument(kSessions, QString::fromLatin1(digest), ss(trouvee->first));
    return paire(200, t,
                 {{"appareil_id", d["id"]}, {"mode", d["mode"]}, {"engagement", d["engagement"]}});
}

std::optional<std::pair<QString, Json>> demandeDeSession(const ModuleContext &ctx, const Call &call)
{
    const std::optional<Json> cle = ctx.store.document(kSessions, cleSession(call));
    if (!cle || !cle->is_string())
        return std::nullopt;
    const QString id = qs(cle->get<std::string>());
    const std::optional<Json> d = ctx.store.document(kDemandes, id);
    if (!d)
        return std::nullopt;
    return std::pair{id, *d};
}

HttpResponse etat(const ModuleContext &ctx, const Call &call)
{
    const auto d = demandeDeSession(ctx, call);
    if (!d || d->second["etat"] == "terminee")
        return detailError(404, "Aucune liaison en cours.", "introuvable");
    const Json &v = d->second;
    return HttpResponse::json(200, {{"etat", v["etat"]},
                                    {"cle_navigateur", v["cle_navigateur"]},
                                    {"enveloppe", v["enveloppe"]},
                                    {"nonce", v["nonce"]}});
}

HttpResponse cleTelephone(ModuleContext &ctx, const Call &call)
{
    auto d = demandeDeSession(ctx, call);
    const std::optional<Json> body = jsonObjectBody(call.request);
    const auto cle = body ? textOf(*body, "cle_telephone") : std::nullopt;
    if (!d || terminee(d->second))
        return detailError(404, "Aucune liaison en cours.", "introuvable");
    if (!cle || !estBase64(*cle, 32) || d->second["mode"] != "code")
        return HttpResponse::json(
            400, {{"cle_telephone", Json::array({"Clé X25519 base64 attendue."})}});
    d->second["cle_telephone"] = ss(*cle);
    d->second["etat"] = "cle_telephone";
    ctx.store.putDocument(kDemandes, d->first, d->second);
    return HttpResponse::noContent();
}

HttpResponse recue(ModuleContext &ctx, const Call &call)
{
    auto d = demandeDeSession(ctx, call);
    const std::optional<Json> body = jsonObjectBody(call.request);
    if (!d || terminee(d->second))
        return detailError(404, "Aucune liaison en cours.", "introuvable");
    const bool ok = body && body->value("ok", false) == true;
    d->second["etat"] = ok ? "terminee" : "echec";
    ctx.store.putDocument(kDemandes, d->first, d->second);
    return HttpResponse::noContent();
}

}  // namespace

void ajouterLiaison(ModuleContext &ctx)
{
    RouteRegistry &r = ctx.routes;
    r.add("POST", QStringLiteral("/api/v1/compte/liaisons/"), Access::SignedIn,
          [&ctx](const Call &call) { return ouvrir(ctx, call); });
    r.add("GET", QStringLiteral("/api/v1/compte/liaisons/{id:int}/"), Access::SignedIn,
          [&ctx](const Call &call) { return lireDemande(ctx, call); });
    r.add("POST", QStringLiteral("/api/v1/compte/liaisons/{id:int}/{action:word}/"),
          Access::SignedIn, [&ctx](const Call &call) { return agir(ctx, call); });
    r.add("POST", QStringLiteral("/accounts/appareil/lier/"), Access::Public,
          [&ctx](const Call &call) { return lier(ctx, call); });
    r.add("GET", QStringLiteral("/accounts/appareil/liaison/"), Access::SignedIn,
          [&ctx](const Call &call) { return etat(ctx, call); });
    r.add("POST", QStringLiteral("/accounts/appareil/liaison/cle-telephone/"), Access::SignedIn,
          [&ctx](const Call &call) { return cleTelephone(ctx, call); });
    r.add("POST", QStringLiteral("/accounts/appareil/liaison/recue/"), Access::SignedIn,
          [&ctx](const Call &call) { return recue(ctx, call); });
}

}  // namespace brivo::local::arrivee
