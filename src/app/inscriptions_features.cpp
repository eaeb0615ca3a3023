#include "app/inscriptions_features.h"

#include <QDebug>
#include <QHash>

#include "app/bureau/appel_entrant.h"
#include "app/bureau/plateau_mac.h"
#include "app/deep_links.h"
#include "app/demarrage/gestes_notifications.h"
#include "app/demarrage/premier_lancement.h"
#include "app/description_menus.h"
#include "app/ecrans_natifs.h"
#include "app/modules/module_navigator.h"
#include "app/modules/modules_natifs.h"
#include "app/pages/pages_routes.h"
#include "app/racine/verrou_app.h"
#include "app/routeur/app_nav.h"
#include "app/routeur/app_router.h"
#include "app/routeur/ecrans_routes.h"
#include "app/systeme_apple.h"
#include "core/erreurs/launch.h"
#include "core/notifications/notification_service.h"
#include "core/notifications/staff_notification_socket.h"
#include "core/session/app_session.h"
#include "features/auth/inscription_auth.h"
#include "features/chat/conversation/agents_messagerie.h"
#include "features/chat/conversation/inscription_conversation.h"
#include "features/chat/core/chat_unread_service.h"
#include "features/chat/inscription_chat.h"
#include "features/editors/inscription_editors.h"
#include "features/home/home_shell.h"
#include "features/home/inscription_home.h"
#include "features/notifications/inscription_notifications.h"
#include "features/onboarding/inscription_onboarding.h"
#include "features/setup/inscription_arrivee.h"
#include "features/setup/inscription_setup.h"
#include "features/vault/inscription_vault.h"

