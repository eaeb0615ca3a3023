#include "app/routeur/coque_onglets.h"

#include "app/demarrage/splash_mark.h"
#include "app/demarrage/splash_page.h"
#include "app/pages/page_message.h"
#include "app/routeur/app_router.h"
#include "app/routeur/app_routes.h"
#include "app/routeur/ecrans_routes.h"
#include "app/routeur/router_view.h"
#include "core/session/app_session.h"
#include "core/storage/preferences_store.h"
#include "design/kit/brivo_motion.h"
#include "design/kit/navigator.h"
#include "design/kit/screen_task.h"
#include "design/kit/window_root.h"
#include "features/home/home_shell.h"
#include "features/home/home_tab.h"
#include "testing/brivo_test.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace brivo;

namespace {

UserModel camille()
{
    Json json = Json::parse(R"({"id": 1, "email": "camille.durand@brivo-demo.fr", "is_staff": true,
        "dashboard_sections": [{"id": "ventes", "label": "Ventes", "modules": [
            {"id": "crm", "label": "CRM", "mobile_route": "crm"},
            {"id": "users", "label": "Contacts"},
            {"id": "pubs", "label": "Publications", "mobile_route": "publications"}]}],
        "staff_permissions": {"crm": true}})");
    return *UserModel::fromJson(json);
}

class CoqueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        BrivoMotion::setReduced(true);
        AppRouter::reinitialiser();
        AppSession::instance().setUser(camille());
        racine_ = std::make_unique<WindowRoot>();
        racine_->resize(1180, 760);
        racine_->show();
        QPointer<QWidget> vue = AppRouter::instance().view();
        launch(nullptr,
               racine_->navigator()->push(Route{
                   QStringLiteral("app"), [vue](const QVariant &) -> QWidget * { return vue; }}));
    }
    void TearDown() override
    {
        AppRouter::reinitialiser();
        racine_.reset();
        AppSession::instance().setUser(std::nullopt);
        BrivoMotion::setReduced(false);
    }
    static PageMessage *message()
    {
        auto *vue = qobject_cast<RouterView *>(AppRouter::instance().view());
        QWidget *w = vue->racine()->currentWidget();
        if (vue->coqueAffichee())
            w = vue->coque()->navigateur(vue->coque()->index())->currentWidget();
        if (auto *m = qobject_cast<PageMessage *>(w))
            return m;
        return w ? w->findChild<PageMessage *>() : nullptr;
    }
    std::unique_ptr<WindowRoot> racine_;
};

}  // namespace

TEST_F(CoqueTest, TheFourTabsAndTheirPages)
{
    AppRouter::go(AppRoutes::kAccueil);
    auto *coque = racine_->findChild<home::HomeShell *>();
    ASSERT_NE(coque, nullptr);
    const char *noms[] = {"coque_accueil", "coque_messagerie", "coque_recherche",
                          "coque_applications"};
    for (int i = 0; i < 4; ++i) {
        // The sidebar lists home, messaging and apps; search is reached by its location.
        if (home::HomeShell::positionDe(i) >= 0)
            coque->allerA(home::HomeShell::positionDe(i));
        else
            AppRouter::go(AppRouter::kOnglets[i]);
        EXPECT_EQ(AppRouter::brancheCourante(), i);
        EXPECT_EQ(AppRouter::location(), AppRouter::kOnglets[i]);
        test::pumpEvents();
        if (i == 0)
            EXPECT_NE(racine_->findChild<home::HomeTab *>(), nullptr);
        else if (i == 3)
            EXPECT_NE(racine_->findChild<home::AppsTab *>(), nullptr);
        else if (i == 1)
            EXPECT_NE(racine_->findChild<QWidget *>(QStringLiteral("ChatListScreen")), nullptr);
        else {
            ASSERT_NE(message(), nullptr);
            EXPECT_EQ(message()->texte(), EcransRoutes::kTexteAbsent);
        }
        test::saveScreenshot(racine_.get(), QString::fromLatin1(noms[i]));
    }
}

