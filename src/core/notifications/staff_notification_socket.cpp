#include "core/notifications/staff_notification_socket.h"

#include "core/erreurs/launch.h"
#include "core/espaces/ouverture_session.h"
#include "core/notifications/notification_service.h"
#include "core/realtime/realtime_hub.h"

namespace brivo {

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
}

QCoro::Task<void> StaffNotificationSocket::disconnect()
{
    if (abonnement_) {
        QObject::disconnect(*abonnement_);
        abonnement_.reset();
    }
    co_await RealtimeHub::instance().stop();
}

QCoro::Task<void> teardownNotifications()
{
    co_await NotificationService::instance().desenregistrer();
    co_await StaffNotificationSocket::instance().disconnect();
}

namespace {
QCoro::Task<void> avantSocket()
{
    co_await NotificationService::instance().enregistrerAppareil();
    StaffNotificationSocket::instance().abonner();
}
QCoro::Task<void> apresSocket() { co_await NotificationService::instance().refreshUnreadCount(); }
}  // namespace

void inscrireEtapesNotifications()
{
    DemarrageServices::avantSocket(avantSocket);
    DemarrageServices::apresSocket(apresSocket);
}

}  // namespace brivo
