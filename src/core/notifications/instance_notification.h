#pragma once

// Which saved server a notification comes from, and the HTTP client that reaches it.

#include "core/api/http_client.h"
#include "core/storage/app_preferences.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace brivo {

class InstanceNotification final {
public:
    InstanceNotification() = delete;

    static inline const QString kPrefixePastille = QStringLiteral("pastille_cle_");

    // The host of the principal client's address, lower case; none without one.
    [[nodiscard]] static std::optional<QString> hoteActif();
    // An empty list, or no known active host, counts as the active server.
    [[nodiscard]] static bool estActive(const QStringList &hotes);
    // The host of a saved server's normalised address; none when it does not parse.
    [[nodiscard]] static std::optional<QString> hoteDe(const SavedServer &serveur);
    // The first saved server, in saved order, known under one of the hosts.
    [[nodiscard]] static std::optional<SavedServer> serveurPour(const QStringList &hotes);
    // The principal client for the active server, else that server's own client, else none.
    [[nodiscard]] static std::shared_ptr<HttpClient> clientPour(const QStringList &hotes);
    // Keeps the first host of a registration answer as the server's badge key.
    static void retenirCleDePastille(const QString &serverId, const Json &valeur);
    [[nodiscard]] static std::optional<QString> cleDePastille(
        const std::optional<QString> &serverId);
};

}  // namespace brivo
