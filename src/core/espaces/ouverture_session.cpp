#include "core/espaces/ouverture_session.h"

#include "core/crypto/e2ee_key_service.h"
#include "core/espaces/resumes_espaces.h"
#include "core/realtime/realtime_hub.h"
#include "core/session/app_session.h"
#include "core/storage/active_server_state.h"
#include "core/storage/secure_storage.h"

#include <QLoggingCategory>

namespace brivo {

Q_LOGGING_CATEGORY(lcSession, "brivo.session")

EcouteEspaces &EcouteEspaces::instance()
{
    static EcouteEspaces registry;
    return registry;
}

ActiviteEnvoi &ActiviteEnvoi::instance()
{
    static ActiviteEnvoi activity;
    return activity;
}

DemarrageServices::Etapes &DemarrageServices::etapes()
{
    static Etapes all;
    return all;
}

QCoro::Task<void> bootstrapNotificationsForUser()
{
    const std::vector<DemarrageServices::Etape> avant = DemarrageServices::etapes().avant;
    const std::vector<DemarrageServices::Etape> apres = DemarrageServices::etapes().apres;
    for (const DemarrageServices::Etape &etape : avant) {
        QCoro::Task<void> t = etape();
        co_await std::move(t);
    }
    // The notifications socket's connection starts the realtime hub.
    QCoro::Task<void> hub = RealtimeHub::instance().start();
    co_await std::move(hub);
    QCoro::Task<void> tempsReel = TempsReelAndroid::demarrer();
    co_await std::move(tempsReel);
    EcouteEspaces::instance();
    ActiviteEnvoi::demarrer();
    for (const DemarrageServices::Etape &etape : apres) {
        QCoro::Task<void> t = etape();
        co_await std::move(t);
    }
}

QCoro::Task<void> ouvrirSessionActive(UserModel user)
{
    const std::int64_t id = user.id;
    const bool ouvertes = co_await E2eeKeyService::rouvrirDepuisTrousseau(id);
    if (!ouvertes) {
        const std::optional<QString> password = co_await SecureStorage::getE2eePassword(id);
        if (password) {
            bool unlocked = false;
            try {
                const QString kept = *password;
                unlocked = co_await E2eeKeyService::unlockKeys(kept, id);
            } catch (...) {
                unlocked = false;
            }
            if (!unlocked)
                qCInfo(lcSession) << "session opened with locked keys";
        }
    }
    AppSession::instance().setUser(user);
    if (const std::optional<QString> active = ActiveServerState::instance().activeServerId())
        ResumesEspaces::marquerUtilise(*active);
    co_await bootstrapNotificationsForUser();
}

}  // namespace brivo
