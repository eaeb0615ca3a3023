#include "design/components/brivo_tableau_bord.h"

#include "design/components/brivo_button.h"
#include "design/components/brivo_icon.h"
#include "design/components/brivo_list_row.h"
#include "design/components/brivo_text_label.h"
#include "design/components/design_marks_test_support.h"

#include "testing/brivo_test.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

using namespace brivo;

namespace {

Json json(const char *text) { return *parseJson(QByteArray(text)); }

std::vector<ChiffreModule> figures(int n, int fortIndex = -1)
{
    const char *labels[] = {"Chiffre d’affaires", "Factures impayées", "Devis en cours", "Clients"};
    const char *values[] = {"12 480 €", "3", "7", "42"};
    std::vector<ChiffreModule> out;
    for (int i = 0; i < n; ++i)
        out.push_back({labels[i], values[i], i == 1 ? "dont 1 en retard" : "", "/admin/x/",
                       i == fortIndex, i == 1});
    return out;
}

}  // namespace

TEST(TableauBord, ItemsFromJson)
{
    const ElementAFaire sans =
        ElementAFaire::fromJson(json(R"({"texte": "Relancer", "icone": "inconnue"})"));
    EXPECT_EQ(sans.gravite, QStringLiteral("info"));
    EXPECT_EQ(symboleAFaire(sans.icone, sans.gravite),
              symboleAFaire(QStringLiteral("horloge"), {}));
    EXPECT_EQ(symboleAFaire(QStringLiteral("?"), QStringLiteral("danger")),
              BrivoIcon::symbolPath(BrivoSymbole::ExclamationTriangle));
    const BrivoTokens t = BrivoTokens::fallback(Brightness::Light);
    EXPECT_EQ(BrivoLigneAFaire::couleur(t, sans.gravite), t.brandText);
    EXPECT_EQ(BrivoLigneAFaire::couleur(t, QStringLiteral("danger")), t.danger);

    const ElementAFaire e = ElementAFaire::fromJson(json(
        R"({"gravite": "attention", "texte": "Facture F-12", "detail": "Échue depuis 3 jours",
            "montant": "1 250,00 €", "action": "Relancer", "cible": {"id": 12}, "primaire": "true"})"));
    EXPECT_EQ(e.sousTitre(), QStringLiteral("Échue depuis 3 jours · 1\u00A0250,00\u00A0€"));
    ASSERT_TRUE(e.cible.has_value());
    EXPECT_FALSE(e.primaire);
    EXPECT_FALSE(ElementAFaire::fromJson(json(R"({"cible": "12"})")).cible.has_value());
    EXPECT_EQ(ElementAFaire::fromJson(json(R"({"montant": "12 €"})")).sousTitre(),
              QStringLiteral("12\u00A0€"));

    const ChiffreModule texte =
        ChiffreModule::fromJson(json(R"({"libelle": "A", "fort": "true", "alerte": 1})"));
    EXPECT_FALSE(texte.fort);
    EXPECT_FALSE(texte.alerte);
    EXPECT_TRUE(ChiffreModule::fromJson(json(R"({"fort": true})")).fort);
}

