#pragma once

#include <QString>
#include <QStringList>
#include <functional>

#include "core/session/user_model.h"
#include "features/contrat/chemin_admin.h"
#include "features/contrat/ecran_cible.h"

namespace brivo {

// One entry of the ordered admin table.
struct EcranNatif {
    using Condition = std::function<bool(const CheminAdmin &, const UserModel &)>;
    using Construire = std::function<EcranCible(const CheminAdmin &, const UserModel &)>;

    QString motif;
    Condition condition;  // empty: always
    Construire construire;

    // The pattern accepts the path's segments and the condition (if any) holds.
    [[nodiscard]] bool correspond(const CheminAdmin &chemin, const UserModel &user) const;
    // Pattern test alone ("*" one segment, "#" one integer segment, "**" last: any rest).
    [[nodiscard]] static bool motifAccepte(const QString &motif, const QStringList &segments);
};

}  // namespace brivo
