#include "features/setup/controles/cadre_accueil.h"
#include "features/setup/controles/coche_animee.h"

#include "design/components/brivo_button.h"
#include "design/kit/brivo_motion.h"
#include "design/kit/navigator.h"
#include "design/kit/screen_task.h"

#include "testing/brivo_test.h"

#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QSignalSpy>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace brivo::setup {
namespace {

// A navigator holding a root page and, above it, a frame built by `fabrique`.
class CadreTest : public ::testing::Test {
public:
    void SetUp() override
    {
        reduced_ = BrivoMotion::reduced();
        BrivoMotion::setReduced(true);
    }
    void TearDown() override
    {
        delete nav;
        BrivoMotion::setReduced(reduced_);
    }

    CadreAccueil *ouvrir(QSize taille, CadreAccueil::Options options, bool racine = true)
    {
        nav = new Navigator;
        nav->resize(taille);
        nav->show();
        if (racine)
            launch(nullptr, nav->push(Route{QStringLiteral("racine"), [](const QVariant &) {
                                                return new QLabel("racine");
                                            }}));
        launch(nullptr, nav->push(Route{QStringLiteral("cadre"), [options](const QVariant &) {
                                            return new CadreAccueil(options);
                                        }}));
        nav->finishTransition();
        test::pumpEvents();
        auto *cadre = qobject_cast<CadreAccueil *>(nav->currentWidget());
        EXPECT_NE(cadre, nullptr);
        return cadre;
    }

    Navigator *nav = nullptr;

private:
    bool reduced_ = false;
};

CadreAccueil::Options avecOrbe(QPointer<QLabel> *orbe, QPointer<QLineEdit> *champ = nullptr)
{
    CadreAccueil::Options o;
    o.contenu = [orbe, champ](bool) {
        auto *w = new QWidget;
        auto *col = new QVBoxLayout(w);
        *orbe = new QLabel(QStringLiteral("orbe"), w);
        CadreAccueil::marquerOrbe(*orbe);
        col->addWidget(*orbe);
        auto *edit = new QLineEdit(w);
        if (champ)
            *champ = edit;
        col->addWidget(edit);
        return w;
    };
    return o;
}

TEST_F(CadreTest, SidePanelFromNineHundredSixty)
{
    struct Cas {
        const char *nom;
        QSize taille;
        bool volet, compact;
    };
    const Cas cas[] = {{"compact", {640, 480}, false, true},
                       {"haut de 499", {800, 499}, false, true},
                       {"sans volet", {959, 600}, false, false},
                       {"large", {960, 600}, true, false},
                       {"très large", {1600, 900}, true, false}};
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        QPointer<QLabel> orbe;
        CadreAccueil *cadre = ouvrir(c.taille, avecOrbe(&orbe));
        ASSERT_NE(cadre, nullptr);
        EXPECT_EQ(cadre->large(), c.volet);
        EXPECT_EQ(cadre->compact(), c.compact);
        EXPECT_EQ(cadre->volet()->isVisible(), c.volet);
        EXPECT_EQ(orbe->isVisible(), !c.volet);  // the screen's own orb only without the panel
        if (c.volet) {
            EXPECT_EQ(cadre->volet()->width(), CadreAccueil::largeurVolet(c.taille.width()));
            EXPECT_EQ(cadre->defilement()->x(), cadre->volet()->width());
        }
        delete nav;
        nav = nullptr;
    }
    EXPECT_EQ(CadreAccueil::largeurVolet(960), 403);
    EXPECT_EQ(CadreAccueil::largeurVolet(2000), 560);
    EXPECT_EQ(CadreAccueil::largeurVolet(959), 0);
}

TEST_F(CadreTest, ResizingAcrossTheThresholdSwapsTheOrbs)
{
    QPointer<QLabel> orbe;
    CadreAccueil *cadre = ouvrir({1000, 700}, avecOrbe(&orbe));
    QSignalSpy spy(cadre, &CadreAccueil::largeChange);
    EXPECT_FALSE(orbe->isVisible());
    nav->resize(900, 700);
    test::pumpEvents();
    EXPECT_TRUE(orbe->isVisible());
    EXPECT_FALSE(cadre->volet()->isVisible());
    ASSERT_EQ(spy.size(), 1);
    EXPECT_FALSE(spy.at(0).at(0).toBool());
}

