#include "app/demarrage/sequence_demarrage.h"

#include "app/actions_systeme.h"
#include "app/bureau/appel_entrant.h"
#include "app/bureau/plateau_mac.h"
#include "app/bureau/touche_espace_lecture.h"
#include "app/demarrage/fin_de_session_appareil.h"
#include "app/demarrage/gestes_notifications.h"
#include "app/demarrage/restauration_ecran.h"
#include "app/inscriptions_features.h"
#include "app/racine/dadid_idi_app.h"
#include "app/racine/verrou_app.h"
#include "app/routeur/app_router.h"
#include "app/surveillance_applications.h"
#include "app/systeme_apple.h"
#include "core/api/api_client.h"
#include "core/bureau/canal_mac_app.h"
#include "core/crdt/y_doc.h"
#include "core/erreurs/rapporteur_erreurs.h"
#include "core/medias/medias_systeme.h"
#include "core/session/theme_controller.h"
#include "design/kit/window_root.h"

#include <QDebug>
#include <QPointer>

namespace brivo {

namespace {

QCoro::Task<void> synchrone(std::function<void()> travail)
{
    travail();
    co_return;
}

EtapeDemarrage etape(const char *nom, std::function<void()> travail)
{
    return EtapeDemarrage{QString::fromUtf8(nom), [travail]() { return synchrone(travail); }};
}

QCoro::Task<void> appelsEntrants()
{
    VisioCallkitService::Accepter accepter = [](QStringList hotes, QString reunion, QString titre) {
        GestesNotifications::onVisioCallkitAccept(std::move(hotes), std::move(reunion),
                                                  std::move(titre));
    };
    co_await VisioCallkitService::instance().init(std::move(accepter));
}

QCoro::Task<void> systemeApple()
{
    SystemeApple::instance().setOuvrirLien(
        [](const QUrl &lien) { AppRouter::ouvrirLien(lien.toString()); });
    co_await SystemeApple::instance().demarrer();
}

QCoro::Task<void> moteurDesEditeurs()
{
    QString erreur;
    try {
        const std::function<QCoro::Task<void>()> charger = SequenceDemarrage::chargerMoteur();
        co_await charger();
    } catch (const std::exception &e) {
        erreur = QString::fromUtf8(e.what());
    }
    if (!erreur.isNull())
        qDebug().noquote() << SequenceDemarrage::kMoteurIndisponible + erreur;
}

}  // namespace

std::function<QCoro::Task<void>()> &SequenceDemarrage::chargerMoteur()
{
    static std::function<QCoro::Task<void>()> charger = []() { return YDoc::initialiser(); };
    return charger;
}

void SequenceDemarrage::installerTheme() { DadidIdiApp::installerTheme(); }

std::vector<EtapeDemarrage> SequenceDemarrage::etapes(WindowRoot *racine)
{
    QPointer<WindowRoot> garde(racine);
    return {
        etape("rapporteur", []() { RapporteurErreurs::instance().installer(); }),
        etape("features", []() { inscrireEtInstallerFeatures(); }),
        etape("theme",
              []() {
                  ThemeController::instance().load();
                  installerTheme();
              }),
        etape("api", []() { ApiClient::init(); }),
        EtapeDemarrage{QStringLiteral("moteur"), []() { return moteurDesEditeurs(); }},
        EtapeDemarrage{QStringLiteral("verrou"), []() { return VerrouApp::init(); }},
        etape("fin-session", []() { ecouterFinDeSessionAppareil(); }),
        etape("applications-societe",
              []() { SurveillanceApplications::ecouterApplicationsSociete(); }),
        EtapeDemarrage{QStringLiteral("appels"), []() { return appelsEntrants(); }},
        etape("liens",
              []() {
                  AppRouter::crochets().executerAction = &ActionsSysteme::executer;
                  CanalMac::ecouter();
                  MediasSysteme::ecouter();
                  ToucheEspaceLecture::brancher();
              }),
        EtapeDemarrage{QStringLiteral("systeme"), []() { return systemeApple(); }},
        etape("application",
              [garde]() {
                  if (garde)
                      new DadidIdiApp(garde);
              }),
        etape("reprise", []() { (void)RepriseAuPremierPlan::instance(); }),
        etape("bureau", []() { BureauMac::instance().init(); }),
        etape("restauration", []() { RestaurationEcran::demarrer(); }),
        etape("envoi-rapports", []() { RapporteurErreurs::instance().planifierEnvoi(); }),
    };
}

QCoro::Task<void> SequenceDemarrage::executer(std::vector<EtapeDemarrage> etapes)
{
    for (std::size_t i = 0; i < etapes.size(); ++i) {
        const std::function<QCoro::Task<void>()> travail = etapes[i].executer;
        std::exception_ptr echec;
        try {
            co_await travail();
        } catch (...) {
            echec = std::current_exception();
        }
        if (echec) {
            RapporteurErreurs::instance().signalerException(echec);
            qWarning().noquote()
                << QStringLiteral("Démarrage interrompu à l’étape « %1 ».").arg(etapes[i].nom);
            co_return;
        }
    }
}

}  // namespace brivo
