#include "app/demarrage/gestes_notifications.h"

#include "app/demarrage/cibles_notifications.h"
#include "app/routeur/app_nav.h"
#include "app/routeur/app_router.h"
#include "app/routeur/app_routes.h"
#include "core/api/api_client.h"
#include "core/crypto/e2ee_key_service.h"
#include "core/session/app_session.h"
#include "design/components/brivo_toast.h"
#include "design/kit/screen_task.h"

#include <QPointer>
#include <QUrl>

#include <qcoro/qcorosignal.h>

namespace brivo {

GestesNotifications &GestesNotifications::instance()
{
    static GestesNotifications g;
    return g;
}

GestesNotifications::Crochets &GestesNotifications::crochets()
{
    static Crochets &c = [](Crochets &k) -> Crochets & {
        if (!k.avertir)
            k.avertir = [](const QString &message) {
                if (QWidget *racine = AppNav::rootContext()) {
                    BrivoToastOptions options;
                    options.tone = BrivoTone::Warning;
                    BrivoToast::show(racine, message, options);
                }
            };
        return k;
    }(CrochetsApp::instance().gestes);
    return c;
}

bool GestesNotifications::encoreAuDemarrage()
{
    return AppRouter::cheminCourant() == QStringLiteral("/");
}

void GestesNotifications::onNotificationTap(Tap tap)
{
    const std::optional<UserModel> user = AppSession::instance().user();
    const QString location =
        tap.repondre ? CiblesNotifications::avecReponse(tap.targetUrl) : tap.targetUrl;
    // Read from the target as received, without the reply marker.
    const std::optional<QString> reunion = CiblesNotifications::resolveMeetingId(
        tap.category, tap.meetingId, tap.notificationType, tap.targetUrl);
    if (!CiblesNotifications::estActive(tap.instanceHotes)) {
        suivre(ouvrirSurSonInstance(tap.instanceHotes, location, reunion));
        return;
    }
    if (user && AppRouter::pret() && !encoreAuDemarrage()) {
        CiblesNotifications::handleNotificationTap(tap.category, tap.meetingId,
                                                   tap.notificationType, location, *user);
        return;
    }
    rejouerALEntree(location, reunion);
}

void GestesNotifications::onVisioCallkitAccept(QStringList instanceHotes, QString meetingId,
                                               std::optional<QString> meetingTitle)
{
    if (!CiblesNotifications::estActive(instanceHotes)) {
        // Only the id crosses the switch.
        suivre(ouvrirSurSonInstance(instanceHotes, QString(), meetingId));
        return;
    }
    if (AppRouter::pret() && AppSession::instance().user() && !encoreAuDemarrage()) {
        launch(nullptr, AppNav::push(AppRoutes::reunion(meetingId, meetingTitle)));
        return;
    }
    CiblesNotifications::pendingMeetingId = meetingId;
    CiblesNotifications::pendingMeetingTitle = meetingTitle;
}

void GestesNotifications::rejouerALEntree(const QString &location,
                                          const std::optional<QString> &meetingId)
{
    if (meetingId) {
        CiblesNotifications::pendingMeetingId = meetingId;
        CiblesNotifications::pendingMeetingTitle.reset();
        return;
    }
    if (!location.isEmpty() && location != QLatin1String("#"))
        AppRouter::garderLien(location);
}

std::optional<SavedServer> GestesNotifications::serveurPour(const QStringList &hotes)
{
    if (hotes.isEmpty())
        return std::nullopt;
    QStringList cherches;
    for (const QString &h : hotes)
        cherches << h.trimmed().toLower();
    for (const SavedServer &s : AppPreferences::getServers()) {
        const QString hote = QUrl(s.url).host().toLower();
        if (!hote.isEmpty() && cherches.contains(hote))
            return s;
    }
    return std::nullopt;
}

void GestesNotifications::basculer(const SavedServer &serveur)
{
    ApiClient::updateBaseUrl(serveur.url, serveur.id);
}

QCoro::Task<void> GestesNotifications::ouvrirSurSonInstance(QStringList hotes, QString location,
                                                            std::optional<QString> meetingId)
{
    const std::optional<SavedServer> serveur = serveurPour(hotes);
    if (!serveur) {
        if (AppRouter::pret() && crochets().avertir)
            crochets().avertir(kEspaceInconnu);
        co_return;
    }
    const bool connecte = AppSession::instance().user().has_value();
    if (connecte) {
        const std::function<QCoro::Task<void>()> deconnecter = crochets().deconnecterSocket;
        if (deconnecter)
            co_await deconnecter();
        E2eeKeyService::lock();
    }
    rejouerALEntree(location, meetingId);
    basculer(*serveur);
    // The router moves first, so that the start decision runs again on the new server; only
    // then is the user signed out.
    if (AppRouter::pret())
        AppRouter::go(QStringLiteral("/"));
    if (connecte)
        AppSession::instance().setUser(std::nullopt);
}

void GestesNotifications::suivre(QCoro::Task<void> bascule)
{
    GestesNotifications &g = instance();
    g.enCours_ = true;
    launch(nullptr, tenir(std::move(bascule), ++g.generation_));
}

QCoro::Task<void> GestesNotifications::tenir(QCoro::Task<void> bascule, int generation)
{
    try {
        co_await std::move(bascule);
    } catch (...) {
        // A failed switch leaves the start decision to what is saved.
    }
    GestesNotifications &g = instance();
    if (g.generation_ != generation)
        co_return;
    g.enCours_ = false;
    emit g.basculeTerminee();
}

bool GestesNotifications::basculeEnCours() { return instance().enCours_; }

QCoro::Task<bool> GestesNotifications::attendreBascule()
{
    bool attendu = false;
    while (instance().enCours_) {
        attendu = true;
        co_await qCoro(&instance(), &GestesNotifications::basculeTerminee);
    }
    co_return attendu;
}

}  // namespace brivo
