#include "app/inscriptions_features.h"
#include "core/erreurs/launch.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QSet>
#include <iostream>
#include <memory>

#include "app/bureau/plateau_mac.h"
#include "app/description_menus.h"
#include "app/ecrans_natifs.h"
#include "app/elements_spotlight.h"
#include "app/modules/module_navigator.h"
#include "app/modules/modules_natifs.h"
#include "app/pages/pages_routes.h"
#include "app/racine/verrou_app.h"
#include "app/routeur/app_router.h"
#include "app/routeur/app_routes.h"
#include "app/routeur/coque_navigation.h"
#include "app/routeur/ecrans_routes.h"
#include "app/routeur/router_view.h"
#include "core/session/app_session.h"
#include "design/kit/brivo_motion.h"
#include "design/kit/navigator.h"
#include "features/contrat/ecrans_a_venir.h"
#include "features/contrat/navigation_app.h"
#include "testing/brivo_test.h"

using namespace brivo;

namespace {

// The app's registrations are installed in every test process, as the start-up does.
class InscriptionsInstallees final : public ::testing::Environment {
public:
    void SetUp() override { inscrireEtInstallerFeatures(); }
};
[[maybe_unused]] ::testing::Environment *const kInscriptions =
    ::testing::AddGlobalTestEnvironment(new InscriptionsInstallees);

UserModel utilisateur()
{
    UserModel u;
    u.id = 7;
    u.isSuperuser = true;
    return u;
}

// The router in a window, a user signed in.
class ContratTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        BrivoMotion::setReduced(true);
        AppRouter::reinitialiser();
        AppSession::instance().setUser(utilisateur());
        fenetre_ = std::make_unique<QWidget>();
        fenetre_->resize(900, 600);
        AppRouter::instance().view()->setParent(fenetre_.get());
    }
    void TearDown() override
    {
        AppRouter::reinitialiser();
        fenetre_.reset();
        AppSession::instance().setUser(std::nullopt);
        BrivoMotion::setReduced(false);
    }
    // The page on top, inside the shown tab when the tab shell is shown.
    static QWidget *pageDuHaut()
    {
        auto *vue = qobject_cast<RouterView *>(AppRouter::instance().view());
        if (vue->coqueAffichee())
            return vue->coque()->navigateur(vue->coque()->index())->currentWidget();
        return vue->racine()->currentWidget();
    }
    std::unique_ptr<QWidget> fenetre_;
};

QLabel *ecranDeTest(const QString &nom)
{
    auto *w = new QLabel(nom);
    w->setObjectName(nom);
    return w;
}

}  // namespace

// Every screen that the route table, the module table, the native admin table or the router
// names is registered by a feature or waits on the list of screens not built yet, never both.
TEST(EcransTest, EveryScreenNameIsRegisteredOrAwaited)
{
    CrochetsApp crochets;
    RegistreApp registre(crochets);
    inscrireFeatures(registre);
    EXPECT_TRUE(registre.conflits().isEmpty()) << registre.conflits().join(u'\n').toStdString();

    QSet<QString> aVenir;
    for (const NomEcran nom : ecransAVenir()) {
        EXPECT_FALSE(aVenir.contains(nom)) << "twice on the list: " << nom.texte().toStdString();
        aVenir.insert(nom);
    }

    // The tables hold names as text: each must be a name of the catalogue. The admin table's
    // rows can only name catalogue constants (the compiler checks them), so the whole
    // catalogue is checked as well.
    QStringList noms;
    for (const std::vector<RouteDef> *table :
         {&AppRouter::tableRacine(), &AppRouter::branches(), &AppRouter::fiches()})
        for (const RouteDef &route : *table)
            if (!route.ecran.isEmpty())
                noms << route.ecran;
    for (const EcranModule &entree : ModulesNatifs::table())
        noms << entree.ecran;
    for (const NomEcran ecran : ModuleNavigator::ecransParGenre())
        noms << ecran.texte();
    for (const NomEcran nom : ecrans::tous())
        noms << nom.texte();

    for (const QString &nom : noms) {
        const std::optional<NomEcran> connu = ecrans::depuisTexte(nom);
        ASSERT_TRUE(connu) << "not in the screen catalogue: " << nom.toStdString();
        const bool enregistre = registre.enregistre(*connu);
        EXPECT_FALSE(enregistre && aVenir.contains(nom))
            << nom.toStdString() << " is registered by " << registre.featureDe(*connu).toStdString()
            << ": take it off the list of screens not built yet";
        EXPECT_TRUE(enregistre || aVenir.contains(nom))
            << nom.toStdString()
            << " is neither registered nor on the list of screens not built yet";
    }
    std::cout << "Screens not built yet: " << aVenir.size() << " of " << ecrans::tous().size()
              << '\n';
}

