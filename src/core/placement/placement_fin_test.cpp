// Snapping, the zoom cycle, the texts of the placement tools and the snapshot stack.

#include "core/placement/placement_fin.h"

#include <gtest/gtest.h>

namespace brivo {
namespace {

TEST(PlacementFin, SnappingTable)
{
    struct Cas {
        double valeur, pas, attendu;
    };
    for (const Cas c : {Cas{1.26, 0.5, 1.5}, Cas{-0.25, 0.5, -0.5}, Cas{0.25, 0.5, 0.5},
                        Cas{12.4, 5, 10}, Cas{12.5, 5, 15}, Cas{3.3, 0, 3.3}, Cas{3.3, -1, 3.3}})
        EXPECT_DOUBLE_EQ(aimanter(c.valeur, c.pas), c.attendu) << c.valeur << " / " << c.pas;
}

TEST(PlacementFin, ZoomCycleAndTexts)
{
    struct Cas {
        double facteur, suivant;
        const char *texte;
    };
    for (const Cas c : {Cas{1.0, 1.5, "100 %"}, Cas{1.5, 2.0, "150 %"}, Cas{2.0, 3.0, "200 %"},
                        Cas{3.0, 1.0, "300 %"}, Cas{1.25, 1.0, "125 %"}}) {
        EXPECT_EQ(zoomSuivant(c.facteur), c.suivant) << c.facteur;
        EXPECT_EQ(texteZoom(c.facteur), QString::fromUtf8(c.texte));
    }
    EXPECT_EQ(libelleAccessibleZoom(1.5), QStringLiteral("Zoom 150 %"));
    EXPECT_EQ(indiceAccessibleZoom(1.5), QStringLiteral("Passer à 200 %"));
}

TEST(PlacementFin, TooltipTexts)
{
    const auto &d = directionsPlacement();
    EXPECT_EQ(infobulleDeplacement(0.5, d[1]), QStringLiteral("Déplacer de 0,5 mm vers le haut"));
    EXPECT_EQ(infobulleDeplacement(1, d[0]), QStringLiteral("Déplacer de 1 mm vers la gauche"));
    EXPECT_EQ(infobulleDeplacement(2.25, d[3]),
              QStringLiteral("Déplacer de 2,25 mm vers la droite"));
    EXPECT_EQ((std::pair{d[2].dx, d[2].dy}), (std::pair{0, 1}));
    EXPECT_EQ(infobulleAimant(true, QStringLiteral("0,5 mm")),
              QStringLiteral("Aimantation sur la grille de 0,5 mm : activée"));
    EXPECT_EQ(infobulleAimant(false, QStringLiteral("5 mm")),
              QStringLiteral("Aimantation sur la grille de 5 mm : désactivée"));
}

TEST(PlacementFin, SnapshotStackKeepsTheFortyNewest)
{
    PileAnnulation pile;
    for (int i = 1; i <= 41; ++i)
        pile.memoriser(Json{{"x", i}, {"zones", Json::array({i, "é"})}});
    EXPECT_EQ(pile.taille(), 40);
    for (int i = 41; i >= 2; --i) {
        const std::optional<Json> etat = pile.depiler();
        ASSERT_TRUE(etat);
        EXPECT_EQ((*etat)["x"], i);
    }
    EXPECT_FALSE(pile.depiler());
}

}  // namespace
}  // namespace brivo
