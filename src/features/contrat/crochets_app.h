#pragma once

// The app's hook slots: what the app shell calls in the features (and the features in each
// other) without including them. A feature fills the slots it owns from its registration
// function (`registre.crochets().navigation.ouvrirRecherche = ...`); an unset slot is skipped
// or has a neutral default chosen by the app. One slot, one owner: a feature never replaces a
// slot another feature filled.

#include <qcoro/qcorotask.h>

#include <QByteArray>
#include <QList>
#include <QRectF>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QVariantList>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "core/notifications/autorisation_push.h"
#include "core/session/user_model.h"
#include "core/storage/app_preferences.h"
#include "features/contrat/route_location.h"

class QWidget;

namespace brivo {

class PosteIA;

// What the assistant is opened with.
struct OptionsIA {
    bool depuisOrbe = false;
    QVariantList pieces;
    QString question;
    std::optional<QString> session;
    bool voix = false;
};

// An item of the agent centre that awaits validation and carries a plan.
struct PlanEnAttente {
    QString agent;  // empty when it has none
    QString genre;  // "sivane" for the assistant's own items
    std::optional<std::int64_t> conversation;
    std::optional<std::int64_t> tache;
};

// One conversation of the chat store, as the "message" gesture looks for it.
struct ConversationResume {
    QString nom;
    std::int64_t id = 0;
    bool groupe = false;
    bool archivee = false;
};

// The router's slots.
struct CrochetsRouteur {
    // Maps a web-admin location to an app location for the signed-in user.
    std::function<std::optional<QString>(const QString &)> locationFor;
    // Runs a system action location ("/action/...").
    std::function<void(const QString &)> executerAction;
    // Whether an extra value is a server-switch request, and whether a switch runs.
    std::function<bool(const QVariant &)> estDemandeBascule;
    std::function<bool()> basculeEnCours;
    // Hands an agent target ("/agent/:cle" and its query) to the agents' messaging.
    std::function<void(const RouteContext &)> demanderAgent;
    // Brings the app to the front.
    std::function<void()> montrer;
    // Checks for incoming shares.
    std::function<void()> verifierPartages;
    // Hangs up the assistant's voice session when one is under way.
    std::function<void()> raccrocherAssistant;
    // Reads a device-link page address: none when it is no device link; a request and its
    // fingerprint, or an invalid request when the link is incomplete.
    struct LienLiaison {
        QVariant demande;  // invalid: incomplete
        QString empreinte;
    };
    std::function<std::optional<LienLiaison>(const QUrl &)> lireLienLiaison;
    // Takes a link to the web admin of another saved space; false when it is not one.
    std::function<bool(const QUrl &)> lienAutreEspace;
    // Shows a warning toast.
    std::function<void(const QString &)> avertir;
};

// The navigation helpers' slots.
struct CrochetsNavigation {
    std::function<void(const QUrl &)> ouvrirNavigateur;  // the system browser by default
    std::function<void()> rafraichirNonLus;
    std::function<void()> fermerAssistant;
    // The global search screen.
    std::function<void(QWidget *, const UserModel &, bool dictee)> ouvrirRecherche;
    // Whether the user is at the company level, where the assistant lives.
    std::function<bool()> entrepriseDedans;
    // The assistant screen; `depuis` is the rectangle it grows from.
    std::function<void(QWidget *, const OptionsIA &, std::optional<QRectF> depuis)> ouvrirAssistant;
    // Offers to go to the company level; true when the user went.
    std::function<QCoro::Task<bool>(QWidget *)> inviterEntreprise;
    // The agent centre's items awaiting validation with a plan, in order.
    std::function<QList<PlanEnAttente>()> plansEnAttente;
};

// The screens and services the desktop's quick actions open; an unset one falls back to the
// module's page through the router.
struct CiblesActions {
    using Ouvrir = std::function<QCoro::Task<void>(QWidget *, QString texte)>;
    Ouvrir assistantDevis, factureDirecte, nouvelleTache, evenementIA, nouvelEvenement, contactIA;
    // The global search with a query.
    Ouvrir recherche;
    // The quick task sheet: true when it made a card.
    std::function<QCoro::Task<bool>(QWidget *)> tacheRapide;
    // The chat store's summaries, in its order, and a draft saved for one of them.
    std::function<std::vector<ConversationResume>()> conversations;
    std::function<QCoro::Task<void>(ConversationResume, QString)> brouillon;
    // Asks the conversation list to open its new-conversation chooser.
    std::function<void()> nouvelleConversation;
    // Sends a scanned PDF to the user's drive; the number of files sent.
    std::function<QCoro::Task<int>(QByteArray, QString nom)> envoyerVersDrive;
};

// What the link mapping reads from the rest of the app; the app fills the unset ones.
struct SourcesLiens {
    // The user's dashboard modules, sections and modules in order.
    std::function<std::vector<DashboardModule>(const UserModel &)> modules;
    // Whether a module key has a native screen in the module registry.
    std::function<bool(const QString &id)> cleNative;
    // The user's module of that key (built-in modules included), or none.
    std::function<std::optional<DashboardModule>(const UserModel &, const QString &cle)> moduleDe;
    // The principal client's base address ("" when there is none).
    std::function<QString()> adresseServeur;
};

// What the start decision reads; the app fills the unset ones with neutral defaults.
struct SourcesDemarrage {
    // The one-time move to device sessions: true when it signed a server out.
    std::function<QCoro::Task<bool>()> migrer;
    // Awaits the server switch in flight; true when there was one.
    std::function<QCoro::Task<bool>()> attendreBascule;
    std::function<bool()> basculeParLien;
    std::function<bool()> reunionEnAttente;
    // Opens the signed-in user's session (keys, live services).
    std::function<QCoro::Task<void>(UserModel)> ouvrirSession;
    // Remembers the project picked in the chooser for a server.
    std::function<void(const QString &serverId, std::optional<std::int64_t> workspace)>
        memoriserProjet;
    // Forgets the home snapshot and the search entries ("Tout effacer").
    std::function<QCoro::Task<void>()> oublierTout;
    // Asks the "Tout effacer" confirmation anchored on the button.
    std::function<QCoro::Task<bool>(QWidget *ancre)> confirmer;
};

// What the end of a device session stops in other subsystems.
struct CrochetsFinSession {
    std::function<QCoro::Task<void>(QString serverId, std::int64_t userId)> oublierMotDePasseCoffre;
    std::function<QCoro::Task<void>()> arreterNotifications;
};

// What a notification tap or an accepted call needs from other subsystems.
struct CrochetsGestes {
    // Stops the notification socket, the realtime hub and the local AI workstation.
    std::function<QCoro::Task<void>()> deconnecterSocket;
    // Shows a warning toast.
    std::function<void(const QString &)> avertir;
};

// What a space switch asks the calls and meetings before leaving; unset: nothing under way.
struct CrochetsBascule {
    // The display name of the call under way, or none; and hanging it up.
    std::function<std::optional<QString>()> appelEnCours;
    std::function<QCoro::Task<void>()> raccrocher;
    // Whether a meeting is open; and leaving it.
    std::function<bool()> reunionOuverte;
    std::function<QCoro::Task<void>()> quitterReunion;
};

// The offers of other subsystems walked through on first launch, and the system's facilities.
struct CrochetsPremierLancement {
    std::function<QCoro::Task<void>(QWidget *, UserModel)> proposerChiffrement;
    std::function<QCoro::Task<void>(QWidget *)> proposerAccueilEquipe;
    // True when the handover welcome was shown.
    std::function<QCoro::Task<bool>(QWidget *)> proposerAccueilEnvol;
    std::function<QCoro::Task<void>(QWidget *)> proposerCreation;
    // The appearance screen, completing when it is closed.
    std::function<QCoro::Task<void>(QWidget *)> ouvrirApparence;
    // The appearance screen, then the choice recorded and reported to the service.
    std::function<QCoro::Task<void>(QWidget *)> choisirStyle;
    // True when the appearance was already chosen on this computer.
    std::function<QCoro::Task<bool>()> styleDejaChoisi;
    std::function<QCoro::Task<AutorisationPush>()> autorisation;
    // The app's page of the system settings.
    std::function<void()> ouvrirReglagesSysteme;
};

// What the toast offers when a company application closes under the user: a superuser adds
// the application (true when added), others ask the administrator for it. Unset: no button.
struct CrochetsDecouverte {
    std::function<QCoro::Task<bool>(QWidget *, QString cle)> ajouter;
    std::function<QCoro::Task<void>(QWidget *, QString cle)> demander;
};

// The app lock, which the vault brings: whether the app is locked now and a fresh screen that
// covers it meanwhile. The app gives `suivre`, once, what to call whenever the lock's state
// changes. Without a lock the app is never locked.
struct CrochetsVerrou {
    std::function<bool()> verrouille;
    std::function<QWidget *()> ecran;
    std::function<void(std::function<void()> changement)> suivre;
};

// The Mac's AI workstation, which its feature brings: the tray shows and drives it. The app
// gives `suivre`, once, what to call whenever its values or its activity change.
struct CrochetsPoste {
    std::function<PosteIA *()> poste;
    std::function<void(std::function<void()> changement)> suivre;
};

// The sign-in's hand-over to the device activation: the password sign-in met an account whose
// activation is to be finished on that server; the activation screen completes the sign-in.
struct DemandeActivationConnexion {
    QString url;  // the server's address
    QString email;
    QString motDePasse;
};
struct CrochetsConnexion {
    std::function<QCoro::Task<void>(QWidget *, DemandeActivationConnexion)> activationATerminer;
};

// What the app shell offers the features, filled by the app at start-up; features call it
// through NavigationApp.
struct NavigationShell {
    std::function<QCoro::Task<QVariant>(QString location)> push;
    std::function<void(const QString &location)> goTab;
    std::function<bool(QVariant valeur)> pop;
    std::function<QCoro::Task<void>(QString url, std::optional<QString> libelle)> openAdminUrl;
    std::function<void(QWidget *context, const QString &cle)> openModule;
    std::function<QWidget *()> rootContext;
    // After a sign-in: the home tab, then a pending link replayed.
    std::function<void()> entrerDansLApp;
    // The first-launch offers (encryption, welcome, notifications), run by the home shell.
    std::function<void(QWidget *context, const UserModel &user)> premierLancement;
};

// Every hook slot of the app, in one place.
struct CrochetsApp final {
    CrochetsRouteur routeur;
    CrochetsNavigation navigation;
    CiblesActions actions;
    SourcesLiens liens;
    SourcesDemarrage demarrage;
    CrochetsFinSession finSession;
    CrochetsGestes gestes;
    CrochetsBascule bascule;
    CrochetsPremierLancement premierLancement;
    CrochetsDecouverte decouverte;
    CrochetsVerrou verrou;
    CrochetsPoste poste;
    CrochetsConnexion connexion;
    NavigationShell shell;

    // The process-wide slots that the app reads.
    static CrochetsApp &instance();
};

}  // namespace brivo
