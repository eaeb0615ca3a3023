#include "features/setup/arrivee/adoption_commune.h"

#include "core/api/api_client.h"
#include "core/espaces/ouverture_session.h"
#include "core/services/clock.h"
#include "core/storage/app_preferences.h"
#include "core/storage/secure_storage.h"
#include "design/kit/pending_result.h"
#include "design/kit/screen_task.h"
#include "features/contrat/crochets_app.h"

#include <QLoggingCategory>

#include <memory>

namespace brivo::setup {

Q_LOGGING_CATEGORY(lcAdoption, "brivo.setup.adoption")

namespace {

QCoro::Task<void> jusquAuBout(std::function<QCoro::Task<void>()> t,
                              std::shared_ptr<PendingResult> fin)
{
    try {
        co_await t();
    } catch (const std::exception &e) {
        qCInfo(lcAdoption) << "étape ignorée :" << e.what();
    }
    fin->complete();
}

}  // namespace

QCoro::Task<void> auPlus(std::function<QCoro::Task<void>()> travail, std::int64_t ms)
{
    const std::shared_ptr<PendingResult> fin = PendingResult::create();
    const Clock::TimerId limite = Clock::instance().schedule(ms, [fin]() { fin->complete(); });
    launch(nullptr, jusquAuBout(std::move(travail), fin));
    co_await PendingResult::wait(fin);
    Clock::instance().cancel(limite);
}

QCoro::Task<void> arreterNotifications()
{
    std::function<QCoro::Task<void>()> arret =
        CrochetsApp::instance().finSession.arreterNotifications;
    if (!arret)
        co_return;
    co_await auPlus(std::move(arret), kArretNotificationsMs);
}

QCoro::Task<void> demarrerNotifications()
{
    try {
        co_await bootstrapNotificationsForUser();
    } catch (const std::exception &e) {
        qCInfo(lcAdoption) << "services du compte non démarrés :" << e.what();
    }
}

QCoro::Task<void> activerServeur(QString id, QString adresse, QString access, QString refresh)
{
    AppPreferences::setActiveServerId(id);
    AppPreferences::setApiUrl(adresse);
    ApiClient::updateBaseUrl(adresse, id);
    co_await SecureStorage::saveTokens(std::move(access), std::move(refresh), std::move(id));
}

}  // namespace brivo::setup
