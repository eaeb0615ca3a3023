#include "core/espaces/espaces_appareil.h"

#include "core/crypto/liaison_service.h"
#include "core/espaces/resumes_espaces.h"
#include "core/storage/active_server_state.h"
#include "core/storage/secure_storage.h"

#include <QLoggingCategory>

namespace brivo {

namespace {

Q_LOGGING_CATEGORY(lcEspaces, "brivo.espaces")

// What signing out and removing share: the device's session at the server ends and nothing
// of it stays in the keychain.
QCoro::Task<void> nettoyer(SavedServer serveur)
{
    QString id = serveur.id;
    const std::optional<QString> access = co_await SecureStorage::getAccessToken(id);
    if (access)
        co_await LiaisonService::revoquer(LiaisonService::clientPour(serveur.url, access));
    co_await SecureStorage::clearTokens(serveur.id);
    co_await SecureStorage::deleteChatPrivKeysForServer(serveur.id);
}

}  // namespace

EspacesAppareil &EspacesAppareil::instance()
{
    static EspacesAppareil e;
    return e;
}

std::optional<SavedServer> EspacesAppareil::actif() const
{
    const std::optional<QString> &id = ActiveServerState::instance().activeServerId();
    if (!id)
        return std::nullopt;
    for (const SavedServer &s : espaces_)
        if (s.id == *id)
            return s;
    return std::nullopt;
}

QCoro::Task<void> EspacesAppareil::charger()
{
    espaces_ = AppPreferences::getServers();
    emit changed();
    co_return;
}

void EspacesAppareil::resetForTests() { espaces_.clear(); }

QCoro::Task<void> deconnecterEspace(SavedServer serveur)
{
    co_await nettoyer(serveur);
    try {
        co_await ResumesEspaces::instance().rafraichir(serveur);
    } catch (...) {
        qCDebug(lcEspaces) << "résumé non relu après la déconnexion";
    }
}

QCoro::Task<QList<SavedServer>> retirerEspace(SavedServer serveur)
{
    co_await nettoyer(serveur);
    ResumesEspaces::instance().oublier(serveur.id);
    QList<SavedServer> restants = AppPreferences::removeServer(serveur.id);
    co_await EspacesAppareil::instance().charger();
    co_return restants;
}

}  // namespace brivo
