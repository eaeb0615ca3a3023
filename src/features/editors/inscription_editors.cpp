#include "features/editors/inscription_editors.h"

#include "features/contrat/ecran_cible.h"
#include "features/contrat/ecrans.h"
#include "features/contrat/registre_app.h"
#include "features/contrat/route_location.h"
#include "features/editors/editors_hub.h"
#include "features/editors/natif/docs/surligneur_hljs.h"
#include "features/editors/natif/ecran_editeur_natif.h"
#include "features/editors/natif/sheets/formules/fonctions.h"
#include "features/editors/natif/sheets/formules/noms_fr.h"

namespace brivo::editors {

void inscrire(RegistreApp &registre)
{
    // Code blocks of docs pages are highlighted; the script engine starts with the first one.
    docs::StyleDocs::setSurligneur(std::make_shared<docs::SurligneurHljs>());
    // The formula engine's tables are built at start, so the first recalculation of a sheet
    // does not pay for them.
    registre.service(QStringLiteral("Moteur de formules des feuilles de calcul"), []() {
        (void)sheets::fonctions();
        (void)sheets::nomsFrancaisVersAnglais();
        (void)sheets::nomsAnglaisVersFrancais();
    });
    // The hub, for every kind ("/admin/docs/") or one.
    registre.ecranAdmin(ecrans::EditorListScreen, [](const EcranCible &cible, const UserModel &) {
        const std::optional<EditorKind> kind =
            kindFromModule(textOf(cible.arguments, "kind").value_or(QString()));
        return new EditorListScreen(kind);
    });
    // A link to one document ("/document/docs/14").
    registre.ecranRoute(ecrans::EditeurDocument, [](const RouteContext &c) -> QWidget * {
        const std::optional<EditorKind> kind = kindFromModule(c.param(QStringLiteral("kind")));
        return new EcranDocumentLien(kind.value_or(EditorKind::docs),
                                     c.param(QStringLiteral("id")));
    });
}

}  // namespace brivo::editors
