// The route table: public and set-up routes, the four tab branches with the detail routes
// under each, the same detail routes at root, then the root-only pages.
#include "app/routeur/app_router.h"
#include "features/contrat/ecrans.h"

#include <QUrl>

namespace brivo {

namespace {

using Redirect = std::function<std::optional<QString>(const RouteContext &)>;

RouteDef route(const char *pattern, NomEcran ecran, Redirect redirect = {})
{
    return RouteDef{QString::fromUtf8(pattern), ecran, std::move(redirect)};
}

// A route whose own redirect always answers: it shows no page.
RouteDef redirection(const char *pattern, Redirect redirect)
{
    return RouteDef{QString::fromUtf8(pattern), QString(), std::move(redirect)};
}

const QString kDiscussions = QStringLiteral("/messagerie?volet=discussions");

// "hote" an http(s) address with a host, "t" a token of letters, digits, "-" and "_".
bool demandeValide(const RouteContext &c)
{
    const QUrl hote(c.queryText(QStringLiteral("hote")), QUrl::StrictMode);
    const QString jeton = c.queryText(QStringLiteral("t"));
    if (!hote.isValid() || hote.host().isEmpty()
        || (hote.scheme() != QLatin1String("http") && hote.scheme() != QLatin1String("https")))
        return false;
    if (jeton.isEmpty())
        return false;
    for (const QChar ch : jeton)
        if (!(ch.isLetterOrNumber() && ch.unicode() < 128) && ch != QLatin1Char('-')
            && ch != QLatin1Char('_'))
            return false;
    return true;
}

}  // namespace

const std::vector<RouteDef> &AppRouter::fiches()
{
    static const std::vector<RouteDef> table = {
        route("m/:id", ecrans::ModuleRoutePage),
        redirection("mes-agents", [](const RouteContext &) { return std::optional(kDiscussions); }),
        route("mes-agents/reglages", ecrans::DeclencheursScreen),
        route("consommation/:onglet", ecrans::ConsommationScreen),
        route("profil", ecrans::ProfileScreen),
        route("reglages", ecrans::ReglagesScreen),
        route("reglages/:cle", ecrans::RubriqueReglagesPage),
        route("paiements", ecrans::StripeConfigScreen),
        route("notifications", ecrans::NotificationsScreen),
        route("taches", ecrans::KanbanMyTasksScreen),
        route("personnage", ecrans::PersonnageScreen),
        route("bureau", ecrans::BureauScreen),
        route("kanban/carte/:id", ecrans::KanbanCardDetailScreen),
        route("commandes/:id", ecrans::OrderDetailScreen),
        route("reseaux/posts/nouveau", ecrans::PostReseauEditeurScreen),
        route("reseaux/posts/:id", ecrans::PostReseauEditeurScreen),
        route("reseaux/boite/:genre/:id", ecrans::FilReseauScreen),
        route("retours/:id", ecrans::FeedbackDetailScreen),
        route("dev", ecrans::DevCockpitScreen),
        route("dev/suivi", ecrans::DevSuiviScreen),
        route("dev/projet/:id/client", ecrans::DevClientScreen),
        route("dev/exploitation/:id", ecrans::ExploitationServiceScreen),
        route("dev/chantier/:id", ecrans::DevChantierScreen),
        route("crm/fiche/:entite/:id", ecrans::CrmFicheScreen),
        route("crm/:onglet", ecrans::CrmScreen),
        route("parc-robots/robot/:id", ecrans::FicheRobotScreen),
        route("parc-robots/proprietaire/:id", ecrans::FicheProprietaireScreen),
        route("parc-robots/:onglet", ecrans::LiveRobotsScreen),
        route("devis/:id", ecrans::DevisDetailScreen),
        route("fabrication/:id", ecrans::OrdreFabricationScreen),
        route("drive/fichier/:id", ecrans::DriveFichierOuvertureScreen),
        route("stock/nfc/:jeton", ecrans::PuceNfcOuvertureScreen),
        route("factures/:id", ecrans::FactureDetailScreen),
        route("facturation/catalogue", ecrans::CatalogueScreen),
        route("facturation/reglages", ecrans::ReglagesFacturationScreen),
        route("avoirs/:id", ecrans::AvoirDetailScreen),
        route("publications/:id", ecrans::PublicationDetailScreen),
        route("courriel/:uid", ecrans::MailOuvertureScreen),
        route("site-web/:id", ecrans::SiteEditeurScreen),
        route("studio/:slug", ecrans::StudioWebScreen),
        route("studio/:slug/atelier", ecrans::StudioAtelierScreen),
        route("atelier3d/profils", ecrans::ProfilsMachineScreen),
        route("atelier3d/:id", ecrans::Atelier3dProjetScreen),
        route("natif", ecrans::EcranAdminNatifPage),
        route("web", ecrans::EcranAdminNatifPage),
    };
    return table;
}

const std::vector<RouteDef> &AppRouter::tableRacine()
{
    static const std::vector<RouteDef> table = [] {
        std::vector<RouteDef> t = {
            route("/", ecrans::SplashPage),
            route("/installation", ecrans::SetupScreen),
            route("/instances", ecrans::ApiPickerScreen),
            route("/bascule", ecrans::BasculePage,
                  [](const RouteContext &c) -> std::optional<QString> {
                      const Crochets &k = crochets();
                      const bool demande =
                          k.estDemandeBascule ? k.estDemandeBascule(c.extra) : c.extra.isValid();
                      const bool enCours = k.basculeEnCours && k.basculeEnCours();
                      if (!demande && !enCours)
                          return QStringLiteral("/");
                      return std::nullopt;
                  }),
            route("/connexion", ecrans::LoginScreen),
            route("/liaison", ecrans::LiaisonScreen,
                  [](const RouteContext &c) -> std::optional<QString> {
                      // A code request travels in the query ("hote", "code").
                      const bool parCode = !c.queryText(QStringLiteral("hote")).isEmpty()
                                           && !c.queryText(QStringLiteral("code")).isEmpty();
                      if (!c.extra.isValid() && !liaisonCourante().isValid() && !parCode)
                          return QStringLiteral("/installation");
                      return std::nullopt;
                  }),
            route("/nouvelle-connexion", ecrans::NouvelleConnexionScreen),
            route("/connexion-adresse", ecrans::AdresseInstanceScreen),
            route("/connexion-navigateur", ecrans::ConnexionNavigateurScreen),
            route("/code-connexion", ecrans::CodeConnexionScreen),
            route("/mot-de-passe-oublie", ecrans::MotDePasseOublieScreen),
            route("/invitation", ecrans::InvitationScreen,
                  [](const RouteContext &c) -> std::optional<QString> {
                      if (!demandeValide(c))
                          return QStringLiteral("/installation");
                      return std::nullopt;
                  }),
            route("/activation", ecrans::ActivationNativeScreen,
                  [](const RouteContext &c) -> std::optional<QString> {
                      if (!demandeValide(c))
                          return QStringLiteral("/installation");
                      return std::nullopt;
                  }),
            route("/bienvenue", ecrans::SuiteGuideeScreen),
            route("/visio-invite/:id", ecrans::VisioGuestJoinScreen),
        };
        // Detail routes at root, shown over the shell.
        for (const RouteDef &f : fiches())
            t.push_back(RouteDef{QLatin1Char('/') + f.pattern, f.ecran, f.redirect});
        const std::vector<RouteDef> racine = {
            route("/visio/:id", ecrans::VisioPreJoinScreen),
            route("/compte-rendu/:id", ecrans::CompteRenduScreen),
            route("/discussion/:id", ecrans::RoomScreen),
            route("/groupe/:id", ecrans::RoomScreen),
            route("/document/:kind/:id", ecrans::DocumentPage),
            route("/assistant", ecrans::SivaneScreen),
            route("/creation-espace", ecrans::CreationEspaceScreen),
            redirection("/agent/:cle",
                        [](const RouteContext &c) -> std::optional<QString> {
                            if (crochets().demanderAgent)
                                crochets().demanderAgent(c);
                            return kDiscussions;
                        }),
            route("/ia-locale", ecrans::IALocaleScreen),
            route("/recherche-locale", ecrans::RechercheLocaleScreen),
        };
        t.insert(t.end(), racine.begin(), racine.end());
        return t;
    }();
    return table;
}

const std::vector<RouteDef> &AppRouter::branches()
{
    static const std::vector<RouteDef> table = {
        route("/accueil", ecrans::HomeTab),
        route("/messagerie", ecrans::MessagingTab),
        route("/recherche", ecrans::RechercheTab),
        route("/applications", ecrans::AppsTab),
    };
    return table;
}

}  // namespace brivo
