// The placement tools driven by clicks: nudge directions in order with their tooltips, the
// zoom cycle, and the snapping toggle that waits for the editor's value.

#include "shared/placement/outils_placement.h"

#include "design/kit/brivo_haptique.h"
#include "testing/brivo_test.h"

#include <QHBoxLayout>

namespace brivo {
namespace {

TEST(OutilsPlacement, BarZoomAndSnapping)
{
    QStringList cues;
    BrivoHaptique::setObserver([&cues](const QString &cue) { cues << cue; });

    QWidget editeur;
    auto *ligne = new QHBoxLayout(&editeur);
    QList<QPoint> moves;
    auto *barre =
        new PlacementFinBarre([&moves](int dx, int dy) { moves << QPoint(dx, dy); }, 0.5, &editeur);
    double zoom = 1.0;
    ZoomBouton *zoomBouton = nullptr;
    zoomBouton = new ZoomBouton(
        zoom,
        [&zoom, &zoomBouton](double z) {
            zoom = z;
            zoomBouton->setFacteur(z);
        },
        &editeur);
    bool aimant = false;
    AimantBouton *aimantBouton = nullptr;
    aimantBouton = new AimantBouton(
        aimant, QStringLiteral("0,5 mm"),
        [&aimant, &aimantBouton](bool on) {
            aimant = on;
            aimantBouton->setActif(on);
        },
        &editeur);
    ligne->addWidget(barre);
    ligne->addWidget(zoomBouton);
    ligne->addWidget(aimantBouton);
    editeur.show();

    for (OutilPlacementBouton *b : barre->boutons()) {
        EXPECT_GE(b->sizeHint().width(), 44);
        test::click(b);
    }
    EXPECT_EQ(moves, (QList<QPoint>{{-1, 0}, {0, -1}, {0, 1}, {1, 0}}));
    EXPECT_EQ(barre->boutons()[1]->toolTip(), QStringLiteral("Déplacer de 0,5 mm vers le haut"));
    EXPECT_EQ(cues.size(), 4);

    EXPECT_EQ(zoomBouton->bouton()->text(), QStringLiteral("100 %"));
    EXPECT_EQ(zoomBouton->bouton()->accessibleDescription(), QStringLiteral("Passer à 150 %"));
    for (double attendu : {1.5, 2.0, 3.0, 1.0}) {
        test::click(zoomBouton->bouton());
        EXPECT_EQ(zoom, attendu);
    }
    test::click(zoomBouton->bouton());
    EXPECT_EQ(zoomBouton->bouton()->glyphe(), OutilPlacementBouton::Glyphe::Loupe);
    EXPECT_EQ(zoomBouton->bouton()->accessibleName(), QStringLiteral("Zoom 150 %"));

    EXPECT_EQ(aimantBouton->bouton()->toolTip(),
              QStringLiteral("Aimantation sur la grille de 0,5 mm : désactivée"));
    test::click(aimantBouton->bouton());
    EXPECT_TRUE(aimant);
    EXPECT_TRUE(aimantBouton->bouton()->isChecked());
    EXPECT_EQ(aimantBouton->bouton()->toolTip(),
              QStringLiteral("Aimantation sur la grille de 0,5 mm : activée"));
    test::pumpEvents();
    test::saveScreenshot(&editeur, QStringLiteral("outils_placement"));

    // An editor that refuses the change keeps the button as it was.
    AimantBouton refuse(false, QStringLiteral("5 mm"), [](bool) {});
    refuse.show();
    test::click(refuse.bouton());
    EXPECT_FALSE(refuse.bouton()->isChecked());
    BrivoHaptique::setObserver(nullptr);
}

}  // namespace
}  // namespace brivo
