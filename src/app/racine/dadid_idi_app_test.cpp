#include "app/racine/dadid_idi_app.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLocale>

#include "app/barre_menus_app.h"
#include "app/racine/verrou_app.h"
#include "app/routeur/app_router.h"
#include "design/kit/brivo_motion.h"
#include "design/kit/navigator.h"
#include "design/kit/window_root.h"
#include "testing/brivo_test.h"

using namespace brivo;

// The root application shows the router at "/" under the app-lock gate, with the menu bar's
// follower, the title and the French locale; a lock covers every route, the start page included.
TEST(DadidIdiAppTest, ShowsTheRouterUnderTheLockGate)
{
    const QLocale localeAvant;
    BrivoMotion::setReduced(true);
    AppRouter::reinitialiser();
    test::runTask(VerrouApp::init());
    QWidget fenetre;
    auto *racine = new WindowRoot(&fenetre);
    racine->resize(900, 600);

    auto *app = new DadidIdiApp(racine);
    EXPECT_EQ(app->parent(), racine);
    EXPECT_EQ(fenetre.windowTitle(), QStringLiteral("Brivo DAV"));
    EXPECT_EQ(QLocale().name(), QStringLiteral("fr_FR"));
    EXPECT_NE(racine->findChild<BarreMenusApp *>(), nullptr);
    EXPECT_EQ(racine->navigator()->names(), QStringList{QStringLiteral("app")});
    auto *gate = qobject_cast<VerrouAppGate *>(racine->navigator()->currentWidget());
    ASSERT_NE(gate, nullptr);
    EXPECT_TRUE(gate->isAncestorOf(AppRouter::instance().view()));
    EXPECT_EQ(AppRouter::cheminCourant(), QStringLiteral("/"));

    VerrouApp::installer({[]() { return true; }, []() -> QWidget * { return new QLabel; }});
    EXPECT_NE(gate->couverture(), nullptr);
    VerrouApp::installer({});
    EXPECT_EQ(gate->couverture(), nullptr);

    AppRouter::reinitialiser();
    QLocale::setDefault(localeAvant);
    BrivoMotion::setReduced(false);
}
