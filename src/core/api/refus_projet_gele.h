#pragma once

#include <QString>
#include <optional>

#include "core/api/http_types.h"

namespace brivo {

// A change refused because the project is frozen during its hand-over.
struct RefusProjetGele {
    QString message;
    // Recognises the refusal (403, 409 or 423) and rewrites the error's body so that
    // BrivoApiError shows the notice; nullopt when it is not one.
    [[nodiscard]] static std::optional<RefusProjetGele> traduire(
        HttpError &error, const std::optional<QString> &avis);
    static inline const QString kAvisParDefaut = QStringLiteral(
        "Ce projet est en lecture seule : il prend son envol vers sa propre instance. Rien ne peut "
        "y être modifié pendant ce temps.");
};

}  // namespace brivo
