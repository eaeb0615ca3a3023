#include "app/surveillance_applications.h"

#include "app/applications_societe.h"
#include "app/modules/module_navigator.h"
#include "app/routeur/app_nav.h"
#include "app/routeur/app_router.h"
#include "core/api/api_client.h"
#include "core/api/http_client.h"
#include "core/api/shared_pending.h"
#include "core/services/clock.h"
#include "core/session/app_session.h"
#include "core/workspaces/workspace_controller.h"
#include "design/components/brivo_toast.h"
#include "design/kit/screen_task.h"

#include <QLoggingCategory>
#include <QPointer>

namespace brivo {

namespace {
Q_LOGGING_CATEGORY(lcApplications, "brivo.app.applications")

struct Etat {
    std::shared_ptr<SharedPending<bool>> enCours;
    std::optional<QString> dernierMessage;
    std::optional<QDateTime> annonceLe;
    bool installe = false;
};

Etat &etat()
{
    static Etat e;
    return e;
}

// The root context when it is still shown.
QWidget *contexteMontre()
{
    QWidget *c = AppNav::rootContext();
    return c && c->isVisible() ? c : nullptr;
}

void retourAccueil(const QString &message, std::optional<BrivoToastAction> action)
{
    const QString accueil = QStringLiteral("/accueil");
    if (AppRouter::cheminCourant() != accueil) {
        try {
            const auto onglet = AppRouter::ongletCourant();
            if (onglet && *onglet != accueil)
                AppRouter::go(*onglet);
            AppRouter::go(accueil);
        } catch (const std::exception &e) {
            qCDebug(lcApplications) << "retour à l’accueil :" << e.what();
        }
    }
    if (QWidget *c = contexteMontre()) {
        BrivoToastOptions options;
        options.tone = BrivoTone::Neutral;
        options.action = std::move(action);
        BrivoToast::show(c, message, options);
    }
}

void quitterSiFerme(const UserModel &ancien, const UserModel &nouveau)
{
    const auto cle = moduleDuChemin(AppRouter::cheminCourant());
    if (!cle)
        return;
    const auto avant = ModuleNavigator::moduleOf(ancien, *cle);
    if (!avant || ModuleNavigator::moduleOf(nouveau, *cle))
        return;
    retourAccueil(QStringLiteral("« ") + avant->label + QStringLiteral(" » n’est pas activée dans ")
                      + SurveillanceApplications::nomSociete() + u'.',
                  std::nullopt);
}

QCoro::Task<void> relire()
{
    const auto ancien = AppSession::instance().user();
    const auto client = ApiClient::clientPrincipal();
    if (!ancien || !client)
        co_return;
    std::optional<UserModel> nouveau;
    try {
        QString chemin = QStringLiteral("/accounts/me/");
        const HttpResponse reponse = co_await client->get(std::move(chemin));
        if (reponse.json)
            nouveau = UserModel::fromJson(*reponse.json);
    } catch (const std::exception &e) {
        qCDebug(lcApplications) << "relecture de l’utilisateur :" << e.what();
        co_return;
    }
    const auto &courant = AppSession::instance().user();
    if (!nouveau || !courant || courant->id != ancien->id || !nouveau->isStaff)
        co_return;
    AppSession::instance().setUser(*nouveau);
    quitterSiFerme(*ancien, *nouveau);
}

std::optional<BrivoToastAction> actionDecouverte(const ModuleFermeSociete &refus)
{
    const QString cle = refus.application;
    const auto &user = AppSession::instance().user();
    if (cle.isEmpty() || !user)
        return std::nullopt;
    const auto &d = CrochetsApp::instance().decouverte;
    if (user->isSuperuser && d.ajouter) {
        auto ajouter = d.ajouter;
        return BrivoToastAction{
            QStringLiteral("Ajouter"), [ajouter, cle]() {
                QWidget *c = contexteMontre();
                if (!c)
                    return;
                launch(c, [](auto ajouter, QWidget *c, QString cle) -> QCoro::Task<void> {
                    auto ajout = ajouter(c, cle);
                    if (co_await std::move(ajout)) {
                        auto rafraichir = SurveillanceApplications::rafraichirSession();
                        co_await std::move(rafraichir);
                    }
                }(ajouter, c, cle));
            }};
    }
    if (!user->isSuperuser && d.demander) {
        auto demander = d.demander;
        return BrivoToastAction{QStringLiteral("Demander"), [demander, cle]() {
                                    if (QWidget *c = contexteMontre()) {
                                        launch(c, demander(c, cle));
                                    }
                                }};
    }
    return std::nullopt;
}

QCoro::Task<void> surModuleFerme()
{
    const auto refus = ApiClient::instance().moduleFerme();
    if (!refus || !AppSession::instance().user())
        co_return;
    Etat &e = etat();
    const QDateTime maintenant = Clock::instance().now();
    if (e.dernierMessage == refus->message && e.annonceLe
        && e.annonceLe->msecsTo(maintenant) < SurveillanceApplications::kRefusRepeteMs)
        co_return;
    e.dernierMessage = refus->message;
    e.annonceLe = maintenant;
    retourAccueil(refus->message, actionDecouverte(*refus));
    co_await SurveillanceApplications::rafraichirSession();
}

}  // namespace

void SurveillanceApplications::ecouterApplicationsSociete()
{
    if (etat().installe)
        return;
    etat().installe = true;
    WorkspaceController::setHookApresBascule([]() { return rafraichirSession(); });
    QObject::connect(&ApiClient::instance(), &ApiClient::moduleFermeChanged, &ApiClient::instance(),
                     []() { launch(nullptr, surModuleFerme()); });
}

QCoro::Task<void> SurveillanceApplications::rafraichirSession()
{
    std::shared_ptr<SharedPending<bool>> enCours = etat().enCours;
    if (!enCours) {
        enCours = SharedPending<bool>::create();
        etat().enCours = enCours;
        launch(nullptr, [](std::shared_ptr<SharedPending<bool>> fin) -> QCoro::Task<void> {
            co_await relire();
            if (etat().enCours == fin)
                etat().enCours.reset();
            fin->complete(true);
        }(enCours));
    }
    if (!enCours->done())
        co_await enCours->wait();
}

QString SurveillanceApplications::nomSociete()
{
    const WorkspaceController &w = WorkspaceController::instance();
    if (w.isRoot())
        return QStringLiteral("l’entreprise");
    const auto courant = w.current();
    return courant ? courant->name : QStringLiteral("ce projet");
}

void SurveillanceApplications::setDecouverte(Decouverte decouverte)
{
    CrochetsApp::instance().decouverte = std::move(decouverte);
}

void SurveillanceApplications::reinitialiser()
{
    etat().enCours.reset();
    etat().dernierMessage.reset();
    etat().annonceLe.reset();
}

}  // namespace brivo
