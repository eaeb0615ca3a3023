#pragma once

// The catalogue of screen names: every screen that the route table, the native admin table,
// the module table (and its built-in kinds) or the router names. A feature registers its
// screens under these constants (`ecrans::CrmScreen`); a new screen is added here first, in
// ASCII order.

#include <optional>
#include <span>

#include "features/contrat/nom_ecran.h"

// X(name) for each screen of the catalogue.
#define BRIVO_ECRANS(X)             \
    X(AFaireToutScreen)             \
    X(AchatDomaineMacScreen)        \
    X(ActivationNativeScreen)       \
    X(AdresseInstanceScreen)        \
    X(ApiAnalyseScreen)             \
    X(ApiGestionScreen)             \
    X(ApiJournalScreen)             \
    X(ApiKeysScreen)                \
    X(ApiPickerScreen)              \
    X(AppKeysScreen)                \
    X(AppStoreManageScreen)         \
    X(AppareilsScreen)              \
    X(ApparenceEmailsScreen)        \
    X(ApparenceInstanceScreen)      \
    X(AppelsScreen)                 \
    X(AppsTab)                      \
    X(AssembliesScreen)             \
    X(Atelier3dProjetScreen)        \
    X(Atelier3dScreen)              \
    X(AutomationEditorScreen)       \
    X(AutomationsScreen)            \
    X(AvoirDetailScreen)            \
    X(AvoirsListScreen)             \
    X(BasculePage)                  \
    X(BesoinsFabricationScreen)     \
    X(BillingClientsScreen)         \
    X(BioReseauxScreen)             \
    X(BoiteReseauxScreen)           \
    X(BureauScreen)                 \
    X(CalendarScreen)               \
    X(CampaignDetailScreen)         \
    X(CampaignsScreen)              \
    X(CanauxScreen)                 \
    X(CatalogueScreen)              \
    X(ChangerMotDePasseScreen)      \
    X(CharteReseauxScreen)          \
    X(ChatListScreen)               \
    X(CodeConnexionScreen)          \
    X(CommandesTestScreen)          \
    X(ComponentsScreen)             \
    X(ComptabiliteScreen)           \
    X(CompteRenduScreen)            \
    X(CompteSiteScreen)             \
    X(ComptesSiteScreen)            \
    X(ConnaissanceFicheScreen)      \
    X(ConnaissancesScreen)          \
    X(ConnexionNavigateurScreen)    \
    X(ConsoleSaasScreen)            \
    X(ConsommationScreen)           \
    X(ContactListsScreen)           \
    X(CreationEspaceScreen)         \
    X(CreationIaScreen)             \
    X(CrmFicheScreen)               \
    X(CrmReglagesScreen)            \
    X(CrmScreen)                    \
    X(DeclencheursScreen)           \
    X(DevChantierScreen)            \
    X(DevClientScreen)              \
    X(DevCockpitScreen)             \
    X(DevSuiviScreen)               \
    X(DeveloperScreen)              \
    X(DevisDetailScreen)            \
    X(DevisListScreen)              \
    X(DocumentPage)                 \
    X(DonneesFicheScreen)           \
    X(DonneesScreen)                \
    X(DriveCorbeilleScreen)         \
    X(DriveFichierOuvertureScreen)  \
    X(DriveScreen)                  \
    X(EcranAdminNatifPage)          \
    X(EditeurDocument)              \
    X(EditorListScreen)             \
    X(EmailTemplateScreen)          \
    X(EmailTemplatesScreen)         \
    X(EnvolAccueilScreen)           \
    X(EnvolAgenceScreen)            \
    X(EnvolClientScreen)            \
    X(EtiquetteModelesScreen)       \
    X(EtiquettesScreen)             \
    X(EventDetailScreen)            \
    X(EventsScreen)                 \
    X(ExecutionsScreen)             \
    X(ExpediteursScreen)            \
    X(ExploitationServiceScreen)    \
    X(ExplorateurApiScreen)         \
    X(FabricationScreen)            \
    X(FacturationTableauScreen)     \
    X(FactureDetailScreen)          \
    X(FactureRecueScreen)           \
    X(FacturesListScreen)           \
    X(FacturesRecuesScreen)         \
    X(FeedbackDetailScreen)         \
    X(FeedbackListScreen)           \
    X(FicheProprietaireScreen)      \
    X(FicheRobotScreen)             \
    X(FicheSocieteScreen)           \
    X(FilReseauScreen)              \
    X(FlashScreen)                  \
    X(FournisseurScreen)            \
    X(FournisseursScreen)           \
    X(GitChantiersScreen)           \
    X(GitClesSshScreen)             \
    X(GitFirmwareBuildScreen)       \
    X(GitFirmwareScreen)            \
    X(GitGroupeScreen)              \
    X(GitHebergementDepotScreen)    \
    X(GitHomeScreen)                \
    X(GitImportScreen)              \
    X(GitImportSuiviScreen)         \
    X(GitPullScreen)                \
    X(GitRepoScreen)                \
    X(GrilleReseauxScreen)          \
    X(GuideApiScreen)               \
    X(HebergementScreen)            \
    X(HelpCenterScreen)             \
    X(HomeShell)                    \
    X(HomeTab)                      \
    X(IALocaleScreen)               \
    X(InstagramScreen)              \
    X(InvitationScreen)             \
    X(InvitationsScreen)            \
    X(KanbanBoardScreen)            \
    X(KanbanBoardsScreen)           \
    X(KanbanCardDetailScreen)       \
    X(KanbanMyTasksScreen)          \
    X(LiaisonScreen)                \
    X(LiveRobotsScreen)             \
    X(LoginScreen)                  \
    X(MailInboxScreen)              \
    X(MailOuvertureScreen)          \
    X(MailboxAdminScreen)           \
    X(McpScreen)                    \
    X(MediathequeReseauxScreen)     \
    X(MemberDetailScreen)           \
    X(MembersScreen)                \
    X(MesAppareilsScreen)           \
    X(MessagingTab)                 \
    X(ModuleRoutePage)              \
    X(MotDePasseOublieScreen)       \
    X(MovementsScreen)              \
    X(NomsDomaineScreen)            \
    X(NotificationsScreen)          \
    X(NouvelleConnexionScreen)      \
    X(OnboardingScreen)             \
    X(OrderDetailScreen)            \
    X(OrdersScreen)                 \
    X(OrdreFabricationScreen)       \
    X(PersonnageScreen)             \
    X(PointsRetraitScreen)          \
    X(PostReseauEditeurScreen)      \
    X(PostsReseauxScreen)           \
    X(ProductDetailScreen)          \
    X(ProductsScreen)               \
    X(ProfileScreen)                \
    X(ProfilsMachineScreen)         \
    X(ProjetHebergeScreen)          \
    X(PromoCodesScreen)             \
    X(PublicationDetailScreen)      \
    X(PublicationScreen)            \
    X(PublicationsFeedScreen)       \
    X(PuceNfcOuvertureScreen)       \
    X(ReceptionFactureScreen)       \
    X(RechercheLocaleScreen)        \
    X(RechercheTab)                 \
    X(ReglagesAutomationsScreen)    \
    X(ReglagesBilletterieScreen)    \
    X(ReglagesBoutiqueScreen)       \
    X(ReglagesCommandesScreen)      \
    X(ReglagesFacturationScreen)    \
    X(ReglagesScreen)               \
    X(RepartitionScreen)            \
    X(ReseauxScreen)                \
    X(RoleEditorScreen)             \
    X(RolesScreen)                  \
    X(RoomScreen)                   \
    X(RubriqueReglagesPage)         \
    X(RunnerChantierScreen)         \
    X(RunnerScreen)                 \
    X(SavReglagesScreen)            \
    X(SavWidgetsScreen)             \
    X(SetupScreen)                  \
    X(SignatureDetailScreen)        \
    X(SignatureListScreen)          \
    X(SiteDetailScreen)             \
    X(SiteEditeurScreen)            \
    X(SitelinkScreen)               \
    X(SivaneScreen)                 \
    X(SplashPage)                   \
    X(StatsReseauxScreen)           \
    X(StockAFaireScreen)            \
    X(StockageHomeScreen)           \
    X(StripeConfigScreen)           \
    X(StudioAtelierScreen)          \
    X(StudioDonneesParSlug)         \
    X(StudioScreen)                 \
    X(StudioWebScreen)              \
    X(SuggestionsFabricationScreen) \
    X(SuiteGuideeScreen)            \
    X(SuiviProjetScreen)            \
    X(SurveillanceDevScreen)        \
    X(TeamScreen)                   \
    X(TestModeScreen)               \
    X(VaultListScreen)              \
    X(VisioGuestJoinScreen)         \
    X(VisioMeetingsScreen)          \
    X(VisioPreJoinScreen)           \
    X(VisuelReseauEditeurScreen)    \
    X(WebhooksScreen)               \
    X(WebsitesScreen)               \
    X(WidgetBoutiqueScreen)         \
    X(WidgetsBoutiqueScreen)        \
    X(WorkspaceDetailScreen)        \
    X(WorkspacesScreen)

namespace brivo {

// The one door through which names are made; used by the catalogue below only.
struct CatalogueEcrans final {
    [[nodiscard]] static constexpr NomEcran nommer(std::u16string_view nom)
    {
        return NomEcran(nom);
    }
};

namespace ecrans {

#define BRIVO_ECRAN_DECLARER(nom) inline constexpr NomEcran nom = CatalogueEcrans::nommer(u"" #nom);
BRIVO_ECRANS(BRIVO_ECRAN_DECLARER)
#undef BRIVO_ECRAN_DECLARER

// Every name of the catalogue, in its order.
[[nodiscard]] std::span<const NomEcran> tous();
// The catalogue's name written as that text; none when the catalogue has no such screen.
[[nodiscard]] std::optional<NomEcran> depuisTexte(QStringView texte);

}  // namespace ecrans
}  // namespace brivo
