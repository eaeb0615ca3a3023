#pragma once

#include <QString>

#include "core/json/brivo_json.h"

namespace brivo {

// Search items ({"titre", "sousTitre", "motsCles", "lien"}) made from what the app reads:
// records of the REST resources that have a rule, and the home data's appointments and tasks.
[[nodiscard]] Json elementsSpotlight(const QString &ressource, const Json &lignes,
                                     const QString &hote);
[[nodiscard]] Json elementsSpotlightAgenda(const Json &bloc);
[[nodiscard]] Json elementsSpotlightTaches(const Json &bloc);

}  // namespace brivo