TEST_F(CoqueTest, DetailAndModulePages)
{
    AppRouter::go(AppRoutes::kAccueil);
    launch(nullptr, AppRouter::empiler(AppRoutes::carte(12)));
    EXPECT_EQ(AppRouter::location(), QStringLiteral("/accueil/kanban/carte/12"));
    test::pumpEvents();
    test::saveScreenshot(racine_.get(), QStringLiteral("coque_fiche"));

    // A module listed for the user but without a native screen, one with a native screen not
    // yet in the app, one not listed.
    struct Cas {
        QString cle, titre, texte;
    };
    const std::vector<Cas> cas = {
        {QStringLiteral("crm"), QStringLiteral("CRM"),
         QStringLiteral("Ce module n’a pas encore d’écran dans l’app.")},
        {QStringLiteral("users"), EcransRoutes::kTitreAbsent, EcransRoutes::kTexteAbsent},
        {QStringLiteral("pubs"), QStringLiteral("Publications"),
         QStringLiteral("Permission Publications requise.")},
        {QStringLiteral("crm_pipeline"), EcransRoutes::kTitreAbsent,
         EcransRoutes::kTexteAbsent},  // fallback
        {QStringLiteral("stock"), QStringLiteral("Module indisponible"),
         QStringLiteral("Ce module n’est pas ouvert à ton rôle. Demande-le à ton administrateur.")},
    };
    for (const Cas &c : cas) {
        AppRouter::go(AppRoutes::kApplications);
        launch(nullptr, AppRouter::empiler(AppRoutes::module(c.cle)));
        ASSERT_NE(message(), nullptr) << c.cle.toStdString();
        EXPECT_EQ(message()->titre(), c.titre);
        EXPECT_EQ(message()->texte(), c.texte);
        if (c.cle == QStringLiteral("crm")) {
            test::pumpEvents();
            test::saveScreenshot(racine_.get(), QStringLiteral("coque_module"));
        }
    }
    // The module page follows the user: signing out shows "Session expirée" at once.
    AppRouter::go(AppRoutes::module(QStringLiteral("crm")));
    AppSession::instance().setUser(std::nullopt);
    // Signed out, the router leaves for "/"; the page itself had switched first.
    EXPECT_EQ(AppRouter::location(), QStringLiteral("/"));
}

TEST(SplashSceneTest, LogoSceneOnTheFakeClock)
{
    FakeClock horloge;
    Clock::setInstance(&horloge);
    QTemporaryDir dir;
    PreferencesStore::setInstance(
        std::make_shared<PreferencesStore>(dir.filePath(QStringLiteral("p.json"))));
    // The decision waits on a migration that never ends, so the scene stays on screen.
    SplashPage::sources().migrer = []() -> QCoro::Task<bool> {
        co_await delay(3600LL * 1000 * 24);
        co_return false;
    };
    {
        SplashPage page;
        page.resize(1000, 700);
        test::pumpEvents();
        ASSERT_TRUE(page.scene());
        EXPECT_EQ(PreferencesStore::instance().boolean(SplashPage::kLogoVu), true);
        EXPECT_DOUBLE_EQ(page.halo(), 0.55);
        horloge.advance(SplashPage::kEntreeDelaiMs + SplashPage::kEntreeMs);
        test::pumpEvents();
        EXPECT_DOUBLE_EQ(page.entree(), 1.0);
        EXPECT_DOUBLE_EQ(page.halo(), 1.0);
        test::saveScreenshot(&page, QStringLiteral("splash_scene"));
    }
    EXPECT_DOUBLE_EQ(SplashMark::coteHalo(0), 202.4);
    EXPECT_DOUBLE_EQ(SplashMark::coteHalo(1), 220);
    SplashPage::reinitialiserSources();
    PreferencesStore::setInstance(nullptr);
    Clock::setInstance(nullptr);
}
