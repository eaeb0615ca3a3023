#include "app/demarrage/fin_de_session_appareil.h"

#include "app/routeur/app_router.h"
#include "core/api/api_client.h"
#include "core/crypto/e2ee_key_service.h"
#include "core/services/clock.h"
#include "core/session/app_session.h"
#include "core/storage/active_server_state.h"
#include "core/storage/app_preferences.h"
#include "core/storage/secure_storage.h"
#include "design/kit/pending_result.h"
#include "design/kit/screen_task.h"

#include <memory>

namespace brivo {

namespace {

QCoro::Task<void> jusquAuBout(std::function<QCoro::Task<void>()> t,
                              std::shared_ptr<PendingResult> fin)
{
    try {
        co_await t();
    } catch (...) {
        // Ignored: the next step runs anyway.
    }
    fin->complete();
}

// Awaits the work for at most ms; a failure or the time-out is ignored.
QCoro::Task<void> auPlus(std::function<QCoro::Task<void>()> travail, std::int64_t ms)
{
    const std::shared_ptr<PendingResult> fin = PendingResult::create();
    const Clock::TimerId limite = Clock::instance().schedule(ms, [fin]() { fin->complete(); });
    launch(nullptr, jusquAuBout(std::move(travail), fin));
    co_await PendingResult::wait(fin);
    Clock::instance().cancel(limite);
}

}  // namespace

FinDeSessionAppareil::Crochets &FinDeSessionAppareil::crochets()
{
    return CrochetsApp::instance().finSession;
}

QString FinDeSessionAppareil::message(const QString &raison, const QString &nom)
{
    if (raison == QLatin1String("appareil_expire"))
        return QStringLiteral("La session de cet appareil sur ") + nom
               + QStringLiteral(" a expiré. Scanne à nouveau le QR code pour te reconnecter.");
    return QStringLiteral("Cet appareil a été déconnecté de ") + nom + QStringLiteral(".");
}

void FinDeSessionAppareil::ecouter()
{
    static bool ecoute = false;
    if (ecoute)
        return;
    ecoute = true;
    QObject::connect(&ApiClient::instance(), &ApiClient::sessionTermineeChanged,
                     &ApiClient::instance(), []() { launch(nullptr, surFin()); });
}

QCoro::Task<void> FinDeSessionAppareil::surFin()
{
    const std::optional<FinSessionAppareil> fin = ApiClient::instance().sessionTerminee();
    if (!fin)
        co_return;
    if (fin->serverId != ActiveServerState::instance().activeServerId())
        co_return;
    const std::optional<UserModel> user = AppSession::instance().user();
    if (user) {
        const std::int64_t id = user->id;
        co_await SecureStorage::deleteE2eePassword(id);
    }
    if (user && fin->serverId && crochets().oublierMotDePasseCoffre) {
        const auto oublier = crochets().oublierMotDePasseCoffre;
        const QString serveur = *fin->serverId;
        const std::int64_t id = user->id;
        co_await oublier(serveur, id);
    }
    E2eeKeyService::lock();
    if (crochets().arreterNotifications) {
        std::function<QCoro::Task<void>()> arret = crochets().arreterNotifications;
        co_await auPlus(std::move(arret), kDelaiNotificationsMs);
    }
    QString nom = kNomParDefaut;
    for (const SavedServer &s : AppPreferences::getServers())
        if (fin->serverId && s.id == *fin->serverId)
            nom = s.name;
    // The router moves first, so the redirect rules find the set-up screen already shown.
    AppRouter::go(QStringLiteral("/installation"), message(fin->code, nom));
    AppSession::instance().setUser(std::nullopt);
}

}  // namespace brivo
