// App's menu description drawn by Runner's menu bar, over the real channel pair.

#include "app/barre_menus_app.h"
#include "runner/barre_menus.h"
#include "runner/runner_test_support.h"

#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

namespace brivo::runner {
namespace {

QMenu *menu(QMenuBar *barre, const QString &titre)
{
    for (QAction *a : barre->actions())
        if (a->text() == titre)
            return a->menu();
    return nullptr;
}

QAction *item(QMenu *m, const QString &titre)
{
    for (QAction *a : m->actions())
        if (a->text() == titre)
            return a;
    return nullptr;
}

TEST(BarreMenusAppRunner, DescriptionBecomesTheWindowMenuBar)
{
    test::CoteApp app;
    app.fenetre.resize(900, 560);
    app.fenetre.show();
    BarreMenusNative::reinitialiser();
    BarreMenusNative::setMessagerie(&app.paire.appEnd());

    EtatMenus etat;
    etat.connecte = true;
    etat.theme = ThemeMode::Light;
    etat.choisirSection = [](int) {};
    etat.sections = {QStringLiteral("Ma journée"), QStringLiteral("Messagerie"),
                     QStringLiteral("Apps")};
    etat.serveurs = {{QStringLiteral("a"), QStringLiteral("Atelier Brun")},
                     {QStringLiteral("b"), QStringLiteral("Dupont & fils")}};
    etat.serveurActif = QStringLiteral("a");
    QStringList choisis;
    const AgirMenu agir = [&choisis](const QString &c, const QString &a) {
        choisis << c + u' ' + a;
    };
    brivo::test::runTask(BarreMenusNative::poser(construireMenus(etat, agir)));

    QMenuBar *barre = app.fenetre.menuBar();
    ASSERT_TRUE(brivo::test::waitUntil(
        [barre]() { return menu(barre, QStringLiteral("Espace")) != nullptr; }));
    QStringList titres;
    for (QAction *a : barre->actions())
        titres << a->text();
    EXPECT_EQ(titres, (QStringList{"Brivo DAV", "Fichier", "Édition", "Présentation", "Aller",
                                   "Espace", "Fenêtre", "Aide"}));

    // Command shortcuts use Ctrl here; roles the desktop has no command for are disabled.
    QMenu *appMenu = menu(barre, QStringLiteral("Brivo DAV"));
    EXPECT_EQ(item(appMenu, QStringLiteral("Quitter Brivo DAV"))->shortcut(),
              QKeySequence(Qt::CTRL | Qt::Key_Q));
    EXPECT_FALSE(item(appMenu, QStringLiteral("Masquer les autres"))->isEnabled());
    EXPECT_FALSE(item(appMenu, QStringLiteral("Services"))->isEnabled());
    QMenu *aller = menu(barre, QStringLiteral("Aller"));
    EXPECT_EQ(item(aller, QStringLiteral("Messagerie"))->shortcut(),
              QKeySequence(Qt::CTRL | Qt::Key_2));
    EXPECT_FALSE(item(aller, QStringLiteral("Précédent"))->isEnabled());

    // Choosing an item reaches App's action through "action".
    item(aller, QStringLiteral("Assistant IA"))->trigger();
    ASSERT_TRUE(brivo::test::waitUntil([&choisis]() { return !choisis.isEmpty(); }));
    EXPECT_EQ(choisis, QStringList{QStringLiteral("pousser /assistant")});

    QMenu *espace = menu(barre, QStringLiteral("Espace"));
    EXPECT_TRUE(item(espace, QStringLiteral("Atelier Brun"))->isChecked());
    EXPECT_FALSE(item(espace, QStringLiteral("Atelier Brun"))->isEnabled());

    brivo::test::saveScreenshot(&app.fenetre, QStringLiteral("barre_menus_fenetre"));
    aller->popup(app.fenetre.mapToGlobal(QPoint(200, 30)));
    brivo::test::pumpEvents();
    brivo::test::saveScreenshot(aller, QStringLiteral("barre_menus_aller"));
    aller->hide();
    espace->popup(app.fenetre.mapToGlobal(QPoint(260, 30)));
    brivo::test::pumpEvents();
    brivo::test::saveScreenshot(espace, QStringLiteral("barre_menus_espace"));
    espace->hide();
    BarreMenusNative::reinitialiser();
}

}  // namespace
}  // namespace brivo::runner
