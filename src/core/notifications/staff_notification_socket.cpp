#include "core/notifications/staff_notification_socket.h"

#include "core/erreurs/launch.h"
#include "core/espaces/ouverture_session.h"
#include "core/notifications/notification_service.h"
#include "core/realtime/realtime_hub.h"

namespace brivo {

ServicesSession &ServicesSession::instance()
{
    static ServicesSession services;
    return services;
}

StaffNotificationSocket &StaffNotificationSocket::instance()
{
    static StaffNotificationSocket socket;
    return socket;
}

void StaffNotificationSocket::abonner()
{
    if (abonnement_)
        return;
    abonnement_ = RealtimeHub::instance().on(
        {QStringLiteral("notification.new")}, &NotificationService::instance(),
        [](const Json &f) { NotificationService::instance().suivreFrame(f); });
}

QCoro::Task<void> StaffNotificationSocket::connect()
{
    abonner();
    co_await RealtimeHub::instance().start();
    if (const auto demarrer = ServicesSession::instance().demarrerPoste) {
        QCoro::Task<void> poste = demarrer();
        co_await std::move(poste);
    }
}

QCoro::Task<void> StaffNotificationSocket::disconnect()
{
    if (abonnement_) {
        QObject::disconnect(*abonnement_);
        abonnement_.reset();
    }
    co_await RealtimeHub::instance().stop();
    if (const auto arreter = ServicesSession::instance().arreterPoste) {
        QCoro::Task<void> poste = arreter();
        co_await std::move(poste);
    }
}

QCoro::Task<void> teardownNotifications()
{
    if (const auto oublier = ServicesSession::instance().oublierSession) {
        QCoro::Task<void> systeme = oublier();
        co_await std::move(systeme);
    }
    co_await NotificationService::instance().desenregistrer();
    co_await StaffNotificationSocket::instance().disconnect();
}

QCoro::Task<void> reprendreNotificationsUtilisateur()
{
    co_await NotificationService::instance().enregistrerAppareil();
    co_await NotificationService::instance().refreshUnreadCount();
}

namespace {
QCoro::Task<void> avantSocket()
{
    co_await NotificationService::instance().enregistrerAppareil();
    co_await StaffNotificationSocket::instance().connect();
}

QCoro::Task<void> apresSocket()
{
    const ServicesSession services = ServicesSession::instance();
    if (services.demarrerAppels)
        services.demarrerAppels();
    co_await NotificationService::instance().refreshUnreadCount();
    if (services.demarrerAnnexesVideo) {
        QCoro::Task<void> annexes = services.demarrerAnnexesVideo();
        co_await std::move(annexes);
    }
    if (services.reprendreEnvois)
        launch(&NotificationService::instance(), services.reprendreEnvois(),
               [](const BrivoApiError &) {});
}
}  // namespace

void inscrireEtapesNotifications()
{
    DemarrageServices::avantSocket(avantSocket);
    DemarrageServices::apresSocket(apresSocket);
}

}  // namespace brivo
