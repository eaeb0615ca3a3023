#pragma once
// Rewrites formula references when rows or columns move, cells move or a sheet is renamed.

#include <QString>

namespace brivo::editors::sheets {

[[nodiscard]] QString decalerFormule(const QString &texte, int index, bool surLignes,
                                     bool memeFeuille, const QString &feuilleChangee, int decalage);
[[nodiscard]] QString deplacerFormule(const QString &texte, int dl, int dc);
[[nodiscard]] QString renommerFeuilleDansFormule(const QString &texte, const QString &ancien,
                                                 const QString &nouveau);

}  // namespace brivo::editors::sheets