TEST(TableauBord, FigureLayouts)
{
    using F = BrivoChiffres::Forme;
    EXPECT_EQ(BrivoChiffres::forme(3, 600, 1.0), F::Rangee);
    EXPECT_EQ(BrivoChiffres::forme(3, 400, 1.0), F::Vedette);
    EXPECT_EQ(BrivoChiffres::forme(2, 400, 1.0), F::Rangee);
    EXPECT_EQ(BrivoChiffres::forme(1, 400, 1.0), F::Colonne);
    EXPECT_EQ(BrivoChiffres::forme(3, 300, 1.0), F::Colonne);
    EXPECT_EQ(BrivoChiffres::forme(3, 400, 1.4), F::Colonne);  // text enlarged to 140 %

    // Four figures: three cards; the second one "fort" leads, first and third share the row.
    BrivoChiffres block(figures(4, 1), [](const ChiffreModule &) {});
    block.resize(400, block.heightForWidth(400));
    block.show();
    test::pumpEvents();
    const auto &cards = block.cartes();
    ASSERT_EQ(cards.size(), 4u);  // three figures and the featured card
    BrivoCarteChiffre *featured = cards[3];
    EXPECT_TRUE(featured->large());
    EXPECT_EQ(featured->figure().libelle, QStringLiteral("Factures impayées"));
    EXPECT_TRUE(featured->isVisible());
    EXPECT_FALSE(cards[1]->isVisible());
    EXPECT_LT(featured->geometry().bottom(), cards[0]->geometry().top());
    EXPECT_EQ(cards[0]->geometry().top(), cards[2]->geometry().top());
    EXPECT_LT(cards[0]->geometry().left(), cards[2]->geometry().left());
    EXPECT_EQ(cards[0]->height(), cards[2]->height());  // stretched to the tallest

    block.resize(300, block.heightForWidth(300));
    test::pumpEvents();
    EXPECT_FALSE(featured->isVisible());
    EXPECT_LT(cards[0]->geometry().bottom(), cards[1]->geometry().top());
    EXPECT_EQ(cards[0]->width(), cards[2]->width());

    // A figure with an address but no callback is not tappable.
    EXPECT_FALSE(BrivoCarteChiffre(figures(1)[0], {}, false).tappable());
    EXPECT_TRUE(BrivoCarteChiffre(
                    figures(1)[0], [](const ChiffreModule &) {}, false)
                    .tappable());
    EXPECT_EQ(BrivoCarteChiffre::libelleInsecable(QStringLiteral("Sous-traitance")),
              QStringLiteral("Sous\u2060-\u2060traitance"));
    EXPECT_EQ(BrivoCarteChiffre(figures(2)[1], {}, false).accessibleName(),
              QStringLiteral("Factures impayées : 3, dont 1 en retard"));
    EXPECT_FALSE(BrivoChiffres({}).isVisibleTo(nullptr));
}

TEST(TableauBord, TodoRowsAndSteps)
{
    test::MarksPage page;
    auto *column = new QVBoxLayout(&page);
    std::vector<ElementAFaire> tapped;
    auto *sans =
        new BrivoLigneAFaire(ElementAFaire::fromJson(json(R"({"texte": "Lire"})")), true, [] {});
    auto *avec = new BrivoLigneAFaire(
        ElementAFaire::fromJson(json(R"({"texte": "Signer", "action": "Signer"})")), false, [] {});
    column->addWidget(sans);
    column->addWidget(avec);
    page.resize(700, 300);
    page.show();
    test::pumpEvents();
    EXPECT_EQ(sans->bouton(), nullptr);
    ASSERT_NE(avec->bouton(), nullptr);
    EXPECT_EQ(avec->bouton()->state().variant, BrivoButtonVariant::Secondary);
    EXPECT_FALSE(avec->boutonDessous());
    page.resize(420, 300);
    test::pumpEvents();
    EXPECT_TRUE(avec->boutonDessous());

    // The block calls back with the element of the pressed button; the first is primary.
    BrivoAFaire::Options o;
    o.title = QStringLiteral("À faire");
    o.items = {ElementAFaire::fromJson(json(R"({"texte": "Un", "action": "Go"})")),
               ElementAFaire::fromJson(json(R"({"texte": "Deux", "action": "Go"})"))};
    o.onTap = [&tapped](const ElementAFaire &e) { tapped.push_back(e); };
    BrivoAFaire block(o);
    block.resize(600, 300);
    block.show();
    test::pumpEvents();
    const auto buttons = block.findChildren<BrivoButton *>();
    ASSERT_EQ(buttons.size(), 2);
    EXPECT_EQ(buttons[0]->state().variant, BrivoButtonVariant::Primary);
    test::click(buttons[1]);
    ASSERT_EQ(tapped.size(), 1u);
    EXPECT_EQ(tapped[0].texte, QStringLiteral("Deux"));

    // A step without "detail" has an empty subtitle, never "null".
    std::vector<Json> pressed;
    BrivoPremiersPas steps({json(R"({"texte": "Ajoute ton logo", "detail": null})")},
                           QStringLiteral("Premiers pas"),
                           [&pressed](const Json &step) { pressed.push_back(step); });
    const auto rows = steps.findChildren<BrivoListRow *>();
    ASSERT_EQ(rows.size(), 1);
    for (auto *label : rows[0]->findChildren<BrivoTextLabel *>())
        EXPECT_NE(label->text(), QStringLiteral("null"));
    EXPECT_FALSE(BrivoPremiersPas({}, QStringLiteral("x"), {}).isVisibleTo(nullptr));

    const BrivoTokens t = BrivoTokens::fallback(Brightness::Light);
    EXPECT_EQ(BrivoStatTile::couleurValeur(t, BrivoStatTone::Amber), t.text);
    EXPECT_EQ(BrivoStatTile::couleurValeur(t, BrivoStatTone::Accent), t.brandText);
    EXPECT_EQ(BrivoStatTile(QStringLiteral("12"), QStringLiteral("Commandes")).accessibleName(),
              QStringLiteral("12, Commandes"));
}

