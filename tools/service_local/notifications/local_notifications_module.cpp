// Notifications of the signed-in user: the centre's list, unread counts, marks read, push
// device registrations, settings, the test notification (a realtime "notification.new"
// frame), scheduled e-mail digests, the agents' watch of incoming mail, and the buttons
// answered from a notification.

#include "core/json/brivo_json.h"
#include "local_module_context.h"
#include "local_notifications_demo.h"

namespace brivo::local {

namespace {

const QString kCollection = QStringLiteral("notifications");
const QString kActions = QStringLiteral("notifications_actions");
const QString kNonLus = QStringLiteral("notifications/non_lus");
const QString kVeille = QStringLiteral("notifications_veille");
const QString kVeilleEntreprise = QStringLiteral("entreprise");
constexpr std::int64_t kPlafondMax = 1'000'000;
constexpr std::size_t kMaxAppareils = 20;
constexpr std::size_t kMaxJeton = 512;

QString cle(const Call &call) { return QString::number(call.caller.account.id()); }

Json etat(const ModuleContext &ctx, const Call &call)
{
    if (std::optional<Json> doc = ctx.store.document(kCollection, cle(call));
        doc && doc->is_object())
        return *doc;
    const QDateTime now = ctx.clock().now();
    const bool demo = ctx.config.demo;
    return {{"liste", demo ? notificationsDemo(now) : Json::array()},
            {"suivant", 100},
            {"appareils", Json::array()},
            {"reglages", reglagesDemo()},
            {"envois", demo ? envoisPlanifiesDemo(now) : Json::object()}};
}

std::int64_t nonLues(const Json &e)
{
    std::int64_t n = 0;
    for (const Json &x : e["liste"])
        n += x.value("is_read", false) ? 0 : 1;
    return n;
}

void garder(const ModuleContext &ctx, const Call &call, const Json &e)
{
    ctx.store.putDocument(kCollection, cle(call), e);
    // The per-server summary reads the same counter.
    ctx.store.putDocument(kNonLus, cle(call), {{"count", nonLues(e)}});
}

HttpResponse compte(const ModuleContext &ctx, const Call &call)
{
    return HttpResponse::json(200, {{"count", nonLues(etat(ctx, call))}});
}

HttpResponse marquerLues(const ModuleContext &ctx, const Call &call)
{
    const std::optional<Json> body = jsonObjectBody(call.request);
    if (!body)
        return detailError(400, "Corps JSON attendu.");
    Json e = etat(ctx, call);
    const bool tout = body->value("centre", false) == true;
    const Json *ids = member(*body, "ids");
    if (!tout && (!ids || !ids->is_array()))
        return detailError(400, "« ids » doit être une liste.", "ids");
    for (Json &x : e["liste"]) {
        if (tout)
            x["is_read"] = true;
        else
            for (const Json &id : *ids)
                if (id.is_number_integer() && id == x["id"])
                    x["is_read"] = true;
    }
    garder(ctx, call, e);
    const std::int64_t n = nonLues(e);
    return HttpResponse::json(200, {{"count", n}, {"centre", n}});
}

QString hote(const Call &call)
{
    const QByteArray h = call.request.header("host");
    const int deuxPoints = h.lastIndexOf(':');
    return QString::fromLatin1(deuxPoints > 0 ? h.left(deuxPoints) : h).toLower();
}

HttpResponse inscrire(const ModuleContext &ctx, const Call &call)
{
    const std::optional<Json> body = jsonObjectBody(call.request);
    const std::optional<QString> jeton = body ? textOf(*body, "token") : std::nullopt;
    const std::optional<QString> plateforme = body ? textOf(*body, "platform") : std::nullopt;
    if (!jeton || jeton->isEmpty() || jeton->size() > qsizetype(kMaxJeton) || !plateforme)
        return detailError(400, "Jeton ou plateforme manquant.", "token");
    Json e = etat(ctx, call);
    Json &appareils = e["appareils"];
    Json garde = Json::array();
    for (const Json &a : appareils)
        if (a.value("jeton", std::string()) != ss(*jeton))
            garde.push_back(a);
    const std::int64_t id = e.value("suivant", std::int64_t(100));
    e["suivant"] = id + 1;
    garde.push_back({{"id", id},
                     {"plateforme", ss(*plateforme)},
                     {"environnement", body->value("environment", "production")},
                     {"nom", body->value("device_name", "")},
                     {"actif", true},
                     {"jeton", ss(*jeton)},
                     {"jeton_fin", ss(jeton->right(8))},
                     {"vu_le", ss(ctx.clock().now().toUTC().toString(Qt::ISODate))},
                     {"dernier_succes", nullptr},
                     {"derniere_erreur", ""},
                     {"derniere_erreur_message", ""},
                     {"pastille_cumulee", body->value("pastille_cumulee", false)}});
    while (garde.size() > kMaxAppareils)
        garde.erase(garde.begin());
    appareils = garde;
    garder(ctx, call, e);
    return HttpResponse::json(200, {{"count", nonLues(e)},
                                    {"instance_hotes", Json::array({ss(hote(call))})},
                                    {"push_configured", true}});
}

HttpResponse desinscrire(const ModuleContext &ctx, const Call &call)
{
    const std::optional<Json> body = jsonObjectBody(call.request);
    const Json *jetons = body ? member(*body, "tokens") : nullptr;
    if (!jetons || !jetons->is_array())
        return detailError(400, "« tokens » doit être une liste.", "tokens");
    Json e = etat(ctx, call);
    for (Json &a : e["appareils"])
        for (const Json &t : *jetons)
            if (t.is_string() && t == a["jeton"])
                a["actif"] = false;
    garder(ctx, call, e);
    return HttpResponse::json(200, {{"ok", true}});
}

HttpResponse appareils(const ModuleContext &ctx, const Call &call)
{
    const Json e = etat(ctx, call);
    Json liste = Json::array();
    for (Json a : e["appareils"]) {
        a.erase("jeton");  // only its end leaves the service
        a.erase("pastille_cumulee");
        liste.push_back(a);
    }
    return HttpResponse::json(
        200, {{"configure", true}, {"non_lues", nonLues(e)}, {"appareils", liste}});
}

// Applies a change of settings; locked ones never change.
HttpResponse changerReglages(const ModuleContext &ctx, const Call &call)
{
    const std::optional<Json> body = jsonObjectBody(call.request);
    if (!body)
        return detailError(400, "Corps JSON attendu.");
    Json e = etat(ctx, call);
    Json &r = e["reglages"];
    if (const std::optional<QString> pre = textOf(*body, "prereglage")) {
        bool connu = false;
        for (const Json &p : r["prereglages"])
            connu = connu || p.value("cle", std::string()) == ss(*pre);
        if (!connu)
            return HttpResponse::json(400, {{"error", "Préréglage inconnu."}});
        const bool tout = *pre == QLatin1String("tout");
        for (Json &g : r["groupes"])
            for (Json &s : g["reglages"])
                if (!s.value("verrouille", false))
                    s["actif"] = tout || g.value("cle", std::string()) != "agenda";
        r["prereglage"] = ss(*pre);
    }
    const auto bools = [&body](const char *nom) -> const Json * {
        const Json *m = member(*body, nom);
        return (m && m->is_object()) ? m : nullptr;
    };
    if (const Json *types = bools("types")) {
        for (Json &g : r["groupes"])
            for (Json &s : g["reglages"])
                if (const Json *v = member(*types, s.value("cle", std::string()));
                    v && v->is_boolean() && !s.value("verrouille", false))
                    s["actif"] = *v;
        r["prereglage"] = nullptr;
    }
    if (const Json *societes = bools("societes"))
        for (Json &s : r["societes"])
            if (const Json *v = member(*societes, asText(s["id"]).toStdString());
                v && v->is_boolean())
                s["actif"] = *v;
    if (const Json *boites = bools("boites"))
        for (Json &b : r["boites"])
            if (const Json *v = member(*boites, b.value("adresse", std::string()));
                v && v->is_boolean())
                b["actif"] = *v;
    garder(ctx, call, e);
    return HttpResponse::json(200, r);
}

// A test notification: kept in the centre and sent as a realtime frame.
HttpResponse test(const ModuleContext &ctx, const Call &call)
{
    Json e = etat(ctx, call);
    const std::int64_t id = e.value("suivant", std::int64_t(100));
    e["suivant"] = id + 1;
    const QString quand = ctx.clock().now().toUTC().toString(Qt::ISODate);
    const char *message = "Ceci est une notification de test de Brivo DAV.";
    Json liste = Json::array({{{"id", id},
                               {"category", "system"},
                               {"notification_type", "test"},
                               {"icon", "🔔"},
                               {"message", message},
                               {"target_url", "/admin/notifications/"},
                               {"is_read", false},
                               {"created_at", ss(quand)},
                               {"espace_id", nullptr}}});
    for (const Json &x : e["liste"])
        liste.push_back(x);
    e["liste"] = liste;
    for (Json &a : e["appareils"])
        if (a.value("actif", false))
            a["dernier_succes"] = ss(quand);
    garder(ctx, call, e);
    ctx.broadcast({{"type", "notification.new"},
                   {"notification_type", "test"},
                   {"category", "system"},
                   {"notification_id", id},
                   {"message", message},
                   {"target_url", "/admin/notifications/"},
                   {"push", {{"titre", "Notification de test"}, {"corps", message}}}});
    return HttpResponse::json(200, {{"ok", true}, {"message", "Notification envoyée."}});
}

HttpResponse envois(const ModuleContext &ctx, const Call &call)
{
    Json envois = etat(ctx, call)["envois"];
    if (!envois.is_object())
        envois = Json::object();
    return HttpResponse::json(200, {{"abonnements", envois.value("abonnements", Json::array())},
                                    {"proposes", envois.value("proposes", Json::array())}});
}

HttpResponse geste(const ModuleContext &ctx, const Call &call, const QString &quoi)
{
    const std::optional<Json> body = jsonObjectBody(call.request);
    if (!body)
        return detailError(400, "Corps JSON attendu.");
    Json e = etat(ctx, call);
    Json &env = e["envois"];
    if (!env.is_object())
        env = {{"abonnements", Json::array()}, {"proposes", Json::array()}};
    Json &abos = env["abonnements"];
    if (quoi == QLatin1String("abonner")) {
        const std::optional<std::int64_t> automation = intOf(*body, "automation");
        if (!automation)
            return detailError(400, "Automatisation manquante.", "automation");
        bool trouve = false;
        for (Json &a : abos)
            if (a["automation"] == *automation) {
                a["actif"] = true;
                trouve = true;
            }
        if (!trouve) {
            Json propose;
            Json restants = Json::array();
            for (const Json &p : env["proposes"])
                (p["automation"] == *automation ? propose : restants.emplace_back()) = p;
            if (propose.is_null())
                return detailError(404, "Récapitulatif introuvable.");
            env["proposes"] = restants;
            abos.push_back({{"id", *automation * 10},
                            {"nom", propose["nom"]},
                            {"quand", propose["quand"]},
                            {"actif", true},
                            {"automation_active", true},
                            {"fuseau", ""},
                            {"automation", *automation}});
        }
    } else {
        const std::optional<std::int64_t> id = intOf(*body, "abonnement");
        Json *abo = nullptr;
        for (Json &a : abos)
            if (id && a["id"] == *id)
                abo = &a;
        if (!abo)
            return detailError(404, "Abonnement introuvable.");
        if (quoi == QLatin1String("retirer"))
            (*abo)["actif"] = false;
        else
            (*abo)["fuseau"] = ss(textOf(*body, "fuseau").value_or(QString()));
    }
    garder(ctx, call, e);
    return HttpResponse::json(200, {{"ok", true}});
}

// The agents' watch of incoming mail: the company's switch and monthly ceiling, shared by
// everyone, and which of the user's own mailboxes are analysed.
bool peutRegler(const Call &call)
{
    return call.caller.account.profile.value("is_superuser", false) || call.caller.account.canRoot;
}

Json veille(const ModuleContext &ctx, const Call &call)
{
    Json entreprise = ctx.store.document(kVeille, kVeilleEntreprise)
                          .value_or(Json{{"actif", false},
                                         {"budget_mensuel_credits", 500},
                                         {"depense_mois_credits", "12.34"}});
    entreprise["peut_regler"] = peutRegler(call);
    const Json analyse = ctx.store.document(kVeille, cle(call)).value_or(Json::object());
    const Json &profil = call.caller.account.profile;
    const std::string adresse = profil.value("email", std::string());
    Json boites = Json::array();
    if (!adresse.empty()) {
        const std::string nom = profil.value("first_name", std::string()) + " "
                                + profil.value("last_name", std::string());
        boites.push_back({{"adresse", adresse},
                          {"nom", QString::fromStdString(nom).trimmed().toStdString()},
                          {"analyse", analyse.value(adresse, true)}});
    }
    return {{"boites", boites}, {"instance", entreprise}};
}

HttpResponse changerVeille(const ModuleContext &ctx, const Call &call)
{
    const std::optional<Json> body = jsonObjectBody(call.request);
    if (!body || body->size() != 1)
        return detailError(400, "Un seul changement par requête.");
    Json entreprise = veille(ctx, call)["instance"];
    entreprise.erase("peut_regler");
    if (const Json *actif = member(*body, "actif")) {
        if (!actif->is_boolean())
            return detailError(400, "« actif » doit être un booléen.", "actif");
        if (!peutRegler(call))
            return detailError(403, "Réservé aux superutilisateurs.");
        entreprise["actif"] = *actif;
        ctx.store.putDocument(kVeille, kVeilleEntreprise, entreprise);
    } else if (const Json *budget = member(*body, "budget_credits")) {
        if (!budget->is_number_integer() || *budget < 0 || *budget > kPlafondMax)
            return detailError(400, "Plafond invalide : un nombre entier de crédits est attendu.",
                               "budget_credits");
        if (!peutRegler(call))
            return detailError(403, "Réservé aux superutilisateurs.");
        entreprise["budget_mensuel_credits"] = *budget;
        ctx.store.putDocument(kVeille, kVeilleEntreprise, entreprise);
    } else if (const Json *boites = member(*body, "boites"); boites && boites->is_object()) {
        Json analyse = ctx.store.document(kVeille, cle(call)).value_or(Json::object());
        const std::string adresse = call.caller.account.profile.value("email", std::string());
        for (const auto &[a, v] : boites->items()) {
            if (a != adresse)
                return detailError(404, "Boîte mail introuvable.", "boites");
            if (!v.is_boolean())
                return detailError(400, "Un booléen est attendu par boîte.", "boites");
            analyse[a] = v;
        }
        ctx.store.putDocument(kVeille, cle(call), analyse);
    } else {
        return detailError(400, "Changement inconnu.");
    }
    return HttpResponse::json(200, veille(ctx, call));
}

// The buttons answered from a notification: each call is recorded; the demo's known objects
// answer as the service does (a task plan validated once, a question answered once).
HttpResponse action(const ModuleContext &ctx, const Call &call, const char *quoi)
{
    const std::optional<Json> body = jsonObjectBody(call.request);
    if (!body)
        return detailError(400, "Corps JSON attendu.");
    const QString id = call.param(QStringLiteral("id"));
    const QString cleAction = QString::fromLatin1(quoi) + QLatin1Char(':') + id;
    Json trace = ctx.store.document(kActions, cle(call)).value_or(Json::array());
    const bool unique = qstrcmp(quoi, "valider") == 0 || qstrcmp(quoi, "repondre") == 0;
    if (unique)
        for (const Json &t : trace)
            if (t.value("action", std::string()) == ss(cleAction)
                && t.value("corps", Json()) == *body)
                return HttpResponse::json(409, {{"detail", "Déjà traité."}});
    if (qstrcmp(quoi, "valider") == 0 && (!intOf(*body, "id") || !textOf(*body, "plan")))
        return detailError(400, "Tâche ou plan manquant.", "plan");
    if (qstrcmp(quoi, "commenter") == 0
        && textOf(*body, "corps").value_or(QString()).trimmed().isEmpty())
        return HttpResponse::json(400, {{"detail", "Le commentaire est vide."}});
    trace.push_back({{"action", ss(cleAction)},
                     {"corps", *body},
                     {"espace", call.request.header("x-brivo-workspace").toStdString()}});
    ctx.store.putDocument(kActions, cle(call), trace);
    return HttpResponse::json(200, {{"ok", true}});
}

}  // namespace

BRIVO_STAND_IN_MODULE(notifications)
{
    ModuleContext &ctx = context;
    RouteRegistry &r = ctx.routes;
    const auto route = [&r, &ctx](const char *method, const char *path,
                                  HttpResponse (*fn)(const ModuleContext &, const Call &)) {
        r.add(method, QString::fromLatin1(path), Access::SignedIn,
              [&ctx, fn](const Call &call) { return fn(ctx, call); });
    };
    r.add("GET", QStringLiteral("/notifications/"), Access::SignedIn,
          [&ctx](const Call &call) { return HttpResponse::json(200, etat(ctx, call)["liste"]); });
    route("GET", "/notifications/count/", compte);
    route("POST", "/notifications/mark-read/", marquerLues);
    route("POST", "/notifications/device-token/", inscrire);
    route("POST", "/notifications/device-token/unregister/", desinscrire);
    route("GET", "/notifications/devices/", appareils);
    r.add(
        "GET", QStringLiteral("/notifications/reglages/"), Access::SignedIn,
        [&ctx](const Call &call) { return HttpResponse::json(200, etat(ctx, call)["reglages"]); });
    route("PATCH", "/notifications/reglages/", changerReglages);
    route("POST", "/notifications/test/", test);
    route("GET", "/api/v1/envois-planifies/", envois);
    r.add("GET", QStringLiteral("/api/v1/ai/taches/veille/"), Access::SignedIn,
          [&ctx](const Call &call) { return HttpResponse::json(200, veille(ctx, call)); });
    route("POST", "/api/v1/ai/taches/veille/", changerVeille);
    for (const char *quoi : {"abonner", "retirer", "regler"})
        r.add("POST", QStringLiteral("/api/v1/envois-planifies/%1/").arg(QLatin1String(quoi)),
              Access::SignedIn, [&ctx, quoi](const Call &call) {
                  return geste(ctx, call, QString::fromLatin1(quoi));
              });
    const std::vector<std::pair<const char *, const char *>> actions = {
        {"/api/v1/ai/mes-agents/valider/", "valider"},
        {"/api/v1/courriels-ia/{id:int}/ignorer/", "ignorer"},
        {"/api/v1/hebergement/services/{id:int}/retour/", "retour"},
        {"/api/v1/hebergement/deploiements/{id:int}/confirmer/", "confirmer"},
        {"/api/v1/dev/chantiers/{id:int}/correctif/", "correctif"},
        {"/api/v1/dev/demandes/{id:int}/repondre/", "repondre"},
        {"/api/v1/dev/retours/{id:int}/chantier/", "chantier-retour"},
        {"/api/v1/runner/ota/versions/{id:int}/deploiement/", "deploiement"},
        {"/api/v1/runner/publications/lancer/", "lancer"},
        {"/api/v1/runner/travaux/{id:int}/relancer/", "relancer"},
        {"/api/v1/git/pullrequests/{id:int}/commenter/", "commenter"},
        {"/api/v1/git/pullrequests/{id:int}/commenter-ligne/", "commenter"},
        {"/api/v1/exploitation/erreurs/{id:int}/chantier/", "chantier-erreur"},
        {"/api/v1/exploitation/erreurs/{id:int}/etat/", "etat"},
    };
    for (const auto &[path, quoi] : actions)
        r.add("POST", QString::fromLatin1(path), Access::SignedIn,
              [&ctx, q = quoi](const Call &call) { return action(ctx, call, q); });
}

}  // namespace brivo::local
