// The rows of the native admin table, in table order.

#include "app/droits_utilisateur.h"
#include "app/ecrans_natifs.h"
#include "features/contrat/ecrans.h"

namespace brivo {

namespace {

using C = CheminAdmin;
using U = UserModel;

Json jn(std::optional<std::int64_t> v) { return v ? Json(*v) : Json(nullptr); }
Json jt(const std::optional<QString> &v) { return v ? js(*v) : Json(nullptr); }

EcranCible cible(NomEcran ecran, Json arguments = Json::object(), bool avecUtilisateur = false)
{
    return EcranCible{ecran, std::move(arguments), avecUtilisateur};
}

EcranNatif e(const char *motif, EcranNatif::Construire construire,
             EcranNatif::Condition condition = {})
{
    return EcranNatif{QString::fromLatin1(motif), std::move(condition), std::move(construire)};
}

// An entry whose screen takes no argument.
EcranNatif e(const char *motif, NomEcran ecran)
{
    const QString nom = ecran;
    return e(motif, [nom](const C &, const U &) { return EcranCible{nom, Json::object(), false}; });
}

// An entry whose screen takes only the integer of segment i under key.
EcranNatif eId(const char *motif, NomEcran ecran, int i, const char *cle)
{
    const QString nom = ecran;
    const std::string k = cle;
    return e(motif, [nom, i, k](const C &c, const U &) {
        Json a = Json::object();
        a[k] = jn(c.n(i));
        return EcranCible{nom, std::move(a), false};
    });
}

// An entry whose screen takes only the signed-in user.
EcranNatif eUser(const char *motif, NomEcran ecran)
{
    const QString nom = ecran;
    return e(motif, [nom](const C &, const U &) { return EcranCible{nom, Json::object(), true}; });
}

// An entry whose screen receives the module opener.
EcranNatif eOuvreur(const char *motif, NomEcran ecran)
{
    const QString nom = ecran;
    return e(motif, [nom](const C &, const U &) {
        return EcranCible{nom, Json{{"ouvrirModule", true}}, false};
    });
}

// An entry whose screen takes the fragment as its section.
EcranNatif eSection(const char *motif, NomEcran ecran)
{
    const QString nom = ecran;
    return e(motif, [nom](const C &c, const U &) {
        return EcranCible{nom, Json{{"section", jt(c.fragmentOuRien())}}, false};
    });
}

bool superuser(const C &, const U &u) { return u.isSuperuser; }

EcranCible ficheSociete(std::optional<std::int64_t> id, const C &c)
{
    return cible(ecrans::FicheSocieteScreen,
                 {{"societe", jn(id)}, {"onglet", js(c.q("onglet").value_or("identite"))}});
}

EcranCible commandes(const C &, const U &)
{
    return cible(ecrans::OrdersScreen,
                 {{"premierReglage", true}, {"chargeur", "_chargerCommandes"}});
}

EcranCible chantierDev(const C &c, int i)
{
    return cible(
        ecrans::DevChantierScreen,
        {{"chantier", jn(c.n(i))}, {"onglet", jt(c.q("onglet"))}, {"ci", jn(c.qEntier("ci"))}});
}

Json formulaireChantier(const C &c)
{
    return Json{{"nouveau", c.q("nouveau") == QStringLiteral("1")},
                {"texte", js(c.q("texte").value_or(QString()))}};
}

QString depot(const C &c) { return c.segments[1] + u'/' + c.segments[2]; }

EcranCible developpeur(const C &c, const U &)
{
    const QString tab = c.q("tab").value_or(QString());
    if (tab == QLatin1String("keys"))
        return cible(ecrans::ApiKeysScreen, {{"reveler", jn(c.qEntier("reveler"))}});
    if (tab == QLatin1String("usage"))
        return cible(ecrans::ApiAnalyseScreen, {{"premierReglage", false},
                                                {"cle", nullptr},
                                                {"utilisateur", nullptr},
                                                {"nom", nullptr}});
    static const std::vector<std::pair<const char *, NomEcran>> simples = {
        {"applications", ecrans::AppKeysScreen},
        {"gestion", ecrans::ApiGestionScreen},
        {"mcp", ecrans::McpScreen},
        {"testmode", ecrans::TestModeScreen},
        {"guide", ecrans::GuideApiScreen},
        {"explorer", ecrans::ExplorateurApiScreen},
        {"webhooks", ecrans::WebhooksScreen},
        {"journal", ecrans::ApiJournalScreen}};
    for (const auto &[valeur, ecran] : simples)
        if (tab == QLatin1String(valeur))
            return cible(ecran);
    return cible(ecrans::DeveloperScreen);
}

}  // namespace

std::vector<EcranNatif> EcransNatifs::entreesPropres()
{
    std::vector<EcranNatif> t;
    t.reserve(151);
    // 1-25
    t.push_back(e("admins", ecrans::MembersScreen));
    t.push_back(e("admins/invitations", [](const C &, const U &) {
        return cible(ecrans::InvitationsScreen, {{"email", nullptr}, {"espaces", Json::array()}});
    }));
    t.push_back(e("admins/invite", [](const C &c, const U &) {
        Json espaces = Json::array();
        if (const auto id = c.qEntier("workspace_ids"))
            espaces.push_back(*id);
        return cible(ecrans::InvitationsScreen,
                     {{"email", jt(c.q("email"))}, {"espaces", espaces}});
    }));
    t.push_back(eId("admins/#", ecrans::MemberDetailScreen, 1, "membre"));
    t.push_back(eId("admins/#/**", ecrans::MemberDetailScreen, 1, "membre"));
    t.push_back(e("roles", ecrans::RolesScreen));
    t.push_back(e("roles/create", ecrans::RolesScreen));
    t.push_back(eId("roles/#", ecrans::RoleEditorScreen, 1, "role"));
    t.push_back(e("roles/**", ecrans::RolesScreen));
    t.push_back(e("workspaces", ecrans::WorkspacesScreen));
    t.push_back(eId("workspaces/#", ecrans::WorkspaceDetailScreen, 1, "espace"));
    t.push_back(e("configuration/societes", ecrans::WorkspacesScreen));
    t.push_back(e("configuration/societes/mere/**",
                  [](const C &c, const U &) { return ficheSociete(std::nullopt, c); }));
    t.push_back(eId("configuration/societes/#/envol", ecrans::EnvolAgenceScreen, 2, "id"));
    t.push_back(e("envol", ecrans::EnvolClientScreen));
    t.push_back(e("envol/accueil", [](const C &, const U &) {
        return cible(ecrans::EnvolAccueilScreen, {{"boutonFermer", false}});
    }));
    t.push_back(e("configuration/societes/#/repartition", [](const C &c, const U &) {
        return cible(ecrans::RepartitionScreen,
                     {{"societe", jn(c.n(2))}, {"nomProjet", "ce projet"}});
    }));
    t.push_back(e("configuration/societes/#/**",
                  [](const C &c, const U &) { return ficheSociete(c.n(2), c); }));
    t.push_back(e("dev/runners", ecrans::RunnerScreen));
    t.push_back(eId("dev/chantiers/#/poste-build", ecrans::RunnerChantierScreen, 2, "chantier"));
    t.push_back(eId("dev/projets/#/publication", ecrans::PublicationScreen, 2, "projet"));
    t.push_back(eId("dev/projets/#/appareils", ecrans::AppareilsScreen, 2, "projet"));
    t.push_back(e("dev/hebergement/projets/#", [](const C &c, const U &) {
        return cible(ecrans::ProjetHebergeScreen,
                     {{"projet", jn(c.n(3))}, {"service", jn(c.qEntier("service"))}});
    }));
    t.push_back(e("dev/hebergement", [](const C &c, const U &) {
        if (const auto projet = c.qEntier("projet"))
            return cible(ecrans::ProjetHebergeScreen,
                         {{"projet", *projet}, {"service", jn(c.qEntier("service"))}});
        std::optional<QString> filtre = c.q("filtre");
        if (!filtre && c.q("etat") == QStringLiteral("probleme"))
            filtre = QStringLiteral("a_surveiller");
        return cible(ecrans::HebergementScreen,
                     {{"filtre", jt(filtre)}, {"recherche", jt(c.q("q"))}});
    }));
    t.push_back(e(
        "saas/developpement",
        [](const C &c, const U &) {
            return cible(ecrans::SurveillanceDevScreen,
                         {{"onglet", jt(c.q("onglet"))}, {"instance", jt(c.q("instance"))}});
        },
        superuser));
    // 26-50
    t.push_back(eOuvreur("demarrage", ecrans::OnboardingScreen));
    t.push_back(eOuvreur("applications", ecrans::AppStoreManageScreen));
    t.push_back(e("configuration/apparence", ecrans::ApparenceInstanceScreen));
    t.push_back(e("reglages/apparence", ecrans::ApparenceInstanceScreen));
    t.push_back(e("configuration/donnees", ecrans::DonneesScreen));
    t.push_back(e("reglages/donnees", ecrans::DonneesScreen));
    t.push_back(e("password_change", ecrans::ChangerMotDePasseScreen));
    t.push_back(e("mobile/connect", ecrans::MesAppareilsScreen));
    t.push_back(e("device-connect", ecrans::MesAppareilsScreen));
    t.push_back(e(
        "*/*/#/change",
        [](const C &c, const U &) {
            return cible(ecrans::DonneesFicheScreen,
                         {{"table", js(c.segments[0] + u'.' + c.segments[1])},
                          {"ligne", js(c.segments[2])},
                          {"titre", js(c.segments[1])}});
        },
        superuser));
    t.push_back(eSection("billing/settings", ecrans::ReglagesFacturationScreen));
    t.push_back(eSection("boutique/settings", ecrans::ReglagesBoutiqueScreen));
    t.push_back(eSection("boutique/reglages", ecrans::ReglagesBoutiqueScreen));
    t.push_back(eSection("orders/settings", ecrans::ReglagesCommandesScreen));
    t.push_back(e("orders/retrait", ecrans::PointsRetraitScreen));
    t.push_back(eSection("billetterie/parametres", ecrans::ReglagesBilletterieScreen));
    t.push_back(e("sav/settings", ecrans::SavReglagesScreen));
    t.push_back(e("sav/widgets/**", ecrans::SavWidgetsScreen));
    t.push_back(e("mailer/expediteurs", ecrans::ExpediteursScreen));
    t.push_back(e("automations/apparence", ecrans::ApparenceEmailsScreen));
    t.push_back(e(
        "automations",
        [](const C &c, const U &) {
            return cible(c.q("tab") == QStringLiteral("canaux")
                             ? ecrans::CanauxScreen
                             : ecrans::ReglagesAutomationsScreen);
        },
        [](const C &c, const U &) {
            const auto tab = c.q("tab");
            return tab == QStringLiteral("apparence") || tab == QStringLiteral("canaux");
        }));
    t.push_back(e("crm/reglages", [](const C &c, const U &) {
        return cible(ecrans::CrmReglagesScreen,
                     {{"rubrique", c.fragment == QLatin1String("crmImport") ? Json("donnees")
                                                                            : Json(nullptr)}});
    }));
    t.push_back(e("users", ecrans::ComptesSiteScreen));
    t.push_back(e("users/#/**", [](const C &c, const U &) {
        return cible(ecrans::CompteSiteScreen, {{"compte", jn(c.n(1))}, {"nom", ""}});
    }));
    t.push_back(e("ai-consumption", [](const C &, const U &) {
        return cible(ecrans::ConsommationScreen, {{"onglet", "ia"}});
    }));
    // 51-75
    t.push_back(e("credits-ia/**", [](const C &, const U &) {
        return cible(ecrans::ConsommationScreen, {{"onglet", "ia"}});
    }));
    t.push_back(e("mailbox/**", [](const C &, const U &) {
        return cible(ecrans::MailboxAdminScreen, {{"autonome", true}, {"margeHaut", 0}});
    }));
    t.push_back(e("mailer/campaigns", [](const C &, const U &) {
        return cible(ecrans::CampaignsScreen, {{"autonome", true}});
    }));
    t.push_back(eId("mailer/campaigns/#/**", ecrans::CampaignDetailScreen, 2, "campagne"));
    t.push_back(e("mailer/lists/**", ecrans::ContactListsScreen));
    t.push_back(e("mailer/templates", ecrans::EmailTemplatesScreen));
    t.push_back(eId("mailer/templates/#/**", ecrans::EmailTemplateScreen, 2, "modele"));
    t.push_back(e("billing/devis", ecrans::DevisListScreen));
    t.push_back(e("billing/factures", ecrans::FacturesListScreen));
    t.push_back(e("billing/avoirs", ecrans::AvoirsListScreen));
    t.push_back(e("billing/recues", ecrans::FacturesRecuesScreen));
    t.push_back(eId("billing/recues/#/**", ecrans::FactureRecueScreen, 2, "facture"));
    t.push_back(e("billing/comptabilite/**", ecrans::ComptabiliteScreen));
    t.push_back(e("billing/catalogue/**", ecrans::CatalogueScreen));
    t.push_back(e("billing/clients/**", ecrans::BillingClientsScreen));
    t.push_back(e("boutique/products", ecrans::ProductsScreen));
    t.push_back(e("boutique/products/import-csv", ecrans::ProductsScreen));
    t.push_back(eId("boutique/products/#/**", ecrans::ProductDetailScreen, 2, "produit"));
    t.push_back(e("boutique/embed", ecrans::WidgetsBoutiqueScreen));
    t.push_back(e("boutique/embed/add", [](const C &c, const U &) {
        return cible(ecrans::WidgetBoutiqueScreen,
                     {{"bouton", nullptr}, {"produit", jn(c.qEntier("product_id"))}});
    }));
    t.push_back(e("boutique/embed/#/**", [](const C &c, const U &) {
        return cible(ecrans::WidgetBoutiqueScreen, {{"bouton", jn(c.n(2))}, {"produit", nullptr}});
    }));
    t.push_back(e("boutique/promos/**", ecrans::PromoCodesScreen));
    t.push_back(e("boutique/site/**", ecrans::SitelinkScreen));
    t.push_back(e("billing", ecrans::FacturationTableauScreen));
    t.push_back(e("boutique", commandes));
    // 76-100
    t.push_back(e("orders", commandes));
    t.push_back(e("orders/list", commandes));
    t.push_back(e("orders/a-faire", commandes));
    t.push_back(e("sav", ecrans::FeedbackListScreen));
    t.push_back(e("chat/appels", [](const C &, const U &) {
        return cible(ecrans::AppelsScreen, {{"margeHaut", 0}});
    }));
    for (const char *kind : {"docs", "sheets", "slides", "draw"}) {
        const std::string k = kind;
        t.push_back(e(kind, [k](const C &, const U &) {
            return cible(ecrans::EditorListScreen, {{"kind", k}});
        }));
    }
    t.push_back(eUser("reseaux/calendrier", ecrans::CalendarScreen));
    t.push_back(e("visio/compte-rendu/#", ecrans::VisioMeetingsScreen));
    t.push_back(e("a-faire", ecrans::AFaireToutScreen));
    t.push_back(e("orders/test", ecrans::CommandesTestScreen));
    t.push_back(e("inventory/composants", ecrans::ComponentsScreen));
    t.push_back(e("inventory/composants/#", [](const C &c, const U &) {
        return cible(ecrans::PuceNfcOuvertureScreen,
                     {{"composant", jn(c.n(2))}, {"produit", nullptr}, {"jeton", ""}});
    }));
    t.push_back(e("inventory/produits/#", [](const C &c, const U &) {
        return cible(ecrans::PuceNfcOuvertureScreen,
                     {{"composant", nullptr}, {"produit", jn(c.n(2))}, {"jeton", ""}});
    }));
    t.push_back(e("inventory/tableau-de-bord", ecrans::StockAFaireScreen));
    t.push_back(e("inventory/productions/a-planifier", ecrans::SuggestionsFabricationScreen));
    t.push_back(e("inventory/composants/reception-facture", ecrans::ReceptionFactureScreen));
    t.push_back(e("inventory/produits", ecrans::AssembliesScreen));
    t.push_back(e("inventory/mouvements/**", ecrans::MovementsScreen));
    t.push_back(e("inventory/productions", ecrans::FabricationScreen));
    t.push_back(e("inventory/productions/a-commander", ecrans::BesoinsFabricationScreen));
    t.push_back(e("inventory/fournisseurs", ecrans::FournisseursScreen));
    t.push_back(eId("inventory/fournisseurs/#/**", ecrans::FournisseurScreen, 2, "fournisseur"));
    // 101-125
    t.push_back(e("feedback", ecrans::FeedbackListScreen));
    t.push_back(eId("billetterie/#/**", ecrans::EventDetailScreen, 1, "evenement"));
    t.push_back(e("signature/#/**", [](const C &c, const U &) {
        return cible(ecrans::SignatureDetailScreen, {{"demande", js(c.segments[1])}});
    }));
    t.push_back(e("reseaux/posts", ecrans::PostsReseauxScreen));
    t.push_back(e("reseaux/boite", ecrans::BoiteReseauxScreen));
    t.push_back(e("reseaux/statistiques", ecrans::StatsReseauxScreen));
    t.push_back(e("reseaux/compte", ecrans::InstagramScreen));
    t.push_back(e("reseaux/charte", [](const C &, const U &) {
        return cible(ecrans::CharteReseauxScreen, {{"reglage", true}});
    }));
    t.push_back(e("reseaux/bio", ecrans::BioReseauxScreen));
    t.push_back(e("reseaux/medias", ecrans::MediathequeReseauxScreen));
    t.push_back(e("reseaux/grille", ecrans::GrilleReseauxScreen));
    t.push_back(e("reseaux/visuels/**", [](const C &c, const U &) {
        return cible(ecrans::VisuelReseauEditeurScreen,
                     {{"media", jn(c.qEntier("media"))},
                      {"format", js(c.q("format").value_or("story"))},
                      {"compte", jt(c.q("compte"))}});
    }));
    t.push_back(e("configuration/domaines", [](const C &c, const U &) {
        if (c.q("acheter") == QStringLiteral("1"))
            return cible(ecrans::AchatDomaineMacScreen, {{"nom", ""}});
        return cible(ecrans::NomsDomaineScreen);
    }));
    t.push_back(e("website/instagram/**", ecrans::InstagramScreen));
    t.push_back(eUser("kanban/boards", ecrans::KanbanBoardsScreen));
    t.push_back(e(
        "kanban/board/*",
        [](const C &c, const U &) {
            return cible(ecrans::KanbanBoardScreen,
                         {{"slug", js(c.segments[2])}, {"titre", nullptr}, {"couleur", nullptr}},
                         true);
        },
        [](const C &, const U &u) { return EcransNatifs::perm(u); }));
    t.push_back(e("drive/corbeille", ecrans::DriveCorbeilleScreen));
    t.push_back(eUser("drive/shared", ecrans::DriveScreen));
    t.push_back(eUser("coffre-fort/**", ecrans::VaultListScreen));
    t.push_back(eUser("publications/**", ecrans::PublicationsFeedScreen));
    t.push_back(e("visio", ecrans::VisioMeetingsScreen));
    t.push_back(eId("creation-espace/#/suivi", ecrans::SuiviProjetScreen, 1, "projet"));
    t.push_back(e(
        "connaissances",
        [](const C &c, const U &) {
            return cible(ecrans::ConnaissanceFicheScreen,
                         {{"document", jn(c.qEntier("document"))}});
        },
        [](const C &c, const U &) { return c.qEntier("document").has_value(); }));
    t.push_back(e(
        "connaissances",
        [](const C &c, const U &) {
            return cible(ecrans::ConnaissancesScreen, {{"rubrique", jn(c.qEntier("rubrique"))}});
        },
        [](const C &c, const U &) { return c.qEntier("rubrique").has_value(); }));
    // 125-151
    t.push_back(e("automations/historique", ecrans::ExecutionsScreen));
    t.push_back(e("automations/canaux", ecrans::CanauxScreen));
    t.push_back(eId("automations/#/**", ecrans::AutomationEditorScreen, 1, "automatisation"));
    t.push_back(e("etiquettes/modeles/**", ecrans::EtiquetteModelesScreen));
    t.push_back(e("git/cles-ssh", ecrans::GitClesSshScreen));
    t.push_back(e("git/import/github", ecrans::GitImportScreen));
    t.push_back(eId("git/import/#/**", ecrans::GitImportSuiviScreen, 2, "import"));
    t.push_back(e(
        "git/*/*/pulls/#/**",
        [](const C &c, const U &) {
            return cible(ecrans::GitPullScreen, {{"pr", jn(c.qEntier("pr"))}});
        },
        [](const C &c, const U &) { return c.qEntier("pr").has_value(); }));
    t.push_back(e("git/*/chantiers/#/**", [](const C &c, const U &) { return chantierDev(c, 3); }));
    t.push_back(e("git/*/chantiers", [](const C &c, const U &) {
        Json a{{"groupe", js(c.segments[1])}, {"titre", ""}};
        a.update(formulaireChantier(c));
        a["ticket"] = nullptr;
        a["libelleTicket"] = "";
        return cible(ecrans::GitChantiersScreen, std::move(a));
    }));
    t.push_back(
        e("git/*/*/chantiers/#/**", [](const C &c, const U &) { return chantierDev(c, 4); }));
    t.push_back(e("git/*/*/chantiers/**", [](const C &c, const U &) {
        Json a{{"depot", js(depot(c))}, {"titre", ""}};
        a.update(formulaireChantier(c));
        const auto ticket = c.qEntier("ticket");
        a["ticket"] = jn(ticket);
        a["libelleTicket"] = ticket ? js(QStringLiteral("Ticket #") + *c.q("ticket")) : Json("");
        return cible(ecrans::GitChantiersScreen, std::move(a));
    }));
    t.push_back(e("git/*/*/hebergement/**", [](const C &c, const U &) {
        return cible(ecrans::GitHebergementDepotScreen, {{"depot", js(depot(c))},
                                                         {"service", jn(c.qEntier("service"))},
                                                         {"env", jt(c.q("env"))}});
    }));
    t.push_back(eId("git/*/*/firmware/#/**", ecrans::GitFirmwareBuildScreen, 4, "build"));
    t.push_back(e("git/*/*/firmware/**", [](const C &c, const U &) {
        return cible(ecrans::GitFirmwareScreen, {{"depot", js(depot(c))}});
    }));
    t.push_back(eId("git/#/**", ecrans::GitRepoScreen, 1, "depot"));
    t.push_back(e(
        "git/*",
        [](const C &c, const U &) {
            return cible(ecrans::GitGroupeScreen, {{"groupe", js(c.segments[1])}});
        },
        [](const C &c, const U &) {
            const QString &s = c.segments[1];
            static const QStringList reserves = {
                QStringLiteral("new"), QStringLiteral("tokens"), QStringLiteral("ws-token"),
                QStringLiteral("import"), QStringLiteral("groupes")};
            return !s.contains(u'@') && !reserves.contains(s);
        }));
    t.push_back(e("studio/*/donnees/**", [](const C &c, const U &) {
        return cible(ecrans::StudioDonneesParSlug, {{"app", js(c.segments[1])}});
    }));
    t.push_back(e("atelier3d/profils", ecrans::ProfilsMachineScreen));
    t.push_back(eId("atelier3d/#/**", ecrans::Atelier3dProjetScreen, 1, "projet"));
    t.push_back(e("stockage/**", ecrans::StockageHomeScreen));
    t.push_back(eId("website/#/creation", ecrans::CreationIaScreen, 1, "site"));
    t.push_back(eId("website/#/**", ecrans::SiteDetailScreen, 1, "site"));
    t.push_back(e("developer", developpeur));
    t.push_back(e("notifications/**", ecrans::NotificationsScreen));
    t.push_back(eOuvreur("aide/**", ecrans::HelpCenterScreen));
    t.push_back(eOuvreur("help/**", ecrans::HelpCenterScreen));
    return t;
}

}  // namespace brivo