// The home shell runs the app's first-launch offers, the encryption set-up among them.
TEST(EcransTest, TheFirstLaunchOffersAreWired)
{
    CrochetsApp crochets;
    RegistreApp registre(crochets);
    inscrireFeatures(registre);
    EXPECT_TRUE(crochets.shell.premierLancement);
    EXPECT_TRUE(crochets.premierLancement.proposerChiffrement);
}

// The editors bring the sheets formula engine, which starts with the app.
TEST(EcransTest, TheEditorsBringTheFormulaEngine)
{
    CrochetsApp crochets;
    RegistreApp registre(crochets);
    inscrireFeatures(registre);
    const auto &services = registre.services();
    const auto moteur =
        std::find_if(services.begin(), services.end(), [](const RegistreApp::Service &s) {
            return s.nom == QStringLiteral("Moteur de formules des feuilles de calcul");
        });
    ASSERT_NE(moteur, services.end());
    ASSERT_TRUE(moteur->demarrer);
    moteur->demarrer();
}

// From a registration to the router: the app's route pages come only from its registration,
// and a feature's admin, route and module screens are shown where the tables name them.
TEST_F(ContratTest, RouterShowsTheScreensARegistrationAdds)
{
    CrochetsApp crochets;
    RegistreApp app(crochets);
    inscrireFeatures(app);
    desinstallerRegistre(app);
    AppRouter::go(AppRoutes::module(QStringLiteral("crm_pipeline")));
    EXPECT_EQ(pageDuHaut()->property("ecranAbsent").toString(), QStringLiteral("ModuleRoutePage"));
    installerRegistre(app);
    AppRouter::go(AppRoutes::module(QStringLiteral("crm_pipeline")));
    EXPECT_TRUE(qobject_cast<ModuleRoutePage *>(pageDuHaut()));

    RegistreApp feature(crochets);
    feature.commencer(QStringLiteral("essai"));
    feature.ecranAdmin(ecrans::MembersScreen, [](const EcranCible &cible, const UserModel &user) {
        EXPECT_EQ(cible.ecran, QStringLiteral("MembersScreen"));
        EXPECT_EQ(user.id, 7);
        return ecranDeTest(QStringLiteral("membres"));
    });
    feature.ecranRoute(ecrans::ProfileScreen,
                       [](const RouteContext &c) { return ecranDeTest(c.path); });
    feature.ecranRoute(ecrans::DriveScreen, [](const RouteContext &c) {
        return ecranDeTest(c.param(QStringLiteral("genre")));
    });
    installerRegistre(feature);

    // A module of a built-in kind opens the screen its feature registered.
    DashboardModule fichiers;
    fichiers.id = QStringLiteral("fichiers");
    fichiers.mobileRoute = QStringLiteral("drive_shared");
    std::unique_ptr<QWidget> parGenre(ModuleNavigator::screenFor(fichiers, utilisateur()));
    EXPECT_EQ(parGenre->objectName(), QStringLiteral("drive_shared"));

    AppRouter::go(QStringLiteral("/natif?url=/admin/admins/"));
    EXPECT_EQ(pageDuHaut()->objectName(), QStringLiteral("membres"));
    AppRouter::go(QStringLiteral("/profil"));
    EXPECT_EQ(pageDuHaut()->objectName(), QStringLiteral("/profil"));

    // A feature's own navigation reaches the router: a detail page opens in the current tab.
    AppRouter::go(AppRoutes::kAccueil);
    auto ferme = NavigationApp::push(QStringLiteral("/profil"));
    EXPECT_EQ(pageDuHaut()->objectName(), QStringLiteral("/accueil/profil"));  // inside the tab
    EXPECT_TRUE(NavigationApp::pop(QStringLiteral("fait")));
    EXPECT_EQ(test::runTask(std::move(ferme)), QVariant(QStringLiteral("fait")));

    desinstallerRegistre(feature);
    AppRouter::go(QStringLiteral("/profil"));
    EXPECT_EQ(pageDuHaut()->property("ecranAbsent").toString(), QStringLiteral("ProfileScreen"));
}

