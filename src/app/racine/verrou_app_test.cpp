#include "app/racine/verrou_app.h"
#include "app/racine/transition_theme.h"

#include "core/services/clock.h"
#include "design/kit/brivo_motion.h"
#include "testing/brivo_test.h"

#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

using namespace brivo;

TEST(VerrouAppGateTest, CoversTheAppOnlyWhileLocked)
{
    test::runTask(VerrouApp::init());
    QWidget fenetre;
    auto *champ = new QLineEdit;
    auto *gate = new VerrouAppGate(champ, &fenetre);
    gate->resize(640, 400);
    fenetre.show();
    // Nothing installed: the app goes through.
    EXPECT_FALSE(VerrouApp::verrouille());
    EXPECT_EQ(gate->couverture(), nullptr);
    EXPECT_TRUE(champ->isEnabled());

    bool verrouille = true;
    VerrouApp::installer({[&verrouille]() { return verrouille; },
                          []() -> QWidget * { return new QLabel(QStringLiteral("Verrouillé")); }});
    ASSERT_NE(gate->couverture(), nullptr);
    EXPECT_EQ(gate->couverture()->geometry(), gate->rect());
    EXPECT_FALSE(champ->isEnabled());
    gate->resize(800, 500);
    EXPECT_EQ(gate->couverture()->geometry(), gate->rect());

    verrouille = false;
    VerrouApp::signaler();
    EXPECT_EQ(gate->couverture(), nullptr);
    EXPECT_TRUE(champ->isEnabled());
    // A lock without a screen never locks.
    VerrouApp::installer({[]() { return true; }, {}});
    EXPECT_FALSE(VerrouApp::verrouille());
    VerrouApp::installer({});
}

TEST(TransitionThemeTest, FadesThePreviousLookOnTheClock)
{
    FakeClock horloge;
    Clock::setInstance(&horloge);
    QWidget fenetre;
    fenetre.resize(300, 200);
    fenetre.show();
    const auto voile = [&fenetre]() { return fenetre.findChild<TransitionTheme *>(); };
    int changements = 0;
    const auto changer = [&changements]() { ++changements; };

    TransitionTheme::appliquer(&fenetre, changer);
    EXPECT_EQ(changements, 1);
    ASSERT_NE(voile(), nullptr);
    EXPECT_DOUBLE_EQ(voile()->opacite(), 1.0);
    horloge.advance(TransitionTheme::kDureeMs / 2);
    EXPECT_GT(voile()->opacite(), 0.2);
    EXPECT_LT(voile()->opacite(), 0.8);
    // A second change during the fade replaces it.
    TransitionTheme::appliquer(&fenetre, changer);
    test::pumpEvents();
    EXPECT_EQ(fenetre.findChildren<TransitionTheme *>().size(), 1);
    horloge.advance(TransitionTheme::kDureeMs + 16);
    test::pumpEvents();
    EXPECT_EQ(voile(), nullptr);

    // Reduced motion, or a hidden window: the change is immediate.
    BrivoMotion::setReduced(true);
    TransitionTheme::appliquer(&fenetre, changer);
    BrivoMotion::setReduced(false);
    fenetre.hide();
    TransitionTheme::appliquer(&fenetre, changer);
    EXPECT_EQ(voile(), nullptr);
    EXPECT_EQ(changements, 4);
    Clock::setInstance(nullptr);
}
