#include "runner/main_window.h"

#include "runner/app_delegate.h"
#include "runner/barre_menus.h"
#include "runner/brivo_identite.h"
#include "runner/brivo_systeme.h"
#include "runner/canal_medias.h"
#include "runner/instance_unique.h"
#include "runner/plateau_bureau.h"
#include "runner/plateforme_accessibilite.h"
#include "runner/poste_build.h"
#include "runner/runner_test_support.h"
#include "runner/vision_photo.h"

#include <QCloseEvent>
#include <QFile>
#include <QTemporaryDir>
#include <QWindow>

namespace brivo::runner {
namespace {

using test::CoteApp;

TEST(MainWindowCadre, CentresAtMost1320By860OrFillsASmallerScreen)
{
    struct Cas {
        const char *nom;
        std::optional<QRect> zone;
        QRect attendu;
    };
    const Cas cas[] = {
        {"grand écran", QRect(0, 25, 1920, 1055), QRect(300, 122, 1320, 860)},
        {"petit écran", QRect(0, 25, 1280, 775), QRect(0, 25, 1280, 775)},
        {"aucun écran", std::nullopt, QRect(60, 20, 1320, 860)},
    };
    for (const Cas &c : cas)
        EXPECT_EQ(MainWindow::cadreCentre(c.zone), c.attendu) << c.nom;
}

TEST(MainWindowCadre, NextStartRestoresTheFrameOfThePreviousRun)
{
    QSettings().clear();
    const QRect cadre(140, 90, 1000, 700);
    {
        MainWindow premiere;
        premiere.restaurerCadre();
        premiere.show();
        premiere.setGeometry(cadre);
        brivo::test::pumpEvents();
    }
    ASSERT_TRUE(QSettings().contains(MainWindow::kCleCadre));
    MainWindow suivante;
    suivante.restaurerCadre();
    EXPECT_EQ(suivante.geometry().size(), cadre.size());
    EXPECT_EQ(suivante.geometry().topLeft(), cadre.topLeft());
}

TEST(MainWindowDemarrage, RegistersSystemPlatformMenusThenMac)
{
    CoteApp app;
    EXPECT_EQ(MainWindow::canauxEnregistres(),
              QStringList({BrivoVisionPhoto::kCanal, CanalMedias::kCanal, PosteBuildNatif::kCanal,
                           BrivoIdentite::kCanalCle, BrivoIdentite::kCanalCles,
                           BrivoSysteme::kCanal, PlateformeAccessibilite::kCanal,
                           BarreMenus::kCanal, PlateauBureau::kCanal, MainWindow::kCanalMac}));
    for (const QString &canal : MainWindow::canauxEnregistres())
        EXPECT_TRUE(app.paire.runnerEnd().hasHandler(canal)) << canal.toStdString();
}

TEST(MainWindowVisibilite, CloseButtonHidesAndFullScreenIsLeftFirst)
{
    CoteApp app;
    app.fenetre.show();
    brivo::test::pumpEvents();

    // A close: hidden, not closed; the process goes on.
    EXPECT_FALSE(app.fenetre.close());
    EXPECT_FALSE(app.fenetre.isVisible());

    app.appeler(QStringLiteral("montrer"));
    EXPECT_TRUE(app.fenetre.isVisible());
    EXPECT_EQ(app.evenementsDe(QStringLiteral("visible")).size(), 1u);

    app.fenetre.showFullScreen();
    brivo::test::pumpEvents();
    app.appeler(QStringLiteral("masquer"));
    brivo::test::pumpEvents();
    EXPECT_FALSE(app.fenetre.isFullScreen());
    EXPECT_FALSE(app.fenetre.isVisible());
    EXPECT_FALSE(app.fenetre.masquerApresPleinEcran());

    app.appeler(QStringLiteral("montrer"));
    EXPECT_TRUE(app.fenetre.isVisible());
    EXPECT_FALSE(app.fenetre.isFullScreen());
}

TEST(MainWindowDock, TwoBatchesAreFetchedTogetherInOrderThenTheListIsEmpty)
{
    CoteApp app;
    app.fenetre.recevoirFichiersDock({QStringLiteral("/a.pdf")});
    app.fenetre.recevoirFichiersDock({QStringLiteral("/b.png"), QStringLiteral("/c.txt")});
    EXPECT_EQ(app.evenementsDe(QStringLiteral("fichiersDock")).size(), 2u);
    EXPECT_TRUE(app.fenetre.isVisible());
    EXPECT_EQ(app.appeler(QStringLiteral("fichiersDock")),
              ChannelValue::list({"/a.pdf", "/b.png", "/c.txt"}));
    EXPECT_EQ(app.appeler(QStringLiteral("fichiersDock")), ChannelValue(ChannelList{}));
}

TEST(MainWindowRelance, ASecondLaunchForwardsItsFilesToTheRunningWindow)
{
    QTemporaryDir dossier;
    QTemporaryDir fichiers;
    const QString devis = fichiers.filePath(QStringLiteral("devis.pdf"));
    QFile f(devis);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("%PDF");
    f.close();

    CoteApp app;
    AppDelegate delegue;
    delegue.setFenetre(&app.fenetre);
    const QString prive = dossier.filePath(QStringLiteral("instance"));
    InstanceUnique premiere(prive);
    ASSERT_TRUE(premiere.devenirPrincipale());
    delegue.suivre(&premiere);
    EXPECT_EQ(QFile::permissions(prive) & 0x0077, 0);  // no group or other bits

    InstanceUnique seconde(prive);
    ASSERT_FALSE(seconde.devenirPrincipale());
    const DemandeLancement demande = lireArguments(
        {devis, QStringLiteral("/nexiste/pas.txt"), QStringLiteral("dadididi://action/note")});
    EXPECT_EQ(demande.fichiers, QStringList{devis});
    ASSERT_EQ(demande.liens.size(), 1u);
    ASSERT_TRUE(seconde.transmettre(demande));

    ASSERT_TRUE(brivo::test::waitUntil([&app]() { return !MainWindow::fichiersDock().isEmpty(); }));
    EXPECT_TRUE(app.fenetre.isVisible());
    EXPECT_EQ(app.evenementsDe(QStringLiteral("fichiersDock")).size(), 1u);
    EXPECT_EQ(app.appeler(QStringLiteral("fichiersDock")), ChannelValue::list({devis}));
}

}  // namespace
}  // namespace brivo::runner
