#include "app/demarrage/restauration_ecran.h"

#include "app/demarrage/cibles_notifications.h"
#include "app/routeur/app_router.h"
#include "app/routeur/app_routes.h"
#include "core/session/app_session.h"
#include "core/storage/active_server_state.h"
#include "core/storage/preferences_store.h"
#include "design/kit/frame_scheduler.h"
#include "features/contrat/route_location.h"

#include <QGuiApplication>
#include <QPointer>
#include <QTimer>

namespace brivo {

RestaurationEcran *&RestaurationEcran::courant()
{
    static RestaurationEcran *r = nullptr;
    return r;
}

void RestaurationEcran::demarrer()
{
    if (courant())
        return;
    auto *r = new RestaurationEcran;
    r->setParent(&AppRouter::instance());
    courant() = r;
    connect(&AppRouter::instance(), &AppRouter::locationChanged, r, &RestaurationEcran::suivre);
}

void RestaurationEcran::reinitialiser()
{
    delete courant();
    courant() = nullptr;
}

bool RestaurationEcran::gardable(const QString &location)
{
    const QString path = RouteLocation::pathOf(location);
    bool onglet = false;
    for (const QString &racine :
         {AppRoutes::kAccueil, AppRoutes::kMessagerie, AppRoutes::kApplications})
        onglet = onglet || path == racine || path.startsWith(racine + QLatin1Char('/'));
    if (!onglet)
        return false;
    for (const char *exclu : {"/visio", "/assistant", "/bascule"})
        if (path.contains(QLatin1String(exclu)))
            return false;
    return true;
}

std::optional<QString> RestaurationEcran::cle()
{
    const std::optional<QString> &serveur = ActiveServerState::instance().activeServerId();
    const std::optional<UserModel> &user = AppSession::instance().user();
    if (!serveur || !user)
        return std::nullopt;
    return kPrefixe + *serveur + QLatin1Char('|') + QString::number(user->id);
}

void RestaurationEcran::suivre()
{
    const std::optional<QString> k = cle();
    if (!k)
        return;
    const QString location = AppRouter::locationCourante();
    if (faits_.contains(*k)) {
        if (!gardable(location))
            return;
        const QString cleEcrite = *k;
        ecriture_.start(kEcritureMs, [cleEcrite, location]() {
            if (cle() != cleEcrite)
                return;
            try {
                PreferencesStore::instance().setString(cleEcrite, location);
            } catch (const std::exception &) {
                // A store that cannot be written only loses the restoration.
            }
        });
        return;
    }
    if (RouteLocation::pathOf(location) == AppRoutes::kAccueil) {
        faits_.insert(*k);
        // After the move under way has ended.
        QPointer<RestaurationEcran> self(this);
        const QString cleVue = *k;
        QTimer::singleShot(0, this, [self, cleVue, location]() {
            if (self)
                self->rouvrir(cleVue, location);
        });
        return;
    }
    if (gardable(location))
        faits_.insert(*k);
}

void RestaurationEcran::rouvrir(const QString &cleVue, const QString &vue)
{
    const std::optional<QString> gardee = PreferencesStore::instance().string(cleVue);
    if (!gardee || *gardee == vue || !gardable(*gardee) || cle() != cleVue
        || AppRouter::locationCourante() != vue)
        return;
    AppRouter::go(*gardee);
}

RepriseAuPremierPlan &RepriseAuPremierPlan::instance()
{
    static RepriseAuPremierPlan *r = new RepriseAuPremierPlan;
    return *r;
}

RepriseAuPremierPlan::RepriseAuPremierPlan()
{
    setParent(qApp);
    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState etat) {
                if (etat == Qt::ApplicationActive)
                    FrameScheduler::instance().afterFrame(this, []() { rejouer(); });
            });
}

void RepriseAuPremierPlan::rejouer()
{
    const std::optional<UserModel> user = AppSession::instance().user();
    if (!user || !AppRouter::pret() || AppRouter::cheminCourant() == QStringLiteral("/"))
        return;
    if (CiblesNotifications::pendingMeetingId) {
        CiblesNotifications::flushPendingMeeting(*user);
        return;
    }
    const std::optional<QString> cible = AppRouter::prendreLien();
    if (cible)
        AppRouter::rejouer(*cible, false);
}

}  // namespace brivo
