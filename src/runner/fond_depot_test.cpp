#include "runner/fond_depot.h"

#include "runner/runner_test_support.h"

#include <QDragEnterEvent>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>

namespace brivo::runner {
namespace {

using test::CoteApp;

// A drag from the file manager, replayed as the events Qt delivers to the background.
class Glisser {
public:
    Glisser(FondDepot *fond, QMimeData *donnees) : fond_(fond), donnees_(donnees) {}

    bool entrer(QPointF p)
    {
        QDragEnterEvent e(p.toPoint(), Qt::CopyAction | Qt::MoveAction, donnees_, Qt::LeftButton,
                          {});
        QCoreApplication::sendEvent(fond_, &e);
        return e.isAccepted() && e.dropAction() != Qt::IgnoreAction;
    }
    bool bouger(QPointF p)
    {
        QDragMoveEvent e(p.toPoint(), Qt::CopyAction | Qt::MoveAction, donnees_, Qt::LeftButton,
                         {});
        QCoreApplication::sendEvent(fond_, &e);
        return e.isAccepted();
    }
    void sortir()
    {
        QDragLeaveEvent e;
        QCoreApplication::sendEvent(fond_, &e);
    }
    bool deposer(QPointF p)
    {
        QDropEvent e(p, Qt::CopyAction | Qt::MoveAction, donnees_, Qt::LeftButton, {});
        QCoreApplication::sendEvent(fond_, &e);
        return e.isAccepted();
    }

private:
    FondDepot *fond_;
    QMimeData *donnees_;
};

class FondDepotTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char *nom : {"a.pdf", "b.png", "c.txt"}) {
            QFile f(dossier.filePath(nom));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            fichiers << f.fileName();
        }
        donnees.setUrls({QUrl::fromLocalFile(fichiers[0]), QUrl::fromLocalFile(dossier.path()),
                         QUrl::fromLocalFile(fichiers[1]), QUrl::fromLocalFile(fichiers[2])});
        app.fenetre.resize(1000, 700);
        app.fenetre.show();
    }

    QTemporaryDir dossier;
    QStringList fichiers;
    QMimeData donnees;
    CoteApp app;
};

TEST_F(FondDepotTest, DropReachesAppAsHoverMovesDropThenExit)
{
    app.appeler("depotActif", true);
    Glisser glisser(app.fenetre.fond(), &donnees);
    ASSERT_TRUE(glisser.entrer({10, 20}));
    // Zones sent after the drag entered are the ones used for this drop.
    app.appeler(
        "depotDestinations",
        ChannelValue::list({ChannelValue::map({{"x", 10}, {"y", 20}, {"w", 100}, {"h", 50}}),
                            ChannelValue::map({{"x", 200}, {"y", 0}, {"w", 40}, {"h", 40}})}));
    ASSERT_TRUE(glisser.bouger({30, 40}));
    ASSERT_TRUE(glisser.deposer({31, 41}));

    EXPECT_EQ(app.nomsEvenements(),
              (std::vector<QString>{"depotSurvol", "depotSurvol", "depot", "depotSorti"}));
    const auto survols = app.evenementsDe("depotSurvol");
    const QString nomDossier = QFileInfo(dossier.path()).fileName();
    EXPECT_EQ(survols[0].arguments,
              ChannelValue::map(
                  {{"x", 10.0},
                   {"y", 20.0},
                   {"entrees", ChannelValue::list(
                                   {ChannelValue::map({{"nom", "a.pdf"}, {"dossier", false}}),
                                    ChannelValue::map({{"nom", nomDossier}, {"dossier", true}}),
                                    ChannelValue::map({{"nom", "b.png"}, {"dossier", false}}),
                                    ChannelValue::map({{"nom", "c.txt"}, {"dossier", false}})})}}));
    EXPECT_EQ(survols[1].arguments, ChannelValue::map({{"x", 30.0}, {"y", 40.0}}));
    EXPECT_EQ(app.evenementsDe("depot")[0].arguments,
              ChannelValue::map({{"x", 31.0},
                                 {"y", 41.0},
                                 {"chemins", ChannelValue::list({fichiers[0], dossier.path(),
                                                                 fichiers[1], fichiers[2]})}}));
    // Four items, two zones: the first flies to the first zone, the rest to the last one.
    EXPECT_EQ(app.fenetre.fond()->derniersVols(),
              (std::vector<QRectF>{QRectF(10, 20, 100, 50), QRectF(200, 0, 40, 40),
                                   QRectF(200, 0, 40, 40), QRectF(200, 0, 40, 40)}));
    EXPECT_TRUE(app.fenetre.fond()->destinations().empty());
}

TEST_F(FondDepotTest, RefusedDragsOnlyReportTheirExit)
{
    Glisser glisser(app.fenetre.fond(), &donnees);
    // Drops are off until App switches them on.
    EXPECT_FALSE(glisser.entrer({5, 5}));
    EXPECT_FALSE(glisser.bouger({6, 6}));
    glisser.sortir();
    EXPECT_EQ(app.nomsEvenements(), std::vector<QString>{"depotSorti"});

    // Text from a web page: no file URL.
    app.evenements.clearCalls();
    app.appeler("depotActif", true);
    QMimeData texte;
    texte.setText("bonjour");
    texte.setUrls({QUrl("https://exemple.fr/")});
    Glisser page(app.fenetre.fond(), &texte);
    EXPECT_FALSE(page.entrer({5, 5}));
    EXPECT_FALSE(page.deposer({5, 5}));
    EXPECT_EQ(app.nomsEvenements(), std::vector<QString>{"depotSorti"});

    // Switched off while the drag is over the window: the next move and the drop are refused.
    app.evenements.clearCalls();
    ASSERT_TRUE(glisser.entrer({5, 5}));
    app.appeler("depotActif", false);
    EXPECT_FALSE(glisser.bouger({7, 7}));
    EXPECT_FALSE(glisser.deposer({7, 7}));
    EXPECT_EQ(app.nomsEvenements(), (std::vector<QString>{"depotSurvol", "depotSorti"}));
}

TEST(FondDepotVols, ItemsBeyondTheLastZoneFlyToTheLastOne)
{
    const std::vector<QRectF> zones{QRectF(0, 0, 1, 1), QRectF(5, 5, 2, 2)};
    EXPECT_EQ(FondDepot::ciblesVol(3, zones), (std::vector<QRectF>{zones[0], zones[1], zones[1]}));
    EXPECT_TRUE(FondDepot::ciblesVol(3, {}).empty());
}

}  // namespace
}  // namespace brivo::runner
