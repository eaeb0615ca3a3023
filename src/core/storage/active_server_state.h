#pragma once

#include <QObject>
#include <QString>
#include <optional>

namespace brivo {

// Which saved server is active, which workspace of it is chosen and the last access token
// obtained for it. Readable before any HTTP client exists; the HTTP client sets them. A switch
// of server is announced by ApiClient::activeServerChanged, once the client follows it.
class ActiveServerState final : public QObject {
    Q_OBJECT
public:
    static ActiveServerState &instance();

    [[nodiscard]] const std::optional<QString> &activeServerId() const { return activeServerId_; }
    // The one setter of the active id; also points the keychain's current server at it.
    void setActiveServerId(std::optional<QString> id);

    [[nodiscard]] const std::optional<QString> &workspace() const { return workspace_; }
    void setWorkspace(std::optional<QString> workspace);

    [[nodiscard]] const std::optional<QString> &accessToken() const { return accessToken_; }
    void setAccessToken(std::optional<QString> token);

    // The workspace last chosen on a server (nullopt id: "local"); nullopt when none or empty.
    [[nodiscard]] static std::optional<QString> projetMemorise(
        const std::optional<QString> &serverId);

    // Back to the start state (tests).
    void reset();

signals:
    void workspaceChanged();
    void accessTokenChanged();

private:
    ActiveServerState() = default;
    std::optional<QString> activeServerId_;
    std::optional<QString> workspace_;
    std::optional<QString> accessToken_;
};

}  // namespace brivo
