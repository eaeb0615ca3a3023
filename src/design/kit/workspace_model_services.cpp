// The application's workspace model, fed by the workspace controller, the saved servers and
// the switch of the active server.

#include "core/api/api_client.h"
#include "core/storage/app_preferences.h"
#include "core/workspaces/workspace_controller.h"
#include "design/components/brivo_workspace_model.h"

namespace brivo {
namespace {

BrivoProjet projet(const Workspace &w) { return {w.id, w.name, w.initials, w.color, w.logoUrl}; }

BrivoProjets lire()
{
    const WorkspaceController &ws = WorkspaceController::instance();
    BrivoProjets p;
    for (const Workspace &w : ws.workspaces())
        p.liste.append(projet(w));
    if (const std::optional<Workspace> current = ws.current())
        p.courant = projet(*current);
    p.courantId = ws.currentId();
    p.racine = ws.isRoot();
    p.peutRacine = ws.canRoot();
    p.libelle = ws.label();
    p.nomGroupe = ws.nomGroupe();
    return p;
}

}  // namespace

BrivoWorkspaceModel &BrivoWorkspaceModel::instance()
{
    static BrivoWorkspaceModel *model = []() {
        auto *m = new BrivoWorkspaceModel();
        m->setEspacesParDefaut([]() -> EspacesAppareilVue {
            return {AppPreferences::getServers(), AppPreferences::getActiveServer()};
        });
        m->setAdresseLogo(
            [](const std::optional<QString> &address) { return urlLogoSociete(address); });
        m->setChoix([](std::optional<std::int64_t> id) {
            return WorkspaceController::instance().select(id);
        });
        QObject::connect(&WorkspaceController::instance(), &WorkspaceController::changed, m,
                         [m]() { m->setProjets(lire()); });
        QObject::connect(&ApiClient::instance(), &ApiClient::activeServerChanged, m,
                         [m]() { m->espacesModifies(); });
        m->setProjets(lire());
        return m;
    }();
    return *model;
}

}  // namespace brivo
