#include "app/demarrage/sequence_demarrage.h"

#include "app/deep_links.h"
#include "app/demarrage/fin_session_appareil.h"
#include "app/demarrage/gestes_notifications.h"
#include "app/demarrage/restauration_ecran.h"
#include "app/actions_systeme.h"
#include "app/barre_menus_app.h"
#include "app/bureau/appel_entrant.h"
#include "app/bureau/plateau_mac.h"
#include "app/bureau/touche_espace.h"
#include "app/surveillance_applications.h"
#include "app/systeme_apple.h"
#include "app/modules/module_navigator.h"
#include "app/racine/transition_theme.h"
#include "app/racine/verrou_app.h"
#include "app/modules/modules_natifs.h"
#include "app/routeur/app_router.h"
#include "core/api/api_client.h"
#include "core/bureau/canal_mac_app.h"
#include "core/medias/medias_systeme.h"
#include "core/crdt/y_doc.h"
#include "core/erreurs/rapporteur_erreurs.h"
#include "core/session/app_session.h"
#include "core/session/theme_controller.h"
#include "design/kit/brivo_plateforme.h"
#include "design/kit/navigator.h"
#include "design/kit/window_root.h"
#include "design/theme/brivo_app_theme.h"

#include <QApplication>
#include <QDebug>
#include <QLocale>
#include <QPalette>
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
    return EtapeDemarrage{QString::fromUtf8(nom),
                          [travail]() { return synchrone(travail); }};
}

// The system's brightness, read from the palette the platform gave before ours replaced it.
bool systemeSombre()
{
    static const bool sombre = [] {
        const QColor fond = QGuiApplication::palette().color(QPalette::Window);
        return fond.lightness() < 128;
    }();
    return sombre;
}

// The window whose look fades on a theme change, once the application runs.
QPointer<QWidget> &fenetreTheme()
{
    static QPointer<QWidget> fenetre;
    return fenetre;
}

void appliquerTheme()
{
    const ThemeMode mode = ThemeController::instance().mode();
    const bool sombre = mode == ThemeMode::Dark || (mode == ThemeMode::System && systemeSombre());
    const bool contraste = BrivoPlateforme::instance().contrasteEleve();
    BrivoTheme::instance().setTokens(
        AppTheme::tokens(sombre ? Brightness::Dark : Brightness::Light, contraste, false));
}

QCoro::Task<void> appelsEntrants()
{
    VisioCallkitService::Accepter accepter = [](QStringList hotes, QString reunion, QString titre) {
        GestesNotifications::onVisioCallkitAccept(std::move(hotes), std::move(reunion), std::move(titre));
    };
    co_await VisioCallkitService::instance().init(std::move(accepter));
}

QCoro::Task<void> systemeApple()
{
    SystemeApple::instance().setOuvrirLien([](const QUrl &lien) { AppRouter::ouvrirLien(lien.toString()); });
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

void SequenceDemarrage::installerTheme()
{
    (void)systemeSombre();
    static bool branche = false;
    if (!branche) {
        branche = true;
        QObject::connect(&ThemeController::instance(), &ThemeController::changed, &BrivoTheme::instance(),
                         []() { TransitionTheme::appliquer(fenetreTheme(), appliquerTheme); });
        QObject::connect(&BrivoPlateforme::instance(), &BrivoPlateforme::contrasteEleveChanged,
                         &BrivoTheme::instance(), []() { appliquerTheme(); });
    }
    appliquerTheme();
}

void SequenceDemarrage::lancerApplication(WindowRoot *racine)
{
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    if (QWidget *fenetre = racine->window())
        fenetre->setWindowTitle(QStringLiteral("Brivo DAV"));

    // Wiring between the router, the deep links and the module registry.
    DeepLinks::Environnement env;
    env.cleNative = [](const QString &cle) { return ModulesNatifs::contient(cle); };
    env.modules = modulesDuTableau;
    env.moduleDe = ModuleNavigator::moduleOf;
    DeepLinks::setEnvironnement(env);
    AppRouter::crochets().basculeEnCours = []() { return GestesNotifications::basculeEnCours(); };
    AppRouter::crochets().locationFor = [](const QString &location) -> std::optional<QString> {
        return DeepLinks::locationFor(location, AppSession::instance().user());
    };

    // Every routed page sits under the menu bar's follower and the app-lock gate.
    new BarreMenusApp(racine);
    fenetreTheme() = racine->window();
    QPointer<QWidget> vue = AppRouter::instance().view();
    (void)racine->navigator()->push(Route{QStringLiteral("app"),
                                          [vue](const QVariant &) -> QWidget * { return new VerrouAppGate(vue); },
                                          {},
                                          true});
    AppRouter::go(QStringLiteral("/"));
}

std::vector<EtapeDemarrage> SequenceDemarrage::etapes(WindowRoot *racine)
{
    QPointer<WindowRoot> garde(racine);
    return {
        etape("rapporteur", []() { RapporteurErreurs::instance().installer(); }),
        etape("theme", []() {
            ThemeController::instance().load();
            installerTheme();
        }),
        etape("api", []() { ApiClient::init(); }),
        EtapeDemarrage{QStringLiteral("moteur"), []() { return moteurDesEditeurs(); }},
        EtapeDemarrage{QStringLiteral("verrou"), []() { return VerrouApp::init(); }},
        etape("fin-session", []() { ecouterFinDeSessionAppareil(); }),
        etape("applications-societe", []() { SurveillanceApplications::ecouterApplicationsSociete(); }),
        EtapeDemarrage{QStringLiteral("appels"), []() { return appelsEntrants(); }},
        etape("liens", []() {
            AppRouter::crochets().executerAction = &ActionsSysteme::executer;
            CanalMac::ecouter();
            MediasSysteme::ecouter();
            ToucheEspaceLecture::brancher();
        }),
        EtapeDemarrage{QStringLiteral("systeme"), []() { return systemeApple(); }},
        etape("application", [garde]() {
            if (garde)
                lancerApplication(garde);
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
            qWarning().noquote() << QStringLiteral("Démarrage interrompu à l’étape « %1 ».").arg(etapes[i].nom);
            co_return;
        }
    }
}

}  // namespace brivo
