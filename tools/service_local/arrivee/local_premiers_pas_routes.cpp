// The onboarding walkthrough of a new space ("/api/v1/demarrage/") and the welcome of a new
// team member ("/api/v1/premiere-tache/equipe/").

#include "arrivee/local_arrivee.h"
#include "core/json/brivo_json.h"

namespace brivo::local::arrivee {

namespace {

const QString kDemarrage = QStringLiteral("demarrage");

Json etapes()
{
    const auto etape = [](const char *cle, int rang, const char *titre, const char *pourquoi,
                          bool faite, Json plus) {
        Json e{{"cle", cle},     {"rang", rang},         {"sur", 6},
               {"titre", titre}, {"pourquoi", pourquoi}, {"faite", faite}};
        for (auto it = plus.begin(); it != plus.end(); ++it)
            e[it.key()] = it.value();
        return e;
    };
    return Json::array(
        {etape("chiffrement", 1, "Protéger tes données",
               "Tes fichiers restent lisibles par toi seul.", true, Json::object()),
         etape("identite", 2, "Présenter ton entreprise",
               "Ton logo et ta couleur sur chaque écran.", true,
               {{"url", "/admin/configuration/identite/"}}),
         etape("equipe", 3, "Inviter ton équipe", "Travaille à plusieurs dès aujourd’hui.", false,
               {{"cta", "Inviter"}, {"cible", {{"nav_id", "admins"}, {"onglet", "invitations"}}}}),
         etape("premier_objet", 4, "Créer ton premier devis", "Un devis envoyé en deux minutes.",
               false,
               {{"choix", Json::array({{{"libelle", "Un devis"},
                                        {"icone", "facture"},
                                        {"cle", "premier_objet"},
                                        {"url", "/admin/ventes/devis/"}},
                                       {{"libelle", "Un client"},
                                        {"icone", "utilisateur"},
                                        {"cle", "premier_objet"},
                                        {"cible", {{"nav_id", "crm"}}}}})}}),
         etape("encaissement", 5, "Encaisser tes paiements", "Tes clients paient en ligne.", false,
               Json::object()),
         etape("cle_api", 6, "Créer une clé d’API", "Relie tes outils à ton espace.", false,
               {{"url", "/admin/developpeur/cles/"}})});
}

Json demarrage(const Store &store)
{
    const Json etat = store.document(kDemarrage, QStringLiteral("etat")).value_or(Json::object());
    // Steps a test marked as done on top of the demo's.
    const Json marquees =
        store.document(kDemarrage, QStringLiteral("faites")).value_or(Json::array());
    Json e = etapes();
    int faites = 0;
    QString courante;
    for (Json &x : e) {
        if (marquees.is_array())
            for (const Json &m : marquees)
                if (m == x["cle"])
                    x["faite"] = true;
        if (x["faite"] == true)
            ++faites;
        else if (courante.isEmpty())
            courante = qs(x["cle"].get<std::string>());
    }
    return {{"etapes", e},
            {"courante", ss(courante)},
            {"pourcent", 100.0 * faites / double(e.size())},
            {"faites", faites},
            {"total", e.size()},
            {"terminee", false},
            {"renonce", etat.value("renonce", false)}};
}

HttpResponse renoncer(ModuleContext &ctx, bool oui)
{
    ctx.store.putDocument(kDemarrage, QStringLiteral("etat"), {{"renonce", oui}});
    return HttpResponse::json(200, demarrage(ctx.store));
}

HttpResponse accueilEquipe(const Call &call)
{
    const Json &p = call.caller.account.profile;
    return HttpResponse::json(
        200, {{"prenom", p.value("first_name", std::string())},
              {"inviteur", "Camille Durand"},
              {"entreprise", "Durand & Fils"},
              {"role",
               {{"nom", "Chargé d’affaires"}, {"description", "Suit les clients et les devis."}}},
              {"action",
               {{"titre", "Présente-toi à l’équipe"},
                {"texte", "Un mot dans la messagerie, et tout le monde saura qui tu es."},
                {"cta", "Écrire un message"},
                {"url", "/admin/messagerie/"}}},
              {"taches", Json::array({{{"titre", "Relire le devis Rénovation Lyon"},
                                       {"tableau", "Chantiers"},
                                       {"echeance_texte", "vendredi"},
                                       {"url", "/admin/kanban/carte/12/"}},
                                      {{"titre", "Appeler M. Bernard"},
                                       {"tableau", "Clients"},
                                       {"echeance_texte", ""},
                                       {"url", "/admin/kanban/carte/13/"}}})},
              {"applications", Json::array({{{"id", "crm"},
                                             {"nom", "CRM"},
                                             {"icon_path", "/static/icons/crm.svg"},
                                             {"cible", {{"nav_id", "crm"}}},
                                             {"url", "/admin/crm/"}},
                                            {{"id", "app_store"},
                                             {"nom", "Applications"},
                                             {"icon_path", "/static/icons/apps.svg"},
                                             {"cible", {{"nav_id", "app_store"}}},
                                             {"url", "/admin/applications/"}}})}});
}

}  // namespace

void ajouterPremiersPas(ModuleContext &ctx)
{
    RouteRegistry &r = ctx.routes;
    r.add("GET", QStringLiteral("/api/v1/demarrage/"), Access::SignedIn,
          [&ctx](const Call &) { return HttpResponse::json(200, demarrage(ctx.store)); });
    r.add("POST", QStringLiteral("/api/v1/demarrage/renoncer/"), Access::SignedIn,
          [&ctx](const Call &) { return renoncer(ctx, true); });
    r.add("POST", QStringLiteral("/api/v1/demarrage/reprendre/"), Access::SignedIn,
          [&ctx](const Call &) { return renoncer(ctx, false); });
    r.add("GET", QStringLiteral("/api/v1/premiere-tache/equipe/"), Access::SignedIn,
          [](const Call &call) { return accueilEquipe(call); });
    // Marks steps as done ({"cles": [...]}), as the service does once they are accomplished.
    ctx.addControl(QStringLiteral("arrivee/etapes-faites"), [&ctx](const Json &body) {
        const Json *cles = member(body, "cles");
        if (!cles || !cles->is_array() || cles->size() > 64)
            return HttpResponse::json(400, {{"cles", Json::array({"Liste attendue."})}});
        Json liste = Json::array();
        for (const Json &c : *cles)
            if (c.is_string())
                liste.push_back(c);
        ctx.store.putDocument(kDemarrage, QStringLiteral("faites"), liste);
        return HttpResponse::json(200, demarrage(ctx.store));
    });
}

}  // namespace brivo::local::arrivee
