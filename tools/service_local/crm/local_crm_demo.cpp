#include "crm/local_crm_demo.h"

namespace brivo::local::demo {

std::vector<DemoRow> crmContacts()
{
    struct C {
        const char *ws, *nom, *prenom, *email, *tel, *societe, *statut;
    };
    const C contacts[] = {
        {"1", "Martin", "Élodie", "elodie.martin@exemple.fr", "06 12 34 56 78",
         "Boulangerie Martin", "client"},
        {"1", "Bernard", "Hugo", "hugo.bernard@exemple.fr", "06 23 45 67 89", "Garage Bernard",
         "prospect"},
        {"1", "Lefèvre", "Chloé", "chloe.lefevre@exemple.fr", "07 34 56 78 90", "Atelier Lefèvre",
         "client"},
        {"1", "Moreau", "Lucas", "lucas.moreau@exemple.fr", "06 45 67 89 01", "Moreau Conseil",
         "prospect"},
        {"1", "Dubois", "Inès", "ines.dubois@exemple.fr", "07 56 78 90 12", "Fleurs Dubois",
         "client"},
        {"1", "Laurent", "Théo", "theo.laurent@exemple.fr", "06 67 89 01 23", "Laurent Menuiserie",
         "ancien"},
        {"1", "Garnier", "Manon", "manon.garnier@exemple.fr", "07 78 90 12 34",
         "Garnier Architectes", "client"},
        {"2", "Roux", "Nathan", "nathan.roux@exemple.fr", "06 89 01 23 45", "Roux Paysages",
         "prospect"},
        {"2", "Fontaine", "Léa", "lea.fontaine@exemple.fr", "07 90 12 34 56", "Fontaine Bio",
         "client"},
        {"2", "Chevalier", "Jules", "jules.chevalier@exemple.fr", "06 01 23 45 67",
         "Chevalier Énergie", "client"},
    };
    std::vector<DemoRow> rows;
    for (const C &c : contacts) {
        rows.push_back({QString::fromLatin1(c.ws),
                        {{"nom", c.nom},
                         {"prenom", c.prenom},
                         {"email", c.email},
                         {"telephone", c.tel},
                         {"societe", c.societe},
                         {"statut", c.statut}}});
    }
    return rows;
}

std::vector<DemoRow> crmEstablishments()
{
    struct S {
        const char *ws, *nom, *adresse, *codePostal, *ville, *siret, *chiffreAffaires,
            *clientDepuis;
    };
    const S establishments[] = {
        {"1", "Boulangerie Martin", "12 rue des Lilas", "69003", "Lyon", "41234567800012",
         "182400.00", "2021-03-15"},
        {"1", "Garage Bernard", "4 avenue Jean Jaurès", "69007", "Lyon", "52345678900023",
         "615000.00", nullptr},
        {"1", "Atelier Lefèvre", "27 quai Saint-Vincent", "69001", "Lyon", "63456789000034",
         "94750.50", "2019-09-02"},
        {"1", "Moreau Conseil", "8 place Bellecour", "69002", "Lyon", "74567890100045", "238900.00",
         nullptr},
        {"1", "Fleurs Dubois", "3 rue Mercière", "69002", "Lyon", "85678901200056", "71300.00",
         "2022-05-20"},
        {"1", "Laurent Menuiserie", "15 chemin des Vignes", "69290", "Craponne", "96789012300067",
         "402150.00", "2017-11-06"},
        {"1", "Garnier Architectes", "42 cours Lafayette", "69003", "Lyon", "37890123400078",
         "1250000.00", "2023-01-09"},
        {"2", "Roux Paysages", "Lieu-dit Les Combes", "38200", "Vienne", "48901234500089",
         "328600.00", nullptr},
        {"2", "Fontaine Bio", "9 rue du Marché", "38000", "Grenoble", "59012345600090", "156200.00",
         "2020-06-30"},
        {"2", "Chevalier Énergie", "21 boulevard Gambetta", "38000", "Grenoble", "60123456700011",
         "890400.00", "2018-02-12"},
    };
    std::vector<DemoRow> rows;
    for (const S &s : establishments) {
        rows.push_back(
            {QString::fromLatin1(s.ws),
             {{"nom", s.nom},
              {"adresse", s.adresse},
              {"code_postal", s.codePostal},
              {"ville", s.ville},
              {"siret", s.siret},
              {"chiffre_affaires", s.chiffreAffaires},
              {"client_depuis", s.clientDepuis ? Json(s.clientDepuis) : Json(nullptr)}}});
    }
    return rows;
}

}  // namespace brivo::local::demo
