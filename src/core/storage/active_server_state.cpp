#include "core/storage/active_server_state.h"

#include "core/storage/app_preferences.h"
#include "core/storage/preferences_store.h"
#include "core/storage/secure_storage.h"

namespace brivo {

ActiveServerState &ActiveServerState::instance()
{
    static ActiveServerState *state = new ActiveServerState();
    return *state;
}

void ActiveServerState::setActiveServerId(std::optional<QString> id)
{
    SecureStorage::setCurrentServerId(id);
    activeServerId_ = std::move(id);
}

void ActiveServerState::setWorkspace(std::optional<QString> workspace)
{
    if (workspace == workspace_)
        return;
    workspace_ = std::move(workspace);
    emit workspaceChanged();
}

void ActiveServerState::setAccessToken(std::optional<QString> token)
{
    if (token == accessToken_)
        return;
    accessToken_ = std::move(token);
    emit accessTokenChanged();
}

std::optional<QString> ActiveServerState::projetMemorise(const std::optional<QString> &serverId)
{
    auto value = PreferencesStore::instance().string(AppPreferences::workspaceKey(serverId));
    if (!value || value->isEmpty())
        return std::nullopt;
    return value;
}

void ActiveServerState::reset()
{
    setActiveServerId(std::nullopt);
    setWorkspace(std::nullopt);
    setAccessToken(std::nullopt);
}

}  // namespace brivo
