#include "app/routeur/app_router.h"

#include "app/demarrage/splash_page.h"

#include "app/routeur/app_routes.h"
#include "app/routeur/historique_mac.h"
#include "app/routeur/router_view.h"
#include "core/session/app_session.h"
#include "design/kit/brivo_motion.h"
#include "design/kit/navigator.h"
#include "design/kit/screen_task.h"
#include "testing/brivo_test.h"

#include <gtest/gtest.h>

#include <memory>

using namespace brivo;

namespace {

UserModel utilisateur()
{
    UserModel u;
    u.id = 1;
    u.isStaff = true;
    return u;
}

class RouterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        BrivoMotion::setReduced(true);
        AppRouter::reinitialiser();
        AppRouter::crochets() = {};
        AppSession::instance().setUser(utilisateur());
        fenetre_ = std::make_unique<QWidget>();
        fenetre_->resize(900, 600);
        AppRouter::instance().view()->setParent(fenetre_.get());
        AppRouter::instance().view()->resize(900, 600);
    }
    void TearDown() override
    {
        AppRouter::reinitialiser();
        fenetre_.reset();
        AppSession::instance().setUser(std::nullopt);
        BrivoMotion::setReduced(false);
    }
    static RouterView *vue() { return qobject_cast<RouterView *>(AppRouter::instance().view()); }
    // The screen name of the page on top.
    static QString ecranCourant()
    {
        QWidget *w = vue()->racine()->currentWidget();
        if (vue()->coqueAffichee())
            w = vue()->coque()->navigateur(vue()->coque()->index())->currentWidget();
        if (qobject_cast<SplashPage *>(w))
            return QStringLiteral("SplashPage");
        return w ? w->property("ecranAbsent").toString() : QString();
    }
    std::unique_ptr<QWidget> fenetre_;
};

struct Cas {
    bool connecte;
    const char *demande;
    const char *location;  // after redirects
    int branche;
    QStringList ecrans;  // pages, bottom first
};

}  // namespace

