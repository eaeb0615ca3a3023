#include "runner/barre_menus.h"

#include "runner/boite_a_propos.h"
#include "runner/runner_test_support.h"

#include <QLabel>
#include <QMenuBar>
#include <QTest>

namespace brivo::runner {
namespace {

using test::CoteApp;

class BarreMenusTest : public ::testing::Test {
protected:
    void poser(ChannelValue description)
    {
        brivo::test::runTask(menus.invokeMethod("poser", std::move(description)));
    }
    QMenu *menu(int i) const { return app.fenetre.menuBar()->actions().at(i)->menu(); }

    CoteApp app;
    MethodChannel menus{BarreMenus::kCanal, &app.paire.appEnd()};
    FakeMethodHandler actions{&app.paire.appEnd(), BarreMenus::kCanal};
};

ChannelValue el(std::initializer_list<ChannelMap::Entry> entrees)
{
    return ChannelValue::map(entrees);
}

TEST_F(BarreMenusTest, BuildsTheDescribedBarAndReportsChosenItems)
{
    poser(ChannelValue::list({
        el({{"titre", "Brivo"},
            {"role", "app"},
            {"elements", ChannelValue::list({
                             el({{"titre", "À propos"}, {"role", "aPropos"}}),
                             el({{"separateur", true}, {"titre", "ignoré"}}),
                             el({{"titre", "Réglages…"},
                                 {"id", "m0"},
                                 {"raccourci", el({{"touche", ","}, {"cmd", true}})}}),
                         })}}),
        el({{"titre", "Édition"},
            {"elements",
             ChannelValue::list({
                 el({{"titre", "Précédent"},
                     {"id", "m1"},
                     {"etat", "on"},
                     {"raccourci", el({{"touche", "gauche"}, {"cmd", true}, {"maj", true}})}}),
                 el({{"titre", "Inactif"}, {"id", "m2"}, {"actif", false}, {"etat", "mixte"}}),
                 el({{"titre", "Rôle et id"}, {"role", "zoom"}, {"id", "m9"}}),
                 el({{"titre", "Sous-menu"},
                     {"id", "m8"},
                     {"role", "zoom"},
                     {"actif", false},
                     {"raccourci", el({{"touche", "x"}, {"cmd", false}})},
                     {"sousMenu", ChannelValue::list({el({{"titre", "Dedans"}, {"id", "m3"}})})}}),
                 el({{"titre", "Sans touche"}, {"id", "m4"}, {"raccourci", el({{"cmd", true}})}}),
                 el({{"titre", "Autres"}, {"role", "masquerAutres"}}),
             })}}),
        el({{"titre", "Fenêtre"},
            {"role", "fenetre"},
            {"elements",
             ChannelValue::list({el({{"titre", "Plein écran"}, {"role", "pleinEcran"}})})}}),
    }));
    QMenuBar *bar = app.fenetre.menuBar();
    ASSERT_EQ(bar->actions().size(), 3);
    EXPECT_EQ(bar->actions().at(1)->text(), "Édition");

    const QList<QAction *> brivo = menu(0)->actions();
    ASSERT_EQ(brivo.size(), 3);
    EXPECT_TRUE(brivo[1]->isSeparator());
    EXPECT_EQ(brivo[2]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Comma));

    const QList<QAction *> edition = menu(1)->actions();
    EXPECT_TRUE(edition[0]->isChecked());
    EXPECT_EQ(edition[0]->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Left));
    EXPECT_FALSE(edition[1]->isEnabled());
    EXPECT_FALSE(edition[1]->isChecked());
    EXPECT_FALSE(edition[1]->icon().isNull());  // the mixed mark
    EXPECT_TRUE(edition[3]->menu() != nullptr);
    EXPECT_FALSE(edition[3]->isEnabled());
    EXPECT_EQ(edition[3]->shortcut(), QKeySequence(Qt::Key_X));
    EXPECT_TRUE(edition[4]->shortcut().isEmpty());
    EXPECT_FALSE(edition[5]->isEnabled());  // no such command here

