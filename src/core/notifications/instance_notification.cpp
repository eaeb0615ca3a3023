#include "core/notifications/instance_notification.h"

#include "core/adresses/server_address.h"
#include "core/api/api_client.h"
#include "core/storage/preferences_store.h"

#include <QUrl>

namespace brivo {

std::optional<QString> InstanceNotification::hoteActif()
{
    try {
        const std::shared_ptr<HttpClient> client = ApiClient::clientPrincipal();
        if (!client)
            return std::nullopt;
        const QString hote = QUrl(client->baseUrl()).host().toLower();
        return hote.isEmpty() ? std::nullopt : std::optional<QString>(hote);
    } catch (...) {
        return std::nullopt;
    }
}

bool InstanceNotification::estActive(const QStringList &hotes)
{
    if (hotes.isEmpty())
        return true;
    const std::optional<QString> actif = hoteActif();
    return !actif || hotes.contains(*actif);
}

std::optional<QString> InstanceNotification::hoteDe(const SavedServer &serveur)
{
    const QUrl url(normalizeServerUrl(serveur.url), QUrl::StrictMode);
    const QString hote = url.isValid() ? url.host().toLower() : QString();
    return hote.isEmpty() ? std::nullopt : std::optional<QString>(hote);
}

std::optional<SavedServer> InstanceNotification::serveurPour(const QStringList &hotes)
{
    if (hotes.isEmpty())
        return std::nullopt;
    for (const SavedServer &s : AppPreferences::getServers())
        if (const std::optional<QString> hote = hoteDe(s); hote && hotes.contains(*hote))
            return s;
    return std::nullopt;
}

std::shared_ptr<HttpClient> InstanceNotification::clientPour(const QStringList &hotes)
{
    if (estActive(hotes))
        return ApiClient::clientPrincipal();
    if (const std::optional<SavedServer> s = serveurPour(hotes))
        return ApiClient::pour(*s);
    return nullptr;
}

void InstanceNotification::retenirCleDePastille(const QString &serverId, const Json &valeur)
{
    if (!valeur.is_array() || valeur.empty())
        return;
    const QString cle = asText(valeur.front()).trimmed().toLower();
    if (cle.isEmpty())
        return;
    try {
        PreferencesStore::instance().setString(kPrefixePastille + serverId, cle);
    } catch (...) {
    }
}

std::optional<QString> InstanceNotification::cleDePastille(const std::optional<QString> &serverId)
{
    if (!serverId)
        return hoteActif();
    if (std::optional<QString> cle =
            PreferencesStore::instance().string(kPrefixePastille + *serverId);
        cle && !cle->isEmpty())
        return cle;
    for (const SavedServer &s : AppPreferences::getServers())
        if (s.id == *serverId)
            return hoteDe(s);
    return std::nullopt;
}

}  // namespace brivo