TEST_F(RouterTest, ResolvesLocationsThroughRedirectsAndTheTable)
{
    const std::vector<Cas> cas = {
        {false, "/accueil", "/", -1, {"SplashPage"}},
        {false, "/bienvenue", "/", -1, {"SplashPage"}},
        {false, "/visio-invite/r1?t=x", "/visio-invite/r1?t=x", -1, {"VisioGuestJoinScreen"}},
        {false, "/bascule", "/", -1, {"SplashPage"}},
        {false, "/liaison", "/installation", -1, {"SetupScreen"}},
        {false,
         "/invitation?hote=https%3A%2F%2Fa.fr&t=abc",
         "/invitation?hote=https%3A%2F%2Fa.fr&t=abc",
         -1,
         {"InvitationScreen"}},
        {false, "/activation?hote=ftp%3A%2F%2Fa.fr&t=abc", "/installation", -1, {"SetupScreen"}},
        {true,
         "/travail/kanban/carte/3?x=1",
         "/accueil/kanban/carte/3?x=1",
         0,
         {"HomeTab", "KanbanCardDetailScreen"}},
        {true, "/kanban/carte/3", "/kanban/carte/3", -1, {"KanbanCardDetailScreen"}},
        {true, "/reseaux/posts/nouveau", "/reseaux/posts/nouveau", -1, {"PostReseauEditeurScreen"}},
        {true, "/mes-agents", "/messagerie?volet=discussions", 1, {"MessagingTab"}},
        {true, "/recherche/mes-agents", "/messagerie?volet=discussions", 1, {"MessagingTab"}},
        {true, "/agent/compta?question=ok", "/messagerie?volet=discussions", 1, {"MessagingTab"}},
        {true, "/web?url=%2Fadmin%2F", "/web?url=%2Fadmin%2F", -1, {"EcranAdminNatifPage"}},
        {true,
         "/applications/crm/fiche/contact/9",
         "/applications/crm/fiche/contact/9",
         3,
         {"AppsTab", "CrmFicheScreen"}},
        {true, "/nulle-part", "/nulle-part", -1, {"SplashPage"}},
        {true, "/accueil/nulle-part", "/accueil/nulle-part", -1, {"SplashPage"}},
    };
    int agents = 0;
    AppRouter::crochets().demanderAgent = [&agents](const RouteContext &c) {
        EXPECT_EQ(c.param(QStringLiteral("cle")), QStringLiteral("compta"));
        EXPECT_EQ(c.queryText(QStringLiteral("question")), QStringLiteral("ok"));
        ++agents;
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.demande);
        AppSession::instance().setUser(c.connecte ? std::optional(utilisateur()) : std::nullopt);
        const auto r = AppRouter::resoudre(QString::fromUtf8(c.demande));
        const RouteMatch *m = std::get_if<RouteMatch>(&r);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->location, QString::fromUtf8(c.location));
        EXPECT_EQ(m->branch, c.branche);
        QStringList ecrans;
        for (const auto &page : m->pages)
            ecrans << page.first->ecran;
        EXPECT_EQ(ecrans, c.ecrans);
    }
    EXPECT_EQ(agents, 1);

    // Parameters: a card id that is not a number reads as 0; the query stays with the page.
    AppSession::instance().setUser(utilisateur());
    const auto carte =
        std::get<RouteMatch>(AppRouter::resoudre(QStringLiteral("/accueil/kanban/carte/abc")));
    EXPECT_EQ(carte.pages.back().second.intId(), 0);
    const auto devis =
        std::get<RouteMatch>(AppRouter::resoudre(QStringLiteral("/devis/12?relancer=1")));
    EXPECT_EQ(devis.pages.back().second.intId(), 12);
    EXPECT_TRUE(devis.pages.back().second.flagQuery(QStringLiteral("relancer")));
    const auto module =
        std::get<RouteMatch>(AppRouter::resoudre(AppRoutes::module(QStringLiteral("ma clé"))));
    EXPECT_EQ(module.pages.back().second.param(QStringLiteral("id")), QStringLiteral("ma clé"));
}

TEST_F(RouterTest, SignedOutAdminLocationWaitsAndRedirectsStopAfterFive)
{
    AppSession::instance().setUser(std::nullopt);
    (void)AppRouter::resoudre(QStringLiteral("/admin/crm/contact/4/?onglet=notes"));
    EXPECT_EQ(AppRouter::lienARejouer(), QStringLiteral("/admin/crm/contact/4/?onglet=notes"));

    // Signed in, admin locations go through the mapping: a chain of n redirects.
    AppSession::instance().setUser(utilisateur());
    AppRouter::crochets().locationFor = [](const QString &loc) -> std::optional<QString> {
        const int n = loc.mid(7).toInt();
        return n < 5 ? QStringLiteral("/admin/%1").arg(n + 1) : QStringLiteral("/accueil");
    };
    const auto cinq = AppRouter::resoudre(QStringLiteral("/admin/1"));  // 1→…→5→/accueil: 5
    ASSERT_TRUE(std::holds_alternative<RouteMatch>(cinq));
    EXPECT_EQ(std::get<RouteMatch>(cinq).location, QStringLiteral("/accueil"));
    const auto six = AppRouter::resoudre(QStringLiteral("/admin/0"));
    EXPECT_TRUE(std::holds_alternative<RouteFailure>(six));

    // A failed navigation leaves the screen as it was.
    AppRouter::go(QStringLiteral("/recherche"));
    AppRouter::go(QStringLiteral("/admin/0"));
    EXPECT_EQ(AppRouter::location(), QStringLiteral("/recherche"));
}

