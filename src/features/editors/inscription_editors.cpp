#include "features/editors/inscription_editors.h"

#include "features/contrat/registre_app.h"
#include "features/editors/natif/sheets/formules/fonctions.h"
#include "features/editors/natif/sheets/formules/noms_fr.h"

namespace brivo::editors {

void inscrire(RegistreApp &registre)
{
    // The formula engine's tables are built at start, so the first recalculation of a sheet
    // does not pay for them.
    registre.service(QStringLiteral("Moteur de formules des feuilles de calcul"), []() {
        (void)sheets::fonctions();
        (void)sheets::nomsFrancaisVersAnglais();
        (void)sheets::nomsAnglaisVersFrancais();
    });
}

}  // namespace brivo::editors