TEST_F(CadreTest, RetourSitsBesideThePanelAndEscapeGoesBack)
{
    QPointer<QLabel> orbe;
    CadreAccueil *cadre = ouvrir({1280, 800}, avecOrbe(&orbe));
    ASSERT_TRUE(cadre->fermable());
    BrivoButton *retour = cadre->boutonRetour();
    EXPECT_TRUE(retour->isVisible());
    EXPECT_EQ(retour->state().label, QStringLiteral("Retour"));
    EXPECT_EQ(retour->toolTip(), QStringLiteral("Retour (Échap)"));
    EXPECT_EQ(retour->x(), cadre->volet()->width() + 16);
    EXPECT_EQ(retour->y() + retour->height() / 2, 26);

    test::pressKey(cadre, Qt::Key_Escape);
    nav->finishTransition();
    test::pumpEvents();
    EXPECT_EQ(nav->depth(), 1);
}

TEST_F(CadreTest, RetourClearOfTheWindowControlsWithoutPanel)
{
    QPointer<QLabel> orbe;
    CadreAccueil *cadre = ouvrir({800, 600}, avecOrbe(&orbe));
    EXPECT_EQ(cadre->boutonRetour()->x(), 84);
}

TEST_F(CadreTest, NotClosableIgnoresEscape)
{
    QPointer<QLabel> orbe;
    CadreAccueil::Options o = avecOrbe(&orbe);
    o.fermable = false;
    CadreAccueil *cadre = ouvrir({1280, 800}, o);
    EXPECT_FALSE(cadre->boutonRetour()->isVisible());
    test::pressKey(cadre, Qt::Key_Escape);
    test::pumpEvents();
    EXPECT_EQ(nav->depth(), 2);
}

TEST_F(CadreTest, RootRouteIsNotClosableAndHeldBackFrameStays)
{
    QPointer<QLabel> orbe;
    CadreAccueil *seul = ouvrir({1280, 800}, avecOrbe(&orbe), false);
    EXPECT_FALSE(seul->fermable());
    delete nav;
    nav = nullptr;

    CadreAccueil *cadre = ouvrir({1280, 800}, avecOrbe(&orbe));
    bool occupe = true;
    cadre->setRetenir([&occupe] { return occupe; });
    test::pressKey(cadre, Qt::Key_Escape);
    test::pumpEvents();
    EXPECT_EQ(nav->depth(), 2);
    occupe = false;
    test::pressKey(cadre, Qt::Key_Escape);
    nav->finishTransition();
    EXPECT_EQ(nav->depth(), 1);
}

TEST_F(CadreTest, ReturnRunsThePrimaryActionEvenAfterAClickOnEmptySpace)
{
    QPointer<QLabel> orbe;
    QPointer<QLineEdit> champ;
    int actions = 0;
    CadreAccueil::Options o = avecOrbe(&orbe, &champ);
    o.actionPrincipale = [&actions] { ++actions; };
    CadreAccueil *cadre = ouvrir({1280, 800}, o);
    nav->activateWindow();
    test::pumpEvents();

    test::pressKey(cadre, Qt::Key_Return);
    test::pressKey(cadre, Qt::Key_Enter);
    EXPECT_EQ(actions, 2);

    // The field had the focus; a click on an empty part of the frame leaves it to the frame.
    champ->setFocus();
    test::click(cadre, QPoint(cadre->width() - 5, cadre->height() - 5));
    test::pumpEvents();
    QWidget *focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    EXPECT_TRUE(focus == cadre || cadre->isAncestorOf(focus));
    test::pressKey(focus, Qt::Key_Return);
    EXPECT_EQ(actions, 3);

    // Without a primary action Return does nothing.
    CadreAccueil::Options sans = avecOrbe(&orbe);
    delete nav;
    nav = nullptr;
    CadreAccueil *autre = ouvrir({1280, 800}, sans);
    test::pressKey(autre, Qt::Key_Return);
    EXPECT_EQ(actions, 3);
}

