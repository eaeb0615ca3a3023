#include "home/local_home_demo.h"

#include <QLocale>

#include <cmath>

namespace brivo::local::home {

namespace {

const char *kMois[] = {"janv.", "févr.", "mars",  "avr.", "mai",  "juin",
                       "juil.", "août",  "sept.", "oct.", "nov.", "déc."};

Json module(const char *id, const char *label, const char *route, const char *admin)
{
    Json m = {{"id", id}, {"label", label}, {"color", "#24B4B1"}, {"admin_path", admin}};
    if (route)
        m["mobile_route"] = route;
    return m;
}

Json item(const char *gravite, const char *genre, const char *texte, const char *detail,
          const char *url, const char *action, const char *module)
{
    return {{"gravite", gravite}, {"genre", genre},   {"texte", texte},  {"detail", detail},
            {"url", url},         {"action", action}, {"icone", module}, {"module", module}};
}

QString jourFrancais(const QDate &d)
{
    const QLocale fr(QLocale::French, QLocale::France);
    QString t = fr.toString(d, QStringLiteral("dddd d MMMM"));
    return t.left(1).toUpper() + t.mid(1);
}

}  // namespace

Json sections()
{
    return Json::array(
        {{{"id", "communication"},
          {"label", "Communication"},
          {"modules", Json::array({module("chat", "Messagerie", "chat", "/admin/chat/"),
                                   module("visio", "Visio", "visio", "/admin/visio/"),
                                   module("calendar", "Agenda", "calendar", "/admin/agenda/"),
                                   module("publications", "Publications", "publications",
                                          "/admin/publications/")})}},
         {{"id", "ventes"},
          {"label", "Ventes"},
          {"modules",
           Json::array({module("crm", "CRM", "crm", "/admin/crm/"),
                        module("commerce_billing", "Facturation", nullptr, "/admin/facturation/"),
                        module("commerce_shop", "Boutique", nullptr, "/admin/shop/")})}},
         {{"id", "organisation"},
          {"label", "Organisation"},
          {"modules", Json::array({module("kanban", "Projets", "kanban", "/admin/kanban/"),
                                   module("drive", "Drive", "drive", "/admin/drive/"),
                                   module("vault", "Coffre-fort", "vault", "/admin/coffre-fort/"),
                                   module("inventory", "Stocks", nullptr, "/admin/stock/")})}},
         {{"id", "reglages"},
          {"label", "Réglages"},
          {"modules", Json::array({module("configuration", "Configuration", nullptr,
                                          "/admin/configuration/")})}}});
}

Json dashboard(const Json &profile, const QDate &jour, bool bandeau)
{
    const std::string prenom = profile.value("first_name", std::string());
    // A year of monthly figures ending with the current month: sales and services, in k€.
    Json etiquettes = Json::array();
    Json ventes = Json::array(), prestations = Json::array();
    for (int i = 11; i >= 0; --i) {
        const QDate m = jour.addMonths(-i);
        etiquettes.push_back(kMois[m.month() - 1]);
        const double saison = 1.0 + 0.25 * std::sin((m.month() - 3) * 3.14159 / 6);
        ventes.push_back(std::round(31.0 * saison + (11 - i) * 0.9));
        prestations.push_back(std::round(12.0 * saison + (11 - i) * 0.4));
    }
    return {
        {"entete",
         {{"date", ss(jourFrancais(jour))},
          {"prenom", prenom},
          {"projet", {{"nom", "Atelier Durand"}, {"couleur", "#5B6CFF"}, {"est_mere", false}}},
          {"resume", {{"texte", "2 points à surveiller"}, {"niveau", "surveiller"}}},
          {"points", Json::array({{{"texte", "facture F-2026-118 en retard de 12 jours"},
                                   {"niveau", "alerte"},
                                   {"url", "/admin/facturation/factures/118/"}},
                                  {{"texte", "stock bas : nappes en lin (4 restantes)"},
                                   {"niveau", "surveiller"},
                                   {"url", "/admin/stock/articles/"}}})},
          {"meteo", {{"temperature", 7}, {"libelle", "Nuageux"}, {"ville", "Lyon"}}},
          {"phrase", {{"texte", ""}}}}},
        {"indicateurs",
         Json::array({{{"libelle", "Chiffre d’affaires du mois"},
                       {"glyphe", {{"module", "commerce_billing"}}},
                       {"valeur", "42 380 €"},
                       {"contexte", "objectif : 45 000 €"},
                       {"tendance", {{"texte", "+12 % sur novembre"}, {"bon", true}}},
                       {"url", "/admin/facturation/"},
                       {"repartition", Json::array({{{"nom", "Atelier Durand"},
                                                     {"couleur", "#5B6CFF"},
                                                     {"valeur", "28 120 €"}},
                                                    {{"nom", "Boutique Croix-Rousse"},
                                                     {"couleur", "#F5A524"},
                                                     {"valeur", "14 260 €"}}})}},
                      {{"libelle", "Factures impayées"},
                       {"glyphe", {{"module", "commerce_billing"}}},
                       {"valeur", "6 830 €"},
                       {"contexte", "3 factures, dont 1 en retard"},
                       {"niveau", "alerte"},
                       {"url", "/admin/facturation/factures/?statut=impayee"}},
                      {{"libelle", "Devis en attente"},
                       {"glyphe", {{"module", "crm_pipeline"}}},
                       {"valeur", "5"},
                       {"contexte", "18 400 € à signer"},
                       {"tendance", {{"texte", "2 relancés cette semaine"}}},
                       {"url", "/admin/crm/devis/"}},
                      {{"libelle", "Tâches de l’équipe"},
                       {"glyphe", {{"module", "kanban"}}},
                       {"valeur", "23"},
                       {"contexte", "4 en retard"},
                       {"niveau", "surveiller"},
                       {"tendance", {{"texte", "−3 depuis lundi"}, {"bon", true}}}}})},
        {"graphique",
         {{"titre", "Activité de l’année"},
          {"periode", "12 mois"},
          {"resume", "Les ventes progressent depuis la rentrée ; les prestations suivent."},
          {"etiquettes", etiquettes},
          {"series", Json::array({{{"libelle", "Prestations (k€)"}, {"valeurs", prestations}},
                                  {{"libelle", "Ventes (k€)"}, {"valeurs", ventes}}})},
          {"superposees", false},
          {"url", "/admin/rapports/ventes/"}}},
        {"activite", Json::array({{{"titre", "Facture F-2026-121 payée"},
                                   {"detail", "Restaurant Les Halles"},
                                   {"montant", "1 240,00 €"},
                                   {"quand_texte", "il y a 2 h"},
                                   {"facture_id", 121},
                                   {"glyphe", {{"module", "commerce_billing"}}}},
                                  {{"titre", "Devis D-2026-044 signé"},
                                   {"detail", "Mairie de Villeurbanne"},
                                   {"montant", "8 900,00 €"},
                                   {"quand_texte", "hier"},
                                   {"devis_id", 44},
                                   {"glyphe", {{"module", "crm_pipeline"}}}},
                                  {{"titre", "Commande n° 1087"},
                                   {"detail", "Boutique en ligne · 3 articles"},
                                   {"montant", "186,50 €"},
                                   {"quand_texte", "hier"},
                                   {"commande_id", 1087},
                                   {"glyphe", {{"module", "commerce_shop"}}}},
                                  {{"titre", "Carte « Vitrine de Noël » terminée"},
                                   {"detail", "Julien Moreau"},
                                   {"quand_texte", "il y a 3 jours"},
                                   {"carte_id", 311},
                                   {"glyphe", {{"module", "kanban"}}}}})},
        {"aujourdhui",
         {{"titre", "Aujourd’hui"},
          {"vide", "Rien de prévu aujourd’hui."},
          {"items", Json::array({{{"genre", "event"},
                                  {"heure", "09:30"},
                                  {"titre", "Point d’équipe hebdomadaire"},
                                  {"detail", "Salle Bellecour · 30 min"},
                                  {"couleur", "#5B6CFF"},
                                  {"retard", false},
                                  {"en_cours", true}},
                                 {{"genre", "visio"},
                                  {"heure", "11:00"},
                                  {"titre", "Visio avec la Mairie de Villeurbanne"},
                                  {"detail", "Suivi du chantier de la médiathèque"},
                                  {"couleur", "#22A06B"},
                                  {"meeting_id", "mairie-villeurbanne"}},
                                 {{"genre", "tache"},
                                  {"heure", "14:00"},
                                  {"titre", "Relancer le devis Restaurant Les Halles"},
                                  {"detail", "Projet Rénovation salle"},
                                  {"couleur", "#E5484D"},
                                  {"retard", true},
                                  {"card_id", 208}},
                                 {{"genre", "event"},
                                  {"heure", "16:30"},
                                  {"titre", "Livraison des nappes en lin"},
                                  {"detail", "Atelier, quai Saint-Vincent"},
                                  {"couleur", "#F5A524"}}})}}},
        {"annonce",
         {{"titre", "Fermeture de l’atelier le 26 décembre"},
          {"texte", "Pensez à poser vos congés d’ici vendredi."},
          {"auteur", "Camille Durand"}}},
        {"demarrage",
         {{"afficher", true},
          {"pourcentage", 60},
          {"faites", 3},
          {"total", 5},
          {"prochaine",
           {{"titre", "Connecter ta boîte mail"},
            {"pourquoi", "Tes échanges clients arrivent dans le CRM."}}}}},
        {"projets",
         Json::array(
             {{{"id", 1},
               {"nom", "Atelier Durand"},
               {"couleur", "#5B6CFF"},
               {"points", 1},
               {"niveau", "alerte"},
               {"phrase", "une facture en retard"},
               {"indicateurs",
                Json::array({{{"libelle", "CA du mois"}, {"valeur", "28 120 €"}},
                             {{"libelle", "Impayés"}, {"valeur", "5 200 €"}, {"niveau", "alerte"}},
                             {{"libelle", "Tâches"}, {"valeur", "14"}}})},
               {"membres", 6},
               {"agents", {{"a_valider", 2}, {"texte", "L’agent compta prépare les relances"}}}},
              {{"id", 2},
               {"nom", "Boutique Croix-Rousse"},
               {"couleur", "#F5A524"},
               {"points", 0},
               {"activite", "12 commandes cette semaine"},
               {"membres", 3},
               {"agents", {{"a_valider", 0}}}},
              {{"id", 3},
               {"nom", "Rénovation Les Halles"},
               {"couleur", "#22A06B"},
               {"points", 2},
               {"niveau", "surveiller"},
               {"phrase", "deux tâches en retard"},
               {"principal", {{"libelle", "Avancement"}, {"valeur", "65 %"}}},
               {"membres", 1}}})},
        {"projets_synthese", {{"texte", "3 projets, dont 1 qui demande ton attention."}}},
        {"bandeau_applications", bandeau},
        {"general",
         {{"id", 42},
          {"nom_projet", "Groupe Durand & Fils"},
          {"entreprise", true},
          {"couleur", "#5B6CFF"},
          {"initiales", "DF"},
          {"membres", 9},
          {"non_lus", 3},
          {"dernier",
           {{"moi", false},
            {"auteur", "Julien Moreau"},
            {"quand", ss(QDateTime(jour, QTime(8, 40), Qt::UTC).toString(Qt::ISODate))}}}}},
        {"courriels",
         {{"non_lus", 4},
          {"url", "/admin/mail/"},
          {"derniers", Json::array({{{"expediteur", "Restaurant Les Halles"},
                                     {"sujet", "Re: devis rénovation salle"},
                                     {"quand", "08:12"}},
                                    {{"expediteur", "Banque Rhône-Alpes"},
                                     {"sujet", "Votre relevé de novembre"},
                                     {"quand", "hier"}}})}}},
        {"a_faire",
         {{"items", Json::array({item("danger", "facture", "Relancer la facture F-2026-118",
                                      "Restaurant Les Halles · 1 850,00 €",
                                      "/admin/facturation/factures/118/", "Relancer", "billing"),
                                 item("attention", "devis", "Signer le bon de commande fournisseur",
                                      "Lin & Co · à valider avant vendredi", "/admin/crm/devis/47/",
                                      "Ouvrir", "crm"),
                                 item("info", "kanban", "Valider la maquette de la vitrine",
                                      "Projet Vitrine de Noël", "/admin/kanban/cartes/312/", "",
                                      "kanban")})},
          {"total", 5},
          {"plus", 2},
          {"url", "/admin/a-faire/"}}},
        {"ordre", Json::array({"annonce", "a_faire", "aujourdhui", "general", "courriels",
                               "demarrage", "chiffres", "bureau"})}};
}

Json aFaire()
{
    return {
        {"items",
         Json::array(
             {item("danger", "facture", "Relancer la facture F-2026-118",
                   "Restaurant Les Halles · 1 850,00 €", "/admin/facturation/factures/118/",
                   "Relancer", "billing"),
              item("attention", "devis", "Signer le bon de commande fournisseur",
                   "Lin & Co · à valider avant vendredi", "/admin/crm/devis/47/", "Ouvrir", "crm"),
              item("info", "kanban", "Valider la maquette de la vitrine", "Projet Vitrine de Noël",
                   "/admin/kanban/cartes/312/", "", "kanban"),
              item("info", "stock", "Commander des nappes en lin", "4 restantes, seuil 10",
                   "/admin/stock/articles/", "Commander", "inventory"),
              item("attention", "mail", "Répondre à la Mairie de Villeurbanne", "Suivi du chantier",
                   "/admin/mail/", "Répondre", "mail")})}};
}

Json visites()
{
    return {{"results",
             Json::array({{{"cle", "accueil"},
                           {"module", nullptr},
                           {"etapes", Json::array({{{"ancre", "accueil-bascule"},
                                                    {"titre", "Deux vues de ta journée"},
                                                    {"texte",
                                                     "Passe des blocs au bureau virtuel "
                                                     "quand tu veux."}},
                                                   {{"ancre", "accueil-a-faire"},
                                                    {"titre", "Ce qui t’attend"},
                                                    {"texte",
                                                     "Les gestes à faire aujourd’hui, "
                                                     "tous modules confondus."}}})}},
                          {{"cle", "crm"},
                           {"module", "crm"},
                           {"etapes", Json::array({{{"ancre", "crm-nouvelle-affaire"},
                                                    {"titre", "Une nouvelle affaire"},
                                                    {"texte", "Crée une affaire en un clic."}}})}},
                          {{"cle", "vide"}, {"etapes", Json::array()}}})}};
}

}  // namespace brivo::local::home
