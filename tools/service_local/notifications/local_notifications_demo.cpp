#include "local_notifications_demo.h"

namespace brivo::local {

namespace {
Json notification(std::int64_t id, const char *category, const char *type, const char *icon,
                  const char *message, const char *target, bool lu, const QDateTime &quand)
{
    return {{"id", id},
            {"category", category},
            {"notification_type", type},
            {"icon", icon},
            {"message", message},
            {"target_url", target},
            {"is_read", lu},
            {"created_at", quand.toUTC().toString(Qt::ISODate).toStdString()},
            {"espace_id", nullptr}};
}

Json reglage(const char *cle, const char *libelle, const char *description, bool actif,
             bool verrouille = false, const char *raison = "")
{
    return {{"cle", cle},
            {"libelle", libelle},
            {"description", description},
            {"actif", actif},
            {"defaut", true},
            {"verrouille", verrouille},
            {"raison_verrou", raison}};
}
}  // namespace

Json notificationsDemo(const QDateTime &now)
{
    Json l = Json::array();
    l.push_back(notification(12, "chat", "chat_message", "💬",
                             "Léa Martin t’a écrit dans « Lancement printemps ».", "/admin/chat/",
                             false, now.addSecs(-4 * 60)));
    l.push_back(notification(11, "agents", "agent_attend", "🤖",
                             "Sivane attend ta validation pour le plan « Relances clients ».",
                             "/admin/agents/", false, now.addSecs(-50 * 60)));
    l.push_back(notification(
        10, "visio", "visio_created", "📹", "Réunion « Point hebdo » dans 15 minutes.",
        "/admin/visio/3f1c2a9e-5b7d-4e21-9c3a-1d2e3f4a5b6c/join", false, now.addSecs(-3 * 3600)));
    l.push_back(notification(9, "crm", "crm_relance", "📈",
                             "Relance prévue aujourd’hui : Atelier Dumas — devis D-2026-114.",
                             "/admin/crm/", true, now.addSecs(-5 * 3600)));
    l.push_back(notification(8, "system", "info", "🔔", "Ton export comptable de novembre est prêt.",
                             "#", true, now.addDays(-1).addSecs(-2 * 3600)));
    l.push_back(notification(7, "dev", "dev_build", "🛠️",
                             "Le build 1.4.2 de l’app Boutique a échoué à l’étape « tests ».",
                             "/admin/dev/", true, now.addDays(-1).addSecs(-6 * 3600)));
    l.push_back(notification(6, "kanban", "carte_assignee", "🗂️",
                             "Hugo t’a assigné la carte « Maquettes page d’accueil ».",
                             "/admin/kanban/", true, now.addDays(-3)));
    l.push_back(notification(5, "drive", "partage", "📁",
                             "Camille a partagé le dossier « Contrats 2026 » avec toi.",
                             "/admin/drive/", true, now.addDays(-4)));
    return l;
}

Json reglagesDemo()
{
    Json groupes = Json::array();
    groupes.push_back(
        {{"cle", "messages"},
         {"libelle", "Messages"},
         {"icone", "chat"},
         {"reglages", Json::array({reglage("chat_message", "Messages directs",
                                           "Quand un collègue t’écrit.", true),
                                   reglage("chat_group_message", "Groupes",
                                           "Messages des groupes dont tu es membre.", true),
                                   reglage("mention", "Mentions", "Quand on te cite.", true, true,
                                           "Les mentions arrivent toujours.")})}});
    groupes.push_back(
        {{"cle", "agenda"},
         {"libelle", "Agenda et réunions"},
         {"icone", "calendar"},
         {"reglages",
          Json::array(
              {reglage("visio_created", "Réunions", "Invitations et rappels de réunion.", true),
               reglage("echeance", "Échéances", "Une échéance approche.", false)})}});
    groupes.push_back(
        {{"cle", "ia"},
         {"libelle", "Agents IA"},
         {"icone", "sparkles"},
         {"reglages", Json::array({reglage("agent_attend", "Validations",
                                           "Un agent attend ta validation.", true)})}});
    return {{"prereglages",
             Json::array({{{"cle", "essentiel"},
                           {"libelle", "L’essentiel"},
                           {"description", "Messages, mentions et validations seulement."}},
                          {{"cle", "tout"},
                           {"libelle", "Tout"},
                           {"description", "Toutes les notifications de ton espace."}}})},
            {"prereglage", "tout"},
            {"groupes", groupes},
            {"societes", Json::array({{{"id", 1}, {"nom", "Atelier Dumas"}, {"actif", true}},
                                      {{"id", 2}, {"nom", "Brivo Démo"}}})},
            {"boites", Json::array({{{"adresse", "camille.durand@brivo-demo.fr"},
                                     {"nom", "Camille Durand"},
                                     {"genre", "perso"},
                                     {"libelle", "Boîte personnelle"},
                                     {"actif", true}}})}};
}

Json envoisPlanifiesDemo(const QDateTime &now)
{
    const QDateTime lundi = now.addDays(8 - now.date().dayOfWeek());
    return {
        {"abonnements",
         Json::array(
             {{{"id", 1},
               {"nom", "Mes tâches de la semaine"},
               {"quand", "Chaque lundi à 8 h"},
               {"actif", true},
               {"prochain",
                QDateTime(lundi.date(), QTime(7, 0), Qt::UTC).toString(Qt::ISODate).toStdString()},
               {"automation_active", true},
               {"fuseau", "Europe/Paris"},
               {"automation", 31}}})},
        {"proposes", Json::array({{{"nom", "Agenda du jour"},
                                   {"quand", "Chaque jour à 7 h 30"},
                                   {"proprietaire", "Hugo Bernard"},
                                   {"automation", 32}}})}};
}

}  // namespace brivo::local