namespace brivo {

namespace {

struct Contributions {
    QHash<QString, RegistreApp::RegleRecherche> recherche;
};

Contributions &contributions()
{
    static Contributions c;
    return c;
}

// The app shell registers like a feature: its route pages, and its own wiring between the
// router, the links and the module registry.
void inscrireApp(RegistreApp &registre)
{
    inscrirePagesRoutes(registre);
    CrochetsApp &k = registre.crochets();
    k.liens.cleNative = [](const QString &cle) { return ModulesNatifs::contient(cle); };
    k.liens.modules = modulesDuTableau;
    k.liens.moduleDe = ModuleNavigator::moduleOf;
    k.routeur.basculeEnCours = []() { return GestesNotifications::basculeEnCours(); };
    k.routeur.locationFor = [](const QString &location) -> std::optional<QString> {
        return DeepLinks::locationFor(location, AppSession::instance().user());
    };
    k.shell.push = [](QString location) { return AppNav::push(std::move(location)); };
    k.shell.goTab = AppNav::goTab;
    k.shell.pop = [](QVariant valeur) { return AppRouter::pop(std::move(valeur)); };
    // The session's end clears the home snapshot and the search entries of its host.
    ServicesSession::instance().oublierSession = []() {
        return SystemeApple::instance().oublierSession();
    };
    // The home shell registers the device and reads the counters once it shows a signed-in user
    // (a sign-in starts the session's services before it publishes the user), and reads the
    // unread counter on its timer.
    registre.service(QStringLiteral("Services de session de la coque"), []() {
        home::ServicesCoque &s = home::ServicesCoque::instance();
        s.definir(QStringLiteral("notifications"),
                  []() { launch(nullptr, reprendreNotificationsUtilisateur()); });
        s.definir(QStringLiteral("non-lus"), []() {
            NotificationService &n = NotificationService::instance();
            launch(&n, n.refreshUnreadCount());
        });
        // The chat engine and the agents' messaging run with the shell; its badge follows them.
        chat::ChatUnreadService &chat = chat::ChatUnreadService::instance();
        chat.setAgents(
            {[]() { return int(conversation::AgentsMessagerie::instance().nonLusTotal()); },
             []() {
                 conversation::AgentsMessagerie &a = conversation::AgentsMessagerie::instance();
                 launch(&a, a.demarrer());
             },
             []() { conversation::AgentsMessagerie::instance().arreter(); },
             []() { return conversation::AgentsMessagerie::instance().relire(); }});
        QObject::connect(&conversation::AgentsMessagerie::instance(),
                         &conversation::AgentsMessagerie::agentsChanged, &chat,
                         []() { chat::ChatUnreadService::instance().agentsChanged(); });
        s.definir(QStringLiteral("chat-non-lus"),
                  []() { chat::ChatUnreadService::instance().start(); });
        s.definir(QStringLiteral("arret-chat-non-lus"),
                  []() { chat::ChatUnreadService::instance().stop(); });
        s.definir(QStringLiteral("chat-non-lus-rafraichir"), []() {
            chat::ChatUnreadService &c = chat::ChatUnreadService::instance();
            launch(&c, c.refresh());
        });
        s.nonLusMessagerie = [](QObject *context, std::function<void(int)> suivre) {
            chat::ChatUnreadService &c = chat::ChatUnreadService::instance();
            suivre(c.total());
            QObject::connect(&c, &chat::ChatUnreadService::totalChanged, context,
                             [suivre](int n) { suivre(n); });
        };
    });
    k.shell.openAdminUrl = [](QString url, std::optional<QString> libelle) {
        return AppNav::openAdminUrl(std::move(url), std::move(libelle));
    };
    k.shell.openModule = AppNav::openModule;
    k.shell.rootContext = AppNav::rootContext;
    // A notification tapped or a meeting rung goes through the shell's gestures.
    NotificationService::instance().surTouche = [](const NotificationService::Touche &t) {
        GestesNotifications::onNotificationTap({t.category, t.instanceHotes, t.meetingId,
                                                t.notificationType, t.repondre, t.targetUrl});
    };
    NotificationService::instance().sonnerReunion = [](QString id, QString titre) {
        return VisioCallkitService::instance().showIncomingVisioCall(std::move(id),
                                                                     std::move(titre));
    };
    k.shell.entrerDansLApp = AppRouter::entrerDansLApp;
    k.premierLancement.choisirStyle = [](QWidget *c) { return PremierLancement::choisirStyle(c); };
    k.premierLancement.styleDejaChoisi = PremierLancement::styleDejaChoisi;
    k.shell.premierLancement = [](QWidget *context, const UserModel &user) {
        launch(context, PremierLancement::deroulerPremierLancement(context, user));
    };
}

}  // namespace

void inscrireFeatures(RegistreApp &registre)
{
    registre.commencer(QStringLiteral("app"));
    inscrireApp(registre);
    registre.commencer(QStringLiteral("editors"));
    editors::inscrire(registre);
    registre.commencer(QStringLiteral("notifications"));
    notifications::inscrire(registre);
    registre.commencer(QStringLiteral("home"));
    home::inscrire(registre);
    registre.commencer(QStringLiteral("vault"));
    vault::inscrire(registre);
    registre.commencer(QStringLiteral("auth"));
    auth::inscrire(registre);
    registre.commencer(QStringLiteral("setup"));
    setup::inscrire(registre);
    registre.commencer(QStringLiteral("arrivee"));
    setup::inscrireArrivee(registre);
    registre.commencer(QStringLiteral("onboarding"));
    onboarding::inscrire(registre);
    registre.commencer(QStringLiteral("chat"));
    chat::inscrire(registre);
    conversation::inscrire(registre);
}

void installerRegistre(const RegistreApp &registre)
{
    for (const QString &conflit : registre.conflits())
        qWarning().noquote() << conflit;
    for (auto it = registre.ecransRoute().constBegin(); it != registre.ecransRoute().constEnd();
         ++it)
        EcransRoutes::enregistrer(it.key(), it.value());
    for (auto it = registre.ecransAdmin().constBegin(); it != registre.ecransAdmin().constEnd();
         ++it)
        EcransNatifs::inscrireFabrique(it.key(), it.value());
    if (registre.blocAdminSaas()) {
        EcransNatifs::setFournisseurSaas(registre.blocAdminSaas());
        EcransNatifs::oublierTable();
    }
    for (const RegistreApp::EntreeModule &m : registre.modules())
        if (!ModulesNatifs::ajouter(m.cle, EcranModule{m.ecran, m.arguments}))
            qWarning().noquote()
                << QStringLiteral("Module « %1 » déjà dans la table de l’app.").arg(m.cle);

    Contributions &c = contributions();
    for (auto it = registre.commandesMenu().constBegin(); it != registre.commandesMenu().constEnd();
         ++it)
        CommandesEcrans::inscrire(it.key(), it.value());
    c.recherche.insert(registre.reglesRecherche());
    if (!registre.creations().empty()) {
        BureauMac::instance().setCreations(
            [creations = registre.creations()](const UserModel &user) {
                std::vector<CreationRapide> toutes;
                for (const RegistreApp::Creations &creer : creations)
                    for (CreationRapide &e : creer(user))
                        toutes.push_back(std::move(e));
                return toutes;
            });
    }
    if (const CrochetsVerrou &verrou = registre.crochets().verrou;
        verrou.verrouille && verrou.ecran) {
        VerrouApp::installer({verrou.verrouille, verrou.ecran});
        if (verrou.suivre)
            verrou.suivre([]() { VerrouApp::signaler(); });
    }
    if (const CrochetsPoste &poste = registre.crochets().poste; poste.poste) {
        BureauMac::instance().setPoste(poste.poste());
        if (poste.suivre)
            poste.suivre([]() { BureauMac::instance().posteChange(); });
    }
    for (const RegistreApp::Service &s : registre.services())
        if (s.demarrer)
            s.demarrer();
}

void inscrireEtInstallerFeatures()
{
    RegistreApp registre;
    inscrireFeatures(registre);
    installerRegistre(registre);
}

std::optional<RegistreApp::RegleRecherche> regleRechercheFeature(const QString &ressource)
{
    const auto it = contributions().recherche.constFind(ressource);
    return it == contributions().recherche.constEnd() ? std::nullopt : std::optional(*it);
}

void desinstallerRegistre(const RegistreApp &registre)
{
    for (auto it = registre.ecransRoute().constBegin(); it != registre.ecransRoute().constEnd();
         ++it)
        EcransRoutes::retirer(it.key());
    for (auto it = registre.ecransAdmin().constBegin(); it != registre.ecransAdmin().constEnd();
         ++it)
        EcransNatifs::retirerFabrique(it.key());
    if (registre.blocAdminSaas()) {
        EcransNatifs::setFournisseurSaas({});
        EcransNatifs::oublierTable();
    }
    for (const RegistreApp::EntreeModule &m : registre.modules())
        ModulesNatifs::retirer(m.cle);
    for (auto it = registre.commandesMenu().constBegin(); it != registre.commandesMenu().constEnd();
         ++it)
        CommandesEcrans::inscrire(it.key(), {});
    Contributions &c = contributions();
    for (auto it = registre.reglesRecherche().constBegin();
         it != registre.reglesRecherche().constEnd(); ++it)
        c.recherche.remove(it.key());
    if (!registre.creations().empty())
        BureauMac::instance().setCreations(nullptr);
    if (registre.crochets().verrou.verrouille)
        VerrouApp::installer({});
    if (registre.crochets().poste.poste)
        BureauMac::instance().setPoste(nullptr);
}

}  // namespace brivo
