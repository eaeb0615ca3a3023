#pragma once

// Demo rows of the CRM: the customers and prospects of Atelier Lumière (workspace 1) and
// Maison Verte (workspace 2), their contacts and the establishments of their companies (address,
// SIRET, turnover).

#include "local_resources.h"

namespace brivo::local::demo {

[[nodiscard]] std::vector<DemoRow> crmContacts();
[[nodiscard]] std::vector<DemoRow> crmEstablishments();

}  // namespace brivo::local::demo
