#pragma once

#include <QString>
#include <optional>

#include "core/json/brivo_json.h"

namespace brivo {

// A refusal because the application is not enabled in the project.
struct ModuleFermeSociete {
    QString message;
    QString application;
    [[nodiscard]] static std::optional<ModuleFermeSociete> depuis(const std::optional<Json> &body);
    static inline const QString kMessageParDefaut =
        QStringLiteral("Cette application n’est pas activée dans ce projet.");
};

}  // namespace brivo
