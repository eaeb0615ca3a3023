#pragma once
// Results of a recalculation written back as cell maps: only the cells whose stored value or
// display text changes, into the document in one transaction and into the grid.

#include <vector>

#include "features/editors/natif/sheets/formules/calcul.h"

namespace brivo {
class YDoc;
}

namespace brivo::editors::sheets {

struct ResultatEcrit {
    CleCellule cle;
    Json cellule;  // the new cell map
};

// The cell maps to write for computed values; cells whose function is missing from the table
// (`inconnues`) keep what they hold, and so do cells whose "v", "m" and "ct" stay the same.
[[nodiscard]] std::vector<ResultatEcrit> resultatsChanges(
    const Grille &grille, const std::vector<std::pair<CleCellule, Valeur>> &calcules,
    const std::unordered_set<CleCellule, HashCle> &inconnues);

// One transaction of "map_set" on the "cells" root holding the written cells (already in the
// grid) and the results, then the results in the grid. Nothing changes when the document
// refuses the transaction.
void ecrireResultats(YDoc &document, Grille &grille, const std::vector<ResultatEcrit> &ecrites,
                     const std::vector<ResultatEcrit> &resultats);

}  // namespace brivo::editors::sheets