TEST_F(RouterTest, PushCompletesWhenThePageClosesInsideTheTabOrAtRoot)
{
    AppRouter::go(QStringLiteral("/messagerie"));
    ASSERT_TRUE(vue()->coqueAffichee());
    QWidget *onglet = vue()->coque()->navigateur(vue()->coque()->index())->currentWidget();
    EXPECT_EQ(onglet ? onglet->objectName() : QString(), QStringLiteral("ChatListScreen"));

    // A detail location pushed while a tab is shown opens inside that tab.
    auto dansOnglet = AppRouter::empiler(AppRoutes::carte(7));
    EXPECT_EQ(AppRouter::location(), QStringLiteral("/messagerie/kanban/carte/7"));
    EXPECT_EQ(AppRouter::cheminCourant(), QStringLiteral("/messagerie"));
    EXPECT_EQ(vue()->racine()->depth(), 1);
    EXPECT_EQ(ecranCourant(), QStringLiteral("KanbanCardDetailScreen"));

    // A root page over it; a card pushed from there opens at root, unchanged.
    auto visio = AppRouter::empiler(AppRoutes::reunion(QStringLiteral("abc")));
    EXPECT_EQ(AppRouter::cheminCourant(), QStringLiteral("/visio/abc"));
    EXPECT_EQ(AppRouter::ongletCourant(), std::nullopt);
    EXPECT_EQ(AppRouter::dansLOnglet(AppRoutes::carte(8)), QStringLiteral("/kanban/carte/8"));

    EXPECT_TRUE(AppRouter::pop(QStringLiteral("rejoint")));
    EXPECT_EQ(test::runTask(std::move(visio)).toString(), QStringLiteral("rejoint"));
    EXPECT_TRUE(AppRouter::pop(42));
    EXPECT_EQ(test::runTask(std::move(dansOnglet)).toInt(), 42);
    EXPECT_EQ(AppRouter::location(), QStringLiteral("/messagerie"));
    EXPECT_FALSE(AppRouter::peutReculer());

    // A system action runs and completes at once with nothing; nothing is pushed.
    QString action;
    AppRouter::crochets().executerAction = [&action](const QString &l) { action = l; };
    EXPECT_FALSE(test::runTask(AppRouter::empiler(QStringLiteral("/action/creer"))).isValid());
    EXPECT_EQ(action, QStringLiteral("/action/creer"));
    EXPECT_EQ(AppRouter::location(), QStringLiteral("/messagerie"));
}

TEST_F(RouterTest, TabStacksSurviveTabSwitches)
{
    AppRouter::go(QStringLiteral("/accueil"));
    launch(nullptr, AppRouter::empiler(AppRoutes::carte(5)));
    QWidget *carte = vue()->coque()->navigateur(0)->currentWidget();
    AppRouter::allerBranche(2);
    EXPECT_EQ(AppRouter::location(), QStringLiteral("/recherche"));
    EXPECT_EQ(ecranCourant(), QStringLiteral("RechercheTab"));
    AppRouter::allerBranche(0);
    EXPECT_EQ(AppRouter::location(), QStringLiteral("/accueil/kanban/carte/5"));
    EXPECT_EQ(vue()->coque()->navigateur(0)->currentWidget(), carte);
    EXPECT_EQ(vue()->coque()->navigateur(0)->depth(), 2);

    // Going to the tab itself starts its stack again from the tab's root page.
    AppRouter::go(QStringLiteral("/accueil"));
    EXPECT_EQ(vue()->coque()->navigateur(0)->depth(), 1);
}

TEST_F(RouterTest, SignOutRedirectsTheCurrentLocationAtOnce)
{
    AppRouter::go(QStringLiteral("/applications"));
    AppSession::instance().setUser(std::nullopt);
    EXPECT_EQ(AppRouter::location(), QStringLiteral("/"));
    EXPECT_EQ(ecranCourant(), QStringLiteral("SplashPage"));
}