TEST_F(CadreTest, FrameTakesTheFocusWhenNothingHoldsIt)
{
    QPointer<QLabel> orbe;
    CadreAccueil *cadre = ouvrir({1280, 800}, avecOrbe(&orbe));
    nav->activateWindow();
    QApplication::setActiveWindow(nav);
    if (QWidget *f = QApplication::focusWidget())
        f->clearFocus();
    test::pumpEvents();
    QWidget *focus = QApplication::focusWidget();
    EXPECT_TRUE(focus == cadre || (focus && cadre->isAncestorOf(focus)));
}

TEST_F(CadreTest, ContentIsCentredAtMostItsWidth)
{
    QPointer<QLabel> orbe;
    CadreAccueil::Options o = avecOrbe(&orbe);
    o.largeurContenu = 440;
    CadreAccueil *cadre = ouvrir({1280, 800}, o);
    QWidget *contenu = cadre->contenu();
    EXPECT_EQ(contenu->width(), 440);
    const int gauche = contenu->mapTo(cadre, QPoint(0, 0)).x();
    const int zone = cadre->width() - cadre->volet()->width();
    EXPECT_NEAR(gauche - cadre->volet()->width(), (zone - 440) / 2, 2);
    test::saveScreenshot(cadre, QStringLiteral("cadre_accueil_1280x800"));

    delete nav;
    nav = nullptr;
    cadre = ouvrir({640, 480}, o);
    EXPECT_LE(cadre->contenu()->width(), 420);
    EXPECT_EQ(cadre->contenu()->mapTo(cadre, QPoint(0, 0)).x(), (640 - 420) / 2);
}

TEST(CocheAnimee, ElasticDiscThenTheStroke)
{
    EXPECT_DOUBLE_EQ(CocheAnimee::echelle(0), 0.0);
    EXPECT_DOUBLE_EQ(CocheAnimee::echelle(1), 1.0);
    double plusGrande = 0;
    for (int i = 0; i <= 100; ++i)
        plusGrande = std::max(plusGrande, CocheAnimee::echelle(i / 100.0));
    EXPECT_GT(plusGrande, 1.0);                // it overshoots, then settles
    EXPECT_EQ(CocheAnimee::trace(0.25), 0.0);  // nothing in the first 175 ms
    EXPECT_EQ(CocheAnimee::trace(175.0 / 700), 0.0);
    EXPECT_GT(CocheAnimee::trace(0.3), 0.0);
    EXPECT_DOUBLE_EQ(CocheAnimee::trace(1.0), 1.0);
    const QPolygonF p = CocheAnimee::chemin(QSizeF(100, 100));
    EXPECT_EQ(p.at(0), QPointF(26, 52));
    EXPECT_EQ(p.at(1), QPointF(44, 68));
    EXPECT_EQ(p.at(2), QPointF(74, 36));
}

TEST(CocheAnimee, ReducedMotionShowsItComplete)
{
    const bool avant = BrivoMotion::reduced();
    BrivoMotion::setReduced(true);
    CocheAnimee coche;
    EXPECT_EQ(coche.size(), QSize(104, 104));
    coche.show();
    EXPECT_DOUBLE_EQ(coche.progression(), 1.0);
    const BrivoTokens t = BrivoTokens::of(&coche);
    EXPECT_TRUE(test::paintsColour(&coche, t.success.qcolor()));
    test::saveScreenshot(&coche, QStringLiteral("coche_animee"));
    BrivoMotion::setReduced(avant);

    BrivoMotion::setReduced(false);
    CocheAnimee animee;
    animee.show();
    EXPECT_LT(animee.progression(), 1.0);  // the run has started, not jumped to its end
    BrivoMotion::setReduced(avant);
}

}  // namespace
}  // namespace brivo::setup
