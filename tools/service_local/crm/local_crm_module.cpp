// The CRM: contacts, and the establishments of their companies (a SIRET each).

#include "crm/local_crm_demo.h"
#include "local_module_context.h"

namespace brivo::local {

BRIVO_STAND_IN_MODULE(crm)
{
    context.addResource({
        .name = QStringLiteral("crm/contacts"),
        .displayName = QStringLiteral("Contacts"),
        .module = QStringLiteral("crm"),
        .fields =
            {
                {.name = "nom", .label = "Nom", .required = true, .maxLength = 120},
                {.name = "prenom", .label = "Prénom", .maxLength = 120},
                {.name = "email", .type = "email", .label = "E-mail", .maxLength = 254},
                {.name = "telephone", .label = "Téléphone", .maxLength = 40},
                {.name = "societe", .label = "Société", .maxLength = 160},
                {.name = "statut",
                 .type = "choice",
                 .label = "Statut",
                 .choices = {{"prospect", "Prospect"},
                             {"client", "Client"},
                             {"ancien", "Ancien client"}}},
            },
        .searchable = {"nom", "prenom", "email", "societe"},
        .filters = {"statut"},
        .demoRows = demo::crmContacts,
    });
    context.addResource({
        .name = QStringLiteral("crm/etablissements"),
        .displayName = QStringLiteral("Établissements"),
        .module = QStringLiteral("crm"),
        .fields =
            {
                {.name = "nom", .label = "Raison sociale", .required = true, .maxLength = 160},
                {.name = "adresse", .label = "Adresse", .maxLength = 200},
                {.name = "code_postal", .label = "Code postal", .maxLength = 10},
                {.name = "ville", .label = "Ville", .maxLength = 120},
                {.name = "siret",
                 .label = "SIRET",
                 .maxLength = 14,
                 .uniqueMessage = "Ce SIRET existe déjà."},
                {.name = "chiffre_affaires", .type = "decimal", .label = "Chiffre d’affaires"},
                {.name = "client_depuis", .type = "date", .label = "Client depuis"},
            },
        .searchable = {"nom", "ville", "siret"},
        .filters = {"ville", "code_postal"},
        .demoRows = demo::crmEstablishments,
    });
}

}  // namespace brivo::local