TEST_F(RouterTest, EnteringTheAppReplaysThePendingLocation)
{
    AppRouter::garderLien(AppRoutes::carte(3));
    AppRouter::entrerDansLApp();
    EXPECT_EQ(AppRouter::location(), QStringLiteral("/accueil"));
    test::pumpEvents();
    EXPECT_EQ(AppRouter::location(), QStringLiteral("/accueil/kanban/carte/3"));
    EXPECT_FALSE(AppRouter::lienARejouer());

    AppRouter::garderLien(QStringLiteral("/messagerie?volet=appels"));
    AppRouter::entrerDansLApp();
    EXPECT_EQ(AppRouter::location(), QStringLiteral("/messagerie?volet=appels"));
    AppRouter::garderLien(QStringLiteral("/installation"));
    AppRouter::entrerDansLApp();
    test::pumpEvents();
    EXPECT_EQ(AppRouter::location(), QStringLiteral("/accueil"));
}

TEST_F(RouterTest, BackAndForwardFollowTheRouter)
{
    HistoriqueMac &h = HistoriqueMac::instance();
    AppRouter::go(QStringLiteral("/accueil"));
    h.reinitialiser();
    const QString a = QStringLiteral("/accueil");
    const QString b = QStringLiteral("/accueil/kanban/carte/1");
    const QString c = QStringLiteral("/visio/r2");
    launch(nullptr, AppRouter::empiler(AppRoutes::carte(1)));
    launch(nullptr, AppRouter::empiler(AppRoutes::reunion(QStringLiteral("r2"))));
    EXPECT_EQ(AppRouter::location(), c);

    struct Pas {
        bool avant;
        QString location;
        bool peutAvancer;
    };
    for (const Pas &p :
         {Pas{false, b, true}, Pas{false, a, true}, Pas{true, b, true}, Pas{true, c, false}}) {
        p.avant ? h.avancer() : h.reculer();
        EXPECT_EQ(AppRouter::location(), p.location);
        EXPECT_EQ(h.peutAvancer(), p.peutAvancer);
    }
    // Forward rebuilt the stack for C alone. From B after one back, opening D empties the
    // forward history.
    EXPECT_FALSE(h.peutReculer());
    AppRouter::go(a);
    launch(nullptr, AppRouter::empiler(AppRoutes::carte(1)));
    launch(nullptr, AppRouter::empiler(AppRoutes::reunion(QStringLiteral("r2"))));
    h.reculer();
    EXPECT_TRUE(h.peutAvancer());
    launch(nullptr, AppRouter::empiler(AppRoutes::commande(4)));
    EXPECT_EQ(AppRouter::location(), QStringLiteral("/accueil/commandes/4"));
    EXPECT_FALSE(h.peutAvancer());

    // Back with nothing to pop does nothing and sets no flag.
    AppRouter::go(QStringLiteral("/recherche"));
    h.reculer();
    EXPECT_FALSE(h.enArriere());
    EXPECT_EQ(AppRouter::location(), QStringLiteral("/recherche"));
}

TEST(EspacesMenusTest, SameNamesKeepTheRevision)
{
    EspacesMenus &e = EspacesMenus::instance();
    const int avant = e.revision();
    int choisi = -1;
    e.poser({QStringLiteral("Ma journée"), QStringLiteral("Messagerie")}, [](int) {});
    e.poser({QStringLiteral("Ma journée"), QStringLiteral("Messagerie")},
            [&choisi](int i) { choisi = i; });
    EXPECT_EQ(e.revision(), avant + 1);
    e.choisir()(1);
    EXPECT_EQ(choisi, 1);
    e.poser({}, {});
}

TEST(RouterFicheTest, DetailPathsFollowTheirPrefixes)
{
    for (const char *oui : {"/dev", "/dev/suivi", "/dev?x=1", "/devis/3", "/kanban/carte/1", "/web",
                            "/reglages/notifications", "/stock/nfc/ab"})
        EXPECT_TRUE(AppRouter::estFiche(QString::fromUtf8(oui))) << oui;
    for (const char *non :
         {"/devx", "/webmail", "/avoirs/2", "/natif", "/mes-agents", "/drive/fichier/1"})
        EXPECT_FALSE(AppRouter::estFiche(QString::fromUtf8(non))) << non;
}
