#pragma once

#include <QString>

#include "core/json/brivo_json.h"

namespace brivo {

// The native screen a web-admin path opens: the screen's name and its arguments (none as
// JSON null), plus whether it receives the signed-in user.
struct EcranCible {
    QString ecran;
    Json arguments = Json::object();
    bool avecUtilisateur = false;
    bool operator==(const EcranCible &) const = default;
};

}  // namespace brivo
