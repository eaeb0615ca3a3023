// The page object: bounding, declarations of stacked and hidden screens, the request body,
// and workspace badges.

#include "core/contexte/objet_page.h"

#include "testing/brivo_test.h"

#include <QStackedWidget>
#include <QTabWidget>

#include <memory>

namespace brivo {
namespace {

TEST(ObjetPage, Bounding)
{
    const auto o = ObjetPage::borne(QStringLiteral("Carte Kanban"), Json(42),
                                    Json("  Refonte\n du   site\t web "));
    ASSERT_TRUE(o);
    EXPECT_EQ(o->type, QStringLiteral("cartekanban"));
    EXPECT_EQ(o->id, QStringLiteral("42"));
    EXPECT_EQ(o->libelle, QStringLiteral("Refonte du site web"));
    EXPECT_EQ(o->toJson().dump(),
              R"({"type":"cartekanban","id":"42","libelle":"Refonte du site web"})");

    const auto longs = ObjetPage::borne(QString(50, u'a'), Json("ab/c d:é" + std::string(60, 'x')),
                                        Json(std::string(200, 'y')));
    ASSERT_TRUE(longs);
    EXPECT_EQ(longs->type.size(), 40);
    EXPECT_TRUE(longs->id.startsWith(QStringLiteral("abcd:xx")));
    EXPECT_EQ(longs->id.size(), 40);
    EXPECT_EQ(longs->libelle.size(), 160);

    EXPECT_FALSE(ObjetPage::borne(QStringLiteral("É !"), Json(1), Json("x")));
    EXPECT_FALSE(ObjetPage::borne(QStringLiteral("devis"), Json(), Json("   ")));
    EXPECT_TRUE(ObjetPage::borne(QStringLiteral("devis"), Json(), Json("Devis 12")));
}

class ObjetPageEcrans : public ::testing::Test {
protected:
    void SetUp() override { ObjetPage::oublierTout(); }
    void TearDown() override { ObjetPage::oublierTout(); }
};

TEST_F(ObjetPageEcrans, StackedScreensHiddenTabsAndRedeclaration)
{
    QStackedWidget pile;
    auto *devis = new QWidget;
    auto *facture = new QWidget;
    pile.addWidget(devis);
    pile.addWidget(facture);
    pile.show();
    ObjetPage::declarer(devis, QStringLiteral("devis"), Json(1), Json("Devis 1"));
    ObjetPage::declarer(facture, QStringLiteral("facture"), Json(2), Json("Facture 2"));
    pile.setCurrentWidget(facture);
    EXPECT_EQ(ObjetPage::courant()->type, QStringLiteral("facture"));
    // The upper screen closes: the lower one is current again.
    delete facture;
    EXPECT_EQ(ObjetPage::courant()->type, QStringLiteral("devis"));

    // A screen kept alive in an inactive tab is never current, even when declared last.
    QTabWidget onglets;
    auto *actif = new QWidget;
    auto *inactif = new QWidget;
    onglets.addTab(actif, QStringLiteral("a"));
    onglets.addTab(inactif, QStringLiteral("b"));
    onglets.show();
    ObjetPage::declarer(inactif, QStringLiteral("commande"), Json(5), Json("C5"));
    EXPECT_EQ(ObjetPage::courant()->type, QStringLiteral("devis"));

    // A rebuild that bounds to nothing still removes the screen's previous declaration.
    ObjetPage::declarer(devis, QStringLiteral("devis"), Json(""), Json(""));
    EXPECT_FALSE(ObjetPage::courant());
}

TEST_F(ObjetPageEcrans, RequestBody)
{
    EXPECT_FALSE(ObjetPage::pourDemande(std::nullopt));
    EXPECT_EQ(*ObjetPage::pourDemande(Json{{"q", "x"}}), (Json{{"q", "x"}}));
    QWidget ecran;
    ecran.show();
    ObjetPage::declarer(&ecran, QStringLiteral("produit"), Json("p-9"), Json("Chaise"));
    EXPECT_EQ(ObjetPage::pourDemande(std::nullopt)->dump(),
              R"({"objet":{"type":"produit","id":"p-9","libelle":"Chaise"}})");
    EXPECT_EQ(ObjetPage::pourDemande(Json{{"q", "x"}})->dump(),
              R"({"q":"x","objet":{"type":"produit","id":"p-9","libelle":"Chaise"}})");
    const Json deja{{"objet", "mien"}};
    EXPECT_EQ(*ObjetPage::pourDemande(deja), deja);
}

TEST(ProjetObjet, Badges)
{
    EXPECT_FALSE(ProjetObjet::deLObjet(Json{{"titre", "x"}}));
    const auto entreprise = ProjetObjet::deLObjet(Json{{"workspace_badge", nullptr}});
    ASSERT_TRUE(entreprise);
    EXPECT_EQ(entreprise->name, QStringLiteral("Entreprise"));
    EXPECT_FALSE(entreprise->id);
    EXPECT_EQ(ProjetObjet::deLObjet(Json{{"workspace_badge", {{"name", ""}}}})->name,
              QStringLiteral("Entreprise"));

    struct Cas {
        Json id;
        std::optional<std::int64_t> attendu;
    };
    for (const Cas &c : {Cas{Json("17"), 17}, Cas{Json("x"), std::nullopt}, Cas{Json(4), 4},
                         Cas{Json(), std::nullopt}}) {
        const auto p = ProjetObjet::fromJson(Json{
            {"id", c.id}, {"name", "Chantier Nord"}, {"color", "#3366FF"}, {"logo_url", "/l.png"}});
        ASSERT_TRUE(p);
        EXPECT_EQ(p->id, c.attendu) << c.id.dump();
        EXPECT_EQ(p->color, QStringLiteral("#3366FF"));
        EXPECT_EQ(p->initials, QString());
        EXPECT_EQ(p->logoUrl, QStringLiteral("/l.png"));
    }
    EXPECT_FALSE(ProjetObjet::fromJson(Json("Chantier")));
}

}  // namespace
}  // namespace brivo