// A feature's hooks, menu commands, search rules, admin block and module keys reach the
// running app.
TEST_F(ContratTest, HooksCommandsSearchRulesAndModulesReachTheApp)
{
    RegistreApp feature;
    feature.commencer(QStringLiteral("essai"));
    QStringList actions;
    feature.crochets().routeur.executerAction = [&actions](const QString &l) { actions << l; };
    feature.commandeMenu(QStringLiteral("reglages"),
                         [&actions](const QString &a) { actions << a; });
    feature.regleRecherche(QStringLiteral("essais"), [](const Json &lignes, const QString &hote) {
        Json element = Json::object();
        element["titre"] = lignes.size();
        element["lien"] = js(hote);
        Json sortie = Json::array();
        sortie.push_back(std::move(element));
        return sortie;
    });
    feature.blocAdminSaas([]() {
        return std::vector<EcranNatif>{
            {QStringLiteral("saas/plans"), {}, [](const CheminAdmin &, const UserModel &) {
                 return EcranCible{ecrans::ConsoleSaasScreen};
             }}};
    });
    feature.module(QStringLiteral("essai_module"), ecrans::ProfileScreen);
    feature.module(QStringLiteral("configuration"), ecrans::ProfileScreen);
    installerRegistre(feature);

    launch(nullptr, AppRouter::empiler(QStringLiteral("/action/creer?quoi=tache")));
    EXPECT_TRUE(lireEtatMenus().ecransPrets.contains(QStringLiteral("reglages")));
    agirMenu(QStringLiteral("reglages"), QStringLiteral("argument"));
    EXPECT_EQ(actions, (QStringList{QStringLiteral("/action/creer?quoi=tache"),
                                    QStringLiteral("argument")}));
    EXPECT_EQ(elementsSpotlight(QStringLiteral("essais"), Json::array({1, 2}),
                                QStringLiteral("a.brivo.fr"))
                  .dump(),
              R"([{"titre":2,"lien":"a.brivo.fr"}])");
    EXPECT_EQ(ModulesNatifs::pour(QStringLiteral("essai_module"))->ecran,
              QStringLiteral("ProfileScreen"));
    EXPECT_EQ(EcransNatifs::pour(QStringLiteral("/admin/saas/plans/"), utilisateur())->ecran,
              QStringLiteral("ConsoleSaasScreen"));
    EXPECT_EQ(EcransNatifs::entreePour(QStringLiteral("/admin/saas/plans/"), utilisateur()),
              EcransNatifs::kAvantSaas);
    // The app's own table keeps its keys.
    EXPECT_EQ(ModulesNatifs::pour(QStringLiteral("configuration"))->ecran,
              QStringLiteral("ReglagesScreen"));

    desinstallerRegistre(feature);
    AppRouter::crochets().executerAction = nullptr;
    EXPECT_FALSE(lireEtatMenus().ecransPrets.contains(QStringLiteral("reglages")));
    EXPECT_FALSE(ModulesNatifs::contient(QStringLiteral("essai_module")));
    EXPECT_FALSE(EcransNatifs::connait(QStringLiteral("/admin/saas/plans/"), utilisateur()));
    EXPECT_TRUE(
        elementsSpotlight(QStringLiteral("essais"), Json::array({1}), QStringLiteral("a.brivo.fr"))
            .empty());
}

namespace {

class PosteEssai final : public PosteIA {
public:
    EtatPoste e;
    [[nodiscard]] EtatPoste etat() const override { return e; }
    void annulerDemande(const QString &) override {}
    void reprendre() override {}
    void mettreEnPause(std::optional<std::int64_t>) override {}
    QCoro::Task<void> arreter() override { co_return; }
};

}  // namespace

// The vault's app lock and the AI workstation plug in through their slots, and tell the app
// when they change.
TEST_F(ContratTest, TheLockAndTheWorkstationPlugInThroughTheirSlots)
{
    CrochetsApp crochets;
    RegistreApp feature(crochets);
    bool verrouille = true;
    std::function<void()> verrouChange;
    feature.crochets().verrou = {
        [&verrouille]() { return verrouille; },
        []() -> QWidget * { return new QLabel(QStringLiteral("Verrouillé")); },
        [&verrouChange](std::function<void()> f) { verrouChange = std::move(f); }};
    PosteEssai poste;
    poste.e.connecte = true;
    poste.e.autorise = true;
    std::function<void()> posteChange;
    feature.crochets().poste = {
        [&poste]() -> PosteIA * { return &poste; },
        [&posteChange](std::function<void()> f) { posteChange = std::move(f); }};
    const QString horsLigne = BureauMac::instance().infobulle();
    installerRegistre(feature);

    // The vault's lock covers the app until it says it changed.
    VerrouAppGate gate(new QLabel);
    EXPECT_NE(gate.couverture(), nullptr);
    verrouille = false;
    ASSERT_TRUE(verrouChange);
    verrouChange();
    EXPECT_EQ(gate.couverture(), nullptr);

    EXPECT_NE(BureauMac::instance().infobulle(), horsLigne);
    poste.e.enPause = true;
    ASSERT_TRUE(posteChange);
    posteChange();
    EXPECT_TRUE(BureauMac::instance().infobulle().endsWith(QStringLiteral("en pause")));

    verrouille = true;
    desinstallerRegistre(feature);
    EXPECT_FALSE(VerrouApp::verrouille());
    EXPECT_EQ(BureauMac::instance().infobulle(), horsLigne);
}
