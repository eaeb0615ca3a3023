#include "local_demo_data.h"

namespace brivo::local::demo {

std::vector<DemoUser> users()
{
    DemoUser camille;
    camille.profile = {
        {"id", 1},
        {"email", "camille.durand@brivo-demo.fr"},
        {"username", "camille"},
        {"first_name", "Camille"},
        {"last_name", "Durand"},
        {"profile_photo_url", nullptr},
        {"is_staff", true},
        {"is_superuser", false},
        {"role_name", "Gérante"},
        {"staff_permissions", {{"crm", true}, {"visioconferences", true}, {"billing", false}}},
        {"dashboard_sections",
         Json::array({{{"id", "ventes"},
                       {"label", "Ventes"},
                       {"modules", Json::array({{{"id", "crm"},
                                                 {"label", "CRM"},
                                                 {"color", "#24B4B1"},
                                                 {"icon_path", "/static/icons/crm.svg"},
                                                 {"mobile_route", "crm"},
                                                 {"admin_path", "/admin/crm/"}}})}}})},
        {"design_theme", "doux"},
        {"theme_mode", "system"},
    };
    camille.password = QStringLiteral("brivo-demo");
    camille.workspaceIds = {1, 2};
    camille.scope = QStringLiteral("root");
    camille.current = 1;
    camille.canRoot = true;
    camille.groupName = QStringLiteral("Groupe Durand & Fils");
    return {camille};
}

std::vector<DemoWorkspace> workspaces()
{
    return {
        {{{"id", 1}, {"name", "Atelier Lumière"}, {"slug", "atelier-lumiere"}, {"color", "#24B4B1"},
          {"initials", "AL"}, {"logo_url", nullptr}, {"is_active", true}}},
        {{{"id", 2}, {"name", "Maison Verte"}, {"slug", "maison-verte"}, {"color", "#E8833A"},
          {"initials", "MV"}, {"logo_url", "/media/logos/maison-verte.png"}, {"is_active", true}}},
    };
}

std::vector<DemoRow> crmContacts()
{
    struct C {
        const char *ws, *nom, *prenom, *email, *tel, *societe, *statut;
    };
    const C contacts[] = {
        {"1", "Martin", "Élodie", "elodie.martin@exemple.fr", "06 12 34 56 78", "Boulangerie Martin", "client"},
        {"1", "Bernard", "Hugo", "hugo.bernard@exemple.fr", "06 23 45 67 89", "Garage Bernard", "prospect"},
        {"1", "Lefèvre", "Chloé", "chloe.lefevre@exemple.fr", "07 34 56 78 90", "Atelier Lefèvre", "client"},
        {"1", "Moreau", "Lucas", "lucas.moreau@exemple.fr", "06 45 67 89 01", "Moreau Conseil", "prospect"},
        {"1", "Dubois", "Inès", "ines.dubois@exemple.fr", "07 56 78 90 12", "Fleurs Dubois", "client"},
        {"1", "Laurent", "Théo", "theo.laurent@exemple.fr", "06 67 89 01 23", "Laurent Menuiserie", "ancien"},
        {"1", "Garnier", "Manon", "manon.garnier@exemple.fr", "07 78 90 12 34", "Garnier Architectes", "client"},
        {"2", "Roux", "Nathan", "nathan.roux@exemple.fr", "06 89 01 23 45", "Roux Paysages", "prospect"},
        {"2", "Fontaine", "Léa", "lea.fontaine@exemple.fr", "07 90 12 34 56", "Fontaine Bio", "client"},
        {"2", "Chevalier", "Jules", "jules.chevalier@exemple.fr", "06 01 23 45 67", "Chevalier Énergie", "client"},
    };
    std::vector<DemoRow> rows;
    for (const C &c : contacts) {
        rows.push_back({QString::fromLatin1(c.ws),
                        {{"nom", c.nom}, {"prenom", c.prenom}, {"email", c.email},
                         {"telephone", c.tel}, {"societe", c.societe}, {"statut", c.statut}}});
    }
    return rows;
}

}  // namespace brivo::local::demo