    for (QAction *a :
         {brivo[2], edition[0], edition[1], edition[2], edition[3]->menu()->actions().at(0)})
        a->trigger();
    brivo::test::pumpEvents();
    const std::vector<MethodCall> attendu{{"action", "m0"}, {"action", "m1"}, {"action", "m3"}};
    EXPECT_EQ(actions.calls(), attendu);  // disabled, role-and-id and submenu items send nothing
}

TEST_F(BarreMenusTest, FullScreenItemFollowsTheWindow)
{
    poser(ChannelValue::list(
        {el({{"titre", "Fenêtre"},
             {"role", "fenetre"},
             {"elements", ChannelValue::list({el({{"titre", "x"}, {"role", "pleinEcran"}})})}})}));
    QAction *item = menu(0)->actions().at(0);
    BarreMenus::partage().valider(menu(0));
    EXPECT_FALSE(item->isEnabled());  // hidden window
    app.fenetre.show();
    BarreMenus::partage().valider(menu(0));
    EXPECT_TRUE(item->isEnabled());
    EXPECT_EQ(item->text(), BarreMenus::kPasserPleinEcran);
    item->trigger();
    brivo::test::pumpEvents();
    EXPECT_TRUE(app.fenetre.isFullScreen());
    EXPECT_EQ(item->text(), BarreMenus::kQuitterPleinEcran);
}

TEST_F(BarreMenusTest, BadDescriptionsChangeNothing)
{
    poser(ChannelValue::list({el({{"titre", "Un"}})}));
    poser("pas une liste");
    poser(ChannelValue::list({el({{"titre", "Deux"}}), 3}));
    ASSERT_EQ(app.fenetre.menuBar()->actions().size(), 1);
    EXPECT_EQ(app.fenetre.menuBar()->actions().at(0)->text(), "Un");
    EXPECT_THROW(brivo::test::runTask(menus.invokeMethod("autre")), ChannelNotImplemented);
    poser(ChannelList{});
    EXPECT_TRUE(app.fenetre.menuBar()->actions().isEmpty());
}

TEST_F(BarreMenusTest, ScreenshotOfTheInitialBar)
{
    app.fenetre.resize(1000, 640);
    app.fenetre.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&app.fenetre));
    EXPECT_EQ(app.fenetre.menuBar()->actions().at(0)->text(), "Brivo");
    EXPECT_FALSE(brivo::test::saveScreenshot(&app.fenetre, "runner_fenetre").isEmpty());
}

// "À propos": one box modal to the window, with the icon, the name and the version.
TEST_F(BarreMenusTest, AboutBoxShowsNameVersionAndIcon)
{
    app.fenetre.resize(900, 560);
    app.fenetre.show();
    poser(ChannelValue::list({el(
        {{"titre", "Brivo DAV"},
         {"role", "app"},
         {"elements",
          ChannelValue::list({el({{"titre", "À propos de Brivo DAV"}, {"role", "aPropos"}})})}})}));
    menu(0)->actions().at(0)->trigger();
    menu(0)->actions().at(0)->trigger();  // a second choice raises the same box
    brivo::test::pumpEvents();
    const auto boites = app.fenetre.findChildren<BoiteAPropos *>();
    ASSERT_EQ(boites.size(), 1);
    BoiteAPropos *boite = boites.front();
    EXPECT_TRUE(boite->isVisible());
    EXPECT_EQ(boite->windowModality(), Qt::WindowModal);
    EXPECT_EQ(boite->windowTitle(), QStringLiteral("À propos de Brivo DAV"));
    EXPECT_EQ(boite->findChild<QLabel *>(QStringLiteral("nom"))->text(),
              QStringLiteral("Brivo DAV"));
    EXPECT_EQ(boite->findChild<QLabel *>(QStringLiteral("version"))->text(),
              QStringLiteral("Version ") + QCoreApplication::applicationVersion());
    EXPECT_FALSE(boite->findChild<QLabel *>(QStringLiteral("icone"))->pixmap().isNull());
    EXPECT_GE(boite->width(), 300);
    brivo::test::saveScreenshot(boite, QStringLiteral("boite_a_propos"));
    boite->accept();
}

}  // namespace
}  // namespace brivo::runner
