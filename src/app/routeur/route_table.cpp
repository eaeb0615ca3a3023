// The route table: public and set-up routes, the four tab branches with the detail routes
// under each, the same detail routes at root, then the root-only pages.
#include "app/routeur/app_router.h"

#include <QUrl>

namespace brivo {

namespace {

using Redirect = std::function<std::optional<QString>(const RouteContext &)>;

RouteDef route(const char *pattern, const char *ecran, Redirect redirect = {})
{
    return RouteDef{QString::fromUtf8(pattern), QString::fromUtf8(ecran), std::move(redirect)};
}

const QString kDiscussions = QStringLiteral("/messagerie?volet=discussions");

// "hote" an http(s) address with a host, "t" a token of letters, digits, "-" and "_".
bool demandeValide(const RouteContext &c)
{
    const QUrl hote(c.queryText(QStringLiteral("hote")), QUrl::StrictMode);
    const QString jeton = c.queryText(QStringLiteral("t"));
    if (!hote.isValid() || hote.host().isEmpty() ||
        (hote.scheme() != QLatin1String("http") && hote.scheme() != QLatin1String("https")))
        return false;
    if (jeton.isEmpty())
        return false;
    for (const QChar ch : jeton)
        if (!(ch.isLetterOrNumber() && ch.unicode() < 128) && ch != QLatin1Char('-') &&
            ch != QLatin1Char('_'))
            return false;
    return true;
}

}  // namespace

const std::vector<RouteDef> &AppRouter::fiches()
{
    static const std::vector<RouteDef> table = {
        route("m/:id", "ModuleRoutePage"),
        route("mes-agents", "", [](const RouteContext &) { return std::optional(kDiscussions); }),
        route("mes-agents/reglages", "DeclencheursScreen"),
        route("consommation/:onglet", "ConsommationScreen"),
        route("profil", "ProfileScreen"),
        route("reglages", "ReglagesScreen"),
        route("reglages/:cle", "RubriqueReglagesPage"),
        route("notifications", "NotificationsScreen"),
        route("taches", "KanbanMyTasksScreen"),
        route("personnage", "PersonnageScreen"),
        route("bureau", "BureauScreen"),
        route("kanban/carte/:id", "KanbanCardDetailScreen"),
        route("commandes/:id", "OrderDetailScreen"),
        route("reseaux/posts/nouveau", "PostReseauEditeurScreen"),
        route("reseaux/posts/:id", "PostReseauEditeurScreen"),
        route("reseaux/boite/:genre/:id", "FilReseauScreen"),
        route("retours/:id", "FeedbackDetailScreen"),
        route("dev", "DevCockpitScreen"),
        route("dev/suivi", "DevSuiviScreen"),
        route("dev/projet/:id/client", "DevClientScreen"),
        route("dev/exploitation/:id", "ExploitationServiceScreen"),
        route("dev/chantier/:id", "DevChantierScreen"),
        route("crm/fiche/:entite/:id", "CrmFicheScreen"),
        route("crm/:onglet", "CrmScreen"),
        route("parc-robots/robot/:id", "FicheRobotScreen"),
        route("parc-robots/proprietaire/:id", "FicheProprietaireScreen"),
        route("parc-robots/:onglet", "LiveRobotsScreen"),
        route("devis/:id", "DevisDetailScreen"),
        route("fabrication/:id", "OrdreFabricationScreen"),
        route("drive/fichier/:id", "DriveFichierOuvertureScreen"),
        route("stock/nfc/:jeton", "PuceNfcOuvertureScreen"),
        route("factures/:id", "FactureDetailScreen"),
        route("facturation/catalogue", "CatalogueScreen"),
        route("facturation/reglages", "ReglagesFacturationScreen"),
        route("avoirs/:id", "AvoirDetailScreen"),
        route("publications/:id", "PublicationDetailScreen"),
        route("courriel/:uid", "MailOuvertureScreen"),
        route("site-web/:id", "SiteEditeurScreen"),
        route("studio/:slug", "StudioWebScreen"),
        route("studio/:slug/atelier", "StudioAtelierScreen"),
        route("atelier3d/profils", "ProfilsMachineScreen"),
        route("atelier3d/:id", "Atelier3dProjetScreen"),
        route("natif", "EcranAdminNatifPage"),
        route("web", "EcranAdminNatifPage"),
    };
    return table;
}

const std::vector<RouteDef> &AppRouter::tableRacine()
{
    static const std::vector<RouteDef> table = [] {
        std::vector<RouteDef> t = {
            route("/", "SplashPage"),
            route("/installation", "SetupScreen"),
            route("/instances", "ApiPickerScreen"),
            route("/bascule", "BasculePage",
                  [](const RouteContext &c) -> std::optional<QString> {
                      const Crochets &k = crochets();
                      const bool demande = k.estDemandeBascule ? k.estDemandeBascule(c.extra)
                                                               : c.extra.isValid();
                      const bool enCours = k.basculeEnCours && k.basculeEnCours();
                      if (!demande && !enCours)
                          return QStringLiteral("/");
                      return std::nullopt;
                  }),
            route("/connexion", "LoginScreen"),
            route("/liaison", "LiaisonScreen",
                  [](const RouteContext &c) -> std::optional<QString> {
                      if (!c.extra.isValid() && !liaisonCourante.isValid())
                          return QStringLiteral("/installation");
                      return std::nullopt;
                  }),
            route("/nouvelle-connexion", "NouvelleConnexionScreen"),
            route("/invitation", "InvitationScreen",
                  [](const RouteContext &c) -> std::optional<QString> {
                      if (!demandeValide(c))
                          return QStringLiteral("/installation");
                      return std::nullopt;
                  }),
            route("/activation", "ActivationNativeScreen",
                  [](const RouteContext &c) -> std::optional<QString> {
                      if (!demandeValide(c))
                          return QStringLiteral("/installation");
                      return std::nullopt;
                  }),
            route("/bienvenue", "SuiteGuideeScreen"),
            route("/visio-invite/:id", "VisioGuestJoinScreen"),
        };
        // Detail routes at root, shown over the shell.
        for (const RouteDef &f : fiches())
            t.push_back(RouteDef{QLatin1Char('/') + f.pattern, f.ecran, f.redirect});
        const std::vector<RouteDef> racine = {
            route("/visio/:id", "VisioPreJoinScreen"),
            route("/compte-rendu/:id", "CompteRenduScreen"),
            route("/discussion/:id", "RoomScreen"),
            route("/groupe/:id", "RoomScreen"),
            route("/document/:kind/:id", "DocumentPage"),
            route("/assistant", "SivaneScreen"),
            route("/creation-espace", "CreationEspaceScreen"),
            route("/agent/:cle", "",
                  [](const RouteContext &c) -> std::optional<QString> {
                      if (crochets().demanderAgent)
                          crochets().demanderAgent(c);
                      return kDiscussions;
                  }),
            route("/ia-locale", "IALocaleScreen"),
            route("/recherche-locale", "RechercheLocaleScreen"),
        };
        t.insert(t.end(), racine.begin(), racine.end());
        return t;
    }();
    return table;
}

const std::vector<RouteDef> &AppRouter::branches()
{
    static const std::vector<RouteDef> table = {
        route("/accueil", "HomeTab"),
        route("/messagerie", "MessagingTab"),
        route("/recherche", "RechercheTab"),
        route("/applications", "AppsTab"),
    };
    return table;
}

}  // namespace brivo
