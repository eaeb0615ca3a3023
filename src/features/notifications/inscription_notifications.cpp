#include "features/notifications/inscription_notifications.h"

#include "core/erreurs/launch.h"
#include "core/notifications/notification_service.h"
#include "core/notifications/staff_notification_socket.h"
#include "features/contrat/registre_app.h"
#include "features/notifications/notifications_screen.h"

namespace brivo::notifications {

namespace {
// A push token for runs without a push service (tests, demonstrations): registration then
// runs as it would with a real one.
const char *const kJetonDeTest = "BRIVO_JETON_PUSH_TEST";

void demarrer()
{
    inscrireEtapesNotifications();
    NotificationService &s = NotificationService::instance();
    launch(&s, s.init());
    if (const QString jeton = qEnvironmentVariable(kJetonDeTest); !jeton.isEmpty())
        s.injecterJeton(jeton);
}
}  // namespace

void inscrire(RegistreApp &registre)
{
    registre.ecranRoute(ecrans::NotificationsScreen,
                        [](const RouteContext &) { return new NotificationsScreen; });
    CrochetsApp &k = registre.crochets();
    k.finSession.arreterNotifications = []() { return teardownNotifications(); };
    k.gestes.deconnecterSocket = []() { return StaffNotificationSocket::instance().disconnect(); };
    k.premierLancement.autorisation = []() {
        return NotificationService::instance().rafraichirAutorisation();
    };
    k.navigation.rafraichirNonLus = []() {
        NotificationService &s = NotificationService::instance();
        launch(&s, s.refreshUnreadCount());
    };
    registre.service(QStringLiteral("notifications"), demarrer);
}

}  // namespace brivo::notifications