TEST(TableauBord, ScreenshotsAtThreeWidths)
{
    for (const int width : {320, 440, 760}) {
        auto page = std::make_unique<test::MarksPage>();
        auto *column = new QVBoxLayout(page.get());
        column->setContentsMargins(0, 16, 0, 16);
        column->setSpacing(14);
        BrivoAFaire::Options o;
        o.title = QStringLiteral("À faire");
        o.items = {
            ElementAFaire::fromJson(
                json(R"({"gravite": "danger", "texte": "Facture F-2026-014 impayée",
                "detail": "Échue depuis 12 jours", "montant": "1 250,00 €", "action": "Relancer", "icone": "facture"})")),
            ElementAFaire::fromJson(
                json(R"({"gravite": "attention", "texte": "Stock bas : gants nitrile",
                "detail": "Reste 4 boîtes", "action": "Commander", "icone": "colis"})")),
            ElementAFaire::fromJson(
                json(R"({"texte": "Brivo IA a préparé un résumé de la semaine", "icone": "ia"})")),
        };
        column->addWidget(new BrivoAFaire(o));
        BrivoAFaire::Options vide;
        vide.title = QStringLiteral("Aujourd’hui");
        vide.emptyTitle = QStringLiteral("Rien à faire");
        vide.emptyText = QStringLiteral("Tout est à jour.");
        column->addWidget(new BrivoAFaire(vide));
        auto *chiffres = new BrivoChiffres(
            figures(3, 0), [](const ChiffreModule &) {}, QMargins(16, 0, 16, 0));
        column->addWidget(chiffres);
        auto *stats = new QHBoxLayout;
        stats->setContentsMargins(16, 0, 16, 0);
        stats->setSpacing(10);
        stats->addWidget(new BrivoStatTile(QStringLiteral("128"),
                                           QStringLiteral("Commandes du mois"),
                                           BrivoStatTone::Accent, true, BrivoTone::Primary));
        stats->addWidget(new BrivoStatTile(QStringLiteral("6"), QStringLiteral("Ruptures de stock"),
                                           BrivoStatTone::Amber, true, BrivoTone::Warning));
        column->addLayout(stats);
        column->addWidget(new BrivoPremiersPas(
            {json(
                 R"({"texte": "Ajoute le logo de ton entreprise", "detail": "Il apparaîtra sur tes devis et factures."})"),
             json(R"({"texte": "Invite ton équipe"})")},
            QStringLiteral("Premiers pas"), {}));
        column->addStretch();
        page->resize(width, 10);
        page->resize(width, page->heightForWidth(width) > 0 ? page->heightForWidth(width)
                                                            : page->sizeHint().height());
        page->show();
        test::pumpEvents();
        page->resize(width, page->layout()->totalHeightForWidth(width));
        test::pumpEvents();
        test::saveScreenshot(page.get(), QStringLiteral("tableau_bord_%1").arg(width));
    }
}
