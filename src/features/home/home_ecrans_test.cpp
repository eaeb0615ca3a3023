// The home tab on the stand-in service: the real shell, sidebar and dashboard over HTTP, at the
// widths that change its layout, with screenshots to look at.

#include "core/realtime/stand_in_session_test_support.h"
#include "core/session/app_session.h"
#include "core/storage/preferences_store.h"
#include "core/workspaces/workspace_controller.h"
#include "design/components/brivo_pressable.h"
#include "design/components/brivo_workspace_switcher.h"
#include "design/kit/brivo_motion.h"
#include "features/dashboard/home_dashboard_notifier.h"
#include "features/dashboard/home_dashboard_view.h"
#include "features/dashboard/vue_accueil.h"
#include "features/home/a_faire_tout_screen.h"
#include "features/home/home_shell.h"
#include "features/home/home_tab.h"
#include "features/home/visite_guidee.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>

#include <gtest/gtest.h>

namespace brivo::home {

// The router's navigation shell as the home shell sees it: a pile holding the home tab.
class CoqueEssai final : public QObject {
    Q_OBJECT
    Q_PROPERTY(int index READ index NOTIFY indexChanged)
public:
    explicit CoqueEssai(QWidget *racine) : pile_(new QStackedWidget) { pile_->addWidget(racine); }
    int index() const { return index_; }
    Q_INVOKABLE QWidget *pile() const { return pile_; }
    Q_INVOKABLE QWidget *vueBranche(int) const { return nullptr; }
    Q_INVOKABLE void allerBranche(int index)
    {
        index_ = index;
        emit indexChanged(index);
    }

signals:
    void indexChanged(int);

private:
    QStackedWidget *pile_;
    int index_ = 0;
};

namespace {

class HomeEcransTest : public test::StandInSessionFixture {
protected:
    void SetUp() override
    {
        StandInSessionFixture::SetUp();
        BrivoMotion::setReduced(true);
        dashboard::HomeDashboardNotifier::instance().reset();
        SidebarMacEtat::instance().reset();
        const test::ServiceTokens t = service->mintTokens(1, 3600);
        QList<QPair<QByteArray, QByteArray>> entetes;
        entetes.append({QByteArray("Authorization"), QByteArray("Bearer ") + t.access.toUtf8()});
        const test::HttpResult me =
            service->request("GET", QStringLiteral("/accounts/me/"), std::nullopt, entetes);
        ASSERT_EQ(me.status, 200);
        AppSession::instance().setUser(UserModel::fromJson(me.json));
    }
    void TearDown() override
    {
        dashboard::HomeDashboardNotifier::instance().reset();
        BrivoMotion::setReduced(false);
        StandInSessionFixture::TearDown();
    }
    bool charge()
    {
        return test::waitUntil([]() {
            const auto &n = dashboard::HomeDashboardNotifier::instance();
            return n.etat() == dashboard::HomeDashboardNotifier::Etat::Donnees && n.load()
                   && !n.load()->status.fromCache;
        });
    }
};

TEST_F(HomeEcransTest, TheHomeTabAtItsWidthsWithTheSidebarOpenAndFolded)
{
    test::runTask(WorkspaceController::instance().load());
    auto *tab = new HomeTab;
    CoqueEssai coque(tab);
    HomeShell shell(&coque);
    shell.resize(1000, 820);
    shell.show();
    ASSERT_TRUE(charge());
    test::pumpEvents();
    auto *vue = shell.findChild<dashboard::HomeDashboardView *>();
    ASSERT_NE(vue, nullptr);
    auto *selecteur = vue->findChild<BrivoWorkspaceSwitcher *>();
    ASSERT_NE(selecteur, nullptr);
    // The chip of the workspaces is drawn whole (it once was cut to half its height).
    auto *pastille = selecteur->findChild<BrivoPressable *>();
    ASSERT_NE(pastille, nullptr);
    EXPECT_GE(pastille->height(), 36);
    EXPECT_EQ(vue->prenom(), "Camille");
    EXPECT_EQ(vue->blocsAffiches(), QStringList({"annonce", "a_faire", "aujourdhui", "general",
                                                 "courriels", "demarrage", "chiffres"}));
    // The sidebar lists the demo company's sections.
    QStringList libelles;
    for (const EntreeSidebar &e : shell.sidebar()->entrees())
        libelles << e.libelle;
    EXPECT_TRUE(libelles.contains("Ventes"));
    EXPECT_TRUE(libelles.contains("Coffre-fort"));
    EXPECT_FALSE(libelles.contains("Configuration")) << "settings sections stay out";

    // The figures fold opens and stays open.
    auto *pli = shell.findChild<dashboard::PliChiffres *>();
    ASSERT_NE(pli, nullptr);
    pli->basculer();
    for (const int largeur : {690, 1000, 1400}) {
        for (const bool ouverte : {true, false}) {
            if (SidebarMacEtat::instance().ouverte() != ouverte)
                SidebarMacEtat::instance().basculer();
            shell.resize(largeur, 900);
            test::pumpEvents();
            test::saveScreenshot(
                &shell,
                QStringLiteral("accueil_%1_%2").arg(largeur).arg(ouverte ? "barre" : "repliee"));
        }
    }
    // Lower down: the figures.
    SidebarMacEtat::instance().basculer();
    shell.resize(1400, 900);
    test::pumpEvents();
    auto *defile = vue->findChild<QScrollArea *>(QStringLiteral("defile-accueil"));
    ASSERT_NE(defile, nullptr);
    if (auto *chiffres = vue->findChild<dashboard::PliChiffres *>())
        defile->ensureWidgetVisible(chiffres, 0, 0);
    defile->verticalScrollBar()->setValue(defile->verticalScrollBar()->value() + 120);
    test::pumpEvents();
    test::saveScreenshot(&shell, QStringLiteral("accueil_1400_chiffres"));
}

TEST_F(HomeEcransTest, ATourPlaysOnceAfterSeeAgainAndEscapeMarksItSeen)
{
    VisitesGuidees::instance().reset();
    EXPECT_EQ(VisitesGuidees::instance().revoir(), 0);
    auto *tab = new HomeTab;
    CoqueEssai coque(tab);
    HomeShell shell(&coque);
    shell.resize(1100, 820);
    shell.show();
    ASSERT_TRUE(charge());
    test::pumpEvents();
    clock.advance(LanceurVisite::kPremierEssaiMs);
    TourVisite *tour = nullptr;
    ASSERT_TRUE(test::waitUntil([&]() {
        tour = shell.findChild<TourVisite *>();
        return tour != nullptr;
    }));
    test::pumpEvents();
    EXPECT_EQ(tour->index(), 0);
    EXPECT_FALSE(tour->anneau().isEmpty());
    EXPECT_EQ(tour->bulle()->accessibleName(), "Visite guidée, étape 1 sur 2");
    test::saveScreenshot(&shell, QStringLiteral("visite_etape_1"));
    tour->suivant();
    test::pumpEvents();
    test::saveScreenshot(&shell, QStringLiteral("visite_etape_2"));
    test::pressKey(tour, Qt::Key_Escape);
    test::pumpEvents();
    EXPECT_TRUE(VisitesGuidees::instance().dejaVue(QStringLiteral("accueil")));
    EXPECT_EQ(shell.findChild<TourVisite *>(), nullptr);
    EXPECT_FALSE(VisitesGuidees::instance().enCours);
}

TEST_F(HomeEcransTest, TheViewChoiceFollowsTheServerAndStaysLocalOffline)
{
    using dashboard::VueAccueil;
    VueAccueil &v = VueAccueil::instance();
    v.reset();
    const auto stocke = []() {
        return PreferencesStore::instance().string(VueAccueil::kPreference).value_or(QString());
    };
    // The server's "2d" replaces nothing stored; a choice is published, stored and sent.
    test::runTask(v.charger());
    EXPECT_EQ(v.valeur(), "2d");
    test::runTask(v.choisir(QStringLiteral("3d")));
    EXPECT_EQ(stocke(), "3d");
    EXPECT_EQ(logged("/api/v1/accueil/vue/").size(), 2u) << "GET then POST";
    test::runTask(v.choisir(QStringLiteral("3d")));
    EXPECT_EQ(logged("/api/v1/accueil/vue/").size(), 2u) << "the same choice sends nothing";
    // A stored "2d" is replaced by the server's "3d" at the next load, and rewritten.
    v.reset();
    PreferencesStore::instance().setString(VueAccueil::kPreference, QStringLiteral("2d"));
    test::runTask(v.charger());
    EXPECT_EQ(v.valeur(), "3d");
    EXPECT_EQ(stocke(), "3d");
    // Offline: the choice switches at once and stays on this computer.
    service->stop();
    test::runTask(v.choisir(QStringLiteral("2d")));
    EXPECT_EQ(v.valeur(), "2d");
    EXPECT_EQ(stocke(), "2d");
    v.reset();
}

TEST_F(HomeEcransTest, AllTasksFromTheStandIn)
{
    AFaireToutScreen ecran;
    ecran.resize(900, 760);
    ecran.show();
    ASSERT_TRUE(test::waitUntil([&]() { return ecran.items().has_value(); }));
    EXPECT_EQ(ecran.titre(), "À faire · 5");
    EXPECT_FALSE(ecran.erreur());
    test::pumpEvents();
    test::saveScreenshot(&ecran, QStringLiteral("a_faire_tout"));

    // The service gone: the error state keeps the items in memory.
    service->stop();
    test::runTask(ecran._charger());
    EXPECT_TRUE(ecran.erreur());
    EXPECT_EQ(ecran.items()->size(), 5u);
}

TEST(AFaireToutTest, PlanKeyOfATarget)
{
    struct Row {
        const char *cible;
        std::optional<QString> cle;
    };
    const Row rows[] = {{R"({"type": "ia_plan", "genre": "relance", "id": 12})", "relance:12"},
                        {R"({"type": "ia_plan", "genre": "relance", "id": ""})", std::nullopt},
                        {R"({"type": "ia_plan", "id": 3})", std::nullopt},
                        {R"({"type": "carte", "genre": "x", "id": 3})", std::nullopt}};
    for (const Row &r : rows)
        EXPECT_EQ(AFaireToutScreen::clePlanDeCible(Json::parse(r.cible)), r.cle) << r.cible;
    EXPECT_EQ(AFaireToutScreen::clePlanDeCible(std::nullopt), std::nullopt);
}

}  // namespace
}  // namespace brivo::home

#include "home_ecrans_test.moc"
