#include "design/components/brivo_list_row.h"
#include "design/components/brivo_button.h"
#include "design/components/brivo_glyph_view.h"
#include "design/components/brivo_kit_glyphs.h"
#include "design/components/brivo_list_section.h"
#include "design/components/brivo_pressable.h"
#include "design/components/brivo_recherche.h"
#include "design/components/brivo_text_label.h"
#include "design/kit/brivo_haptique.h"
#include "design/kit/brivo_motion.h"
#include "testing/brivo_test.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

using namespace brivo;

namespace {

class Rows : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = BrivoTheme::instance().tokens();
        BrivoMotion::setReduced(true);  // fills and scales jump to their targets
    }
    void TearDown() override
    {
        BrivoTheme::instance().setTokens(saved_);
        BrivoMotion::setReduced(false);
        brivoForcerEchelleTexte(std::nullopt);
        BrivoHaptique::setObserver({});
    }
    static void hover(QWidget *w, bool in)
    {
        QEvent e(in ? QEvent::Enter : QEvent::Leave);
        QApplication::sendEvent(w, &e);
    }
    BrivoTokens saved_;
};

// Clicks the innermost widget under pos, as a real pointer would.
void clickAt(QWidget *w, QPoint pos)
{
    QWidget *target = w->childAt(pos);
    if (!target)
        target = w;
    test::click(target, target->mapFrom(w, pos));
}

}  // namespace

TEST_F(Rows, SearchReportsEditsAndClearsOnce)
{
    QStringList reported;
    BrivoRecherche search(QStringLiteral("Rechercher"),
                          [&reported](const QString &t) { reported << t; });
    search.resize(240, 28);
    search.show();
    EXPECT_TRUE(search.boutonEffacer()->isHidden());
    test::typeText(search.champ(), QStringLiteral("abc"));
    EXPECT_EQ(reported,
              (QStringList{QStringLiteral("a"), QStringLiteral("ab"), QStringLiteral("abc")}));
    ASSERT_FALSE(search.boutonEffacer()->isHidden());
    test::click(search.boutonEffacer());
    EXPECT_EQ(reported.size(), 4);
    EXPECT_EQ(reported.last(), QString());
    EXPECT_TRUE(search.text().isEmpty());
    EXPECT_TRUE(search.boutonEffacer()->isHidden());

    // Text set from code shows the clear button and reports nothing.
    search.setText(QStringLiteral("devis"));
    EXPECT_FALSE(search.boutonEffacer()->isHidden());
    EXPECT_EQ(reported.size(), 4);
    EXPECT_EQ(search.champ()->placeholderText(), QStringLiteral("Rechercher"));
}

TEST_F(Rows, SearchPillHasABorderOnlyInHighContrast)
{
    for (const bool contrast : {false, true}) {
        BrivoTheme::instance().setTokens(BrivoTokens::fallback(Brightness::Light, contrast));
        const BrivoTokens t = BrivoTheme::instance().tokens();
        BrivoRecherche search(QStringLiteral("Rechercher"));
        search.resize(200, 28);
        const QImage img = search.grab().toImage();
        // The middle of the top edge: the 2-point border, else the translucent fill.
        const QColor edge =
            img.pixelColor(img.width() / 2, static_cast<int>(1.5 * img.devicePixelRatio()));
        const QColor line2 = t.line2;
        const bool isBorder = std::abs(edge.red() - line2.red()) < 12
                              && std::abs(edge.green() - line2.green()) < 12 && edge.alpha() > 200;
        EXPECT_EQ(isBorder, contrast);
    }
}

TEST_F(Rows, PressableTapsLongPressesAndCancelsOnDragOff)
{
    FakeClock clock;
    Clock::setInstance(&clock);
    QStringList cues;
    BrivoHaptique::setObserver([&cues](const QString &c) { cues << c; });
    int taps = 0, longs = 0;
    auto *child = new QWidget;
    BrivoPressable p(
        child, {[&taps]() { ++taps; }, [&longs]() { ++longs; }, 0.97, QStringLiteral("Carte")});
    p.resize(100, 40);
    p.show();

    test::click(&p);
    EXPECT_EQ(taps, 1);

    // Pressed, dragged off, released: no tap, and the scale comes back.
    QTest::mousePress(&p, Qt::LeftButton, {}, QPoint(50, 20));
    EXPECT_TRUE(p.isPressed());
    EXPECT_NEAR(p.echelle(), 0.99, 1e-9);
    EXPECT_LT(child->width(), 100);
    QMouseEvent move(QEvent::MouseMove, QPointF(150, 20), QPointF(150, 20), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&p, &move);
    EXPECT_FALSE(p.isPressed());
    QTest::mouseRelease(&p, Qt::LeftButton, {}, QPoint(150, 20));
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(child->width(), 100);

    // Long press: the cue, then the callback; no tap on release.
    QTest::mousePress(&p, Qt::LeftButton, {}, QPoint(50, 20));
    clock.advance(BrivoPressable::kLongPressMs);
    EXPECT_EQ(longs, 1);
    EXPECT_EQ(cues, QStringList{QStringLiteral("appuiLong")});
    QTest::mouseRelease(&p, Qt::LeftButton, {}, QPoint(50, 20));
    EXPECT_EQ(taps, 1);

    // Right click: once, without a cue.
    test::click(&p, QPoint(50, 20), Qt::RightButton);
    EXPECT_EQ(longs, 2);
    EXPECT_EQ(cues.size(), 1);
    Clock::setInstance(nullptr);
}

TEST_F(Rows, PressableFocusRingFollowsTheKeyboardAndScalesAreAThird)
{
    EXPECT_DOUBLE_EQ(BrivoPressable::echellePressee(1.0), 1.0);
    EXPECT_NEAR(BrivoPressable::echellePressee(0.92), 0.97333, 1e-4);

    QWidget window;
    auto *column = new QVBoxLayout(&window);
    int taps = 0;
    auto *first = new QLineEdit;
    auto *card =
        new BrivoPressable(new QWidget, {[&taps]() { ++taps; }, {}, 0.97, QStringLiteral("Carte")});
    auto *longOnly = new BrivoPressable(new QWidget, {{}, []() {}, 0.97, {}});
    auto *inert = new BrivoPressable(new QWidget, {});
    for (QWidget *w : {static_cast<QWidget *>(first), static_cast<QWidget *>(card),
                       static_cast<QWidget *>(longOnly), static_cast<QWidget *>(inert)})
        column->addWidget(w);
    window.show();
    QApplication::setActiveWindow(&window);
    first->setFocus();
    test::pressKey(first, Qt::Key_Tab);
    ASSERT_TRUE(card->hasFocus());
    EXPECT_TRUE(card->ringShown());
    test::pressKey(card, Qt::Key_Space);
    EXPECT_EQ(taps, 1);
    test::pressKey(card, Qt::Key_Tab);
    EXPECT_FALSE(card->ringShown());
    // Only on-tap joins the focus order; without callbacks nothing shrinks.
    EXPECT_EQ(longOnly->focusPolicy(), Qt::NoFocus);
    EXPECT_TRUE(longOnly->enabled());
    QTest::mousePress(inert, Qt::LeftButton);
    EXPECT_FALSE(inert->isPressed());
    QTest::mouseRelease(inert, Qt::LeftButton);
}

TEST_F(Rows, HoverAndSelectionFills)
{
    const BrivoTokens t = BrivoTheme::instance().tokens();
    auto tap = []() {};
    enum class Fill { None, Fill2, BrandSoft, Brand };
    struct Case {
        const char *name;
        std::function<QWidget *()> make;
        bool hovered;
        Fill fill;
    };
    const Case cases[] = {
        {"row without action", [] { return new BrivoListRow({.title = "Lecture"}); }, true,
         Fill::None},
        {"row, pointer over", [tap] { return new BrivoListRow({.title = "Ouvrir", .onTap = tap}); },
         true, Fill::Fill2},
        {"row, pointer away", [tap] { return new BrivoListRow({.title = "Ouvrir", .onTap = tap}); },
         false, Fill::None},
        {"selected row keeps its fill",
         [tap] { return new BrivoListRow({.title = "Choisi", .onTap = tap, .selected = true}); },
         true, Fill::BrandSoft},
        {"long press only",
         [] { return new BrivoListRow({.title = "Menu", .onLongPress = [] {}}); }, true,
         Fill::Fill2},
        {"ligne, pointer over", [tap] { return new BrivoLigne({.title = "Compte", .onTap = tap}); },
         true, Fill::Fill2},
        {"ligne without action", [] { return new BrivoLigne({.title = "Version"}); }, true,
         Fill::None},
        {"disabled ligne",
         [tap] { return new BrivoLigne({.title = "Bloqué", .onTap = tap, .enabled = false}); },
         true, Fill::None},
        {"selected ligne",
         [tap] { return new BrivoLigne({.title = "Actif", .onTap = tap, .selected = true}); }, true,
         Fill::Brand},
    };
    for (const Case &c : cases) {
        std::unique_ptr<QWidget> w(c.make());
        hover(w.get(), true);
        if (!c.hovered)
            hover(w.get(), false);
        BrivoColor expected = kTransparent;
        switch (c.fill) {
        case Fill::None: break;
        case Fill::Fill2: expected = t.fill2; break;
        case Fill::BrandSoft: expected = t.brandSoft; break;
        case Fill::Brand: expected = t.brand; break;
        }
        BrivoColor shown;
        if (auto *row = qobject_cast<BrivoListRow *>(w.get()))
            shown = row->fondCible();
        else
            shown = qobject_cast<BrivoLigne *>(w.get())->fondCible();
        EXPECT_EQ(shown, expected) << c.name;
    }
}

TEST_F(Rows, ListRowLimitsSubtitleAndTrailing)
{
    const QString longText = QStringLiteral(
        "Une description très longue qui ne tient pas sur une seule ligne de la liste, loin de là, "
        "et qui continue encore");
    for (const double scale : {1.0, 1.5}) {
        brivoForcerEchelleTexte(scale);
        BrivoListRow row({.title = QStringLiteral("Client"), .subtitle = longText});
        row.resize(300, row.heightForWidth(300));
        const int lines = row.subtitleLabel()->heightForWidth(250)
                          / int(row.subtitleLabel()->textStyle().lineHeight());
        if (scale == 1.0)
            EXPECT_EQ(lines, 1);
        else
            EXPECT_GT(lines, 1);
    }
    brivoForcerEchelleTexte(std::nullopt);
    EXPECT_DOUBLE_EQ(BrivoListRow::largeurTrailingMax(800), 360);
    EXPECT_DOUBLE_EQ(BrivoListRow::largeurTrailingMax(0), 200);

    QWidget window;
    window.resize(800, 200);
    auto *badge = new QWidget;
    badge->setMinimumWidth(10);
    badge->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *row = new BrivoListRow({.title = QStringLiteral("Statut"), .trailing = badge});
    auto *column = new QVBoxLayout(&window);
    column->addWidget(row);
    window.show();
    test::pumpEvents();
    EXPECT_LE(badge->width(), 360);
}

TEST_F(Rows, LigneSwitchTapAndDisabledRules)
{
    int taps = 0;
    std::vector<bool> changes;
    auto onChanged = [&changes](bool v) { changes.push_back(v); };

    // A switch and a trailing view: the switch only.
    auto *other = new QWidget;
    BrivoLigne both({.title = QStringLiteral("Notifications"),
                     .trailing = other,
                     .value = true,
                     .onChanged = onChanged});
    ASSERT_NE(both.interrupteur(), nullptr);
    EXPECT_EQ(other->parent(), nullptr);
    delete other;
    both.resize(300, 40);
    both.show();
    clickAt(&both, QPoint(40, 20));  // a tap on the row flips the switch, no cue
    EXPECT_EQ(changes, std::vector<bool>{false});

    // onTap wins over the switch.
    BrivoLigne tapRow({.title = QStringLiteral("Son"),
                       .value = false,
                       .onChanged = onChanged,
                       .onTap = [&taps]() { ++taps; }});
    tapRow.resize(300, 40);
    tapRow.show();
    clickAt(&tapRow, QPoint(40, 20));
    EXPECT_EQ(taps, 1);
    test::click(tapRow.findChild<BrivoPressable *>());  // the press surface itself
    EXPECT_EQ(taps, 2);
    EXPECT_EQ(changes.size(), 1u);

    // Disabled: the switch does not react and neither does the row.
    BrivoLigne off({.title = QStringLiteral("Bloqué"),
                    .value = true,
                    .onChanged = onChanged,
                    .enabled = false});
    off.resize(300, 40);
    off.show();
    EXPECT_FALSE(off.tappable());
    EXPECT_FALSE(off.interrupteur()->reacts());
    clickAt(&off, QPoint(40, 20));
    test::click(off.interrupteur());
    EXPECT_EQ(changes.size(), 1u);
    EXPECT_EQ(off.couleurTitre(), BrivoTheme::instance().tokens().text3);

    BrivoLigne text({.title = QStringLiteral("Texte"), .subtitle = QString()});
    EXPECT_EQ(text.subtitleLabel(), nullptr);
    EXPECT_EQ(text.retraitTexte(), 16);
    BrivoLigne avatar({.title = QStringLiteral("Avec avatar"), .leading = new QWidget});
    EXPECT_EQ(avatar.retraitTexte(), 44);
}

TEST_F(Rows, GroupDividersIndentUnderTheText)
{
    auto *a = new BrivoLigne({.title = QStringLiteral("Compte")});
    auto *b =
        new BrivoLigne({.title = QStringLiteral("Sécurité"), .icon = QStringLiteral("roles")});
    auto *c = new BrivoListRow({.title = QStringLiteral("Autre")});
    BrivoSectionListe section(QStringLiteral("Réglages"), {a, b, c});
    EXPECT_EQ(section.groupe()->indentAvant(1), 44);
    EXPECT_EQ(section.groupe()->indentAvant(2), 16);
}

TEST_F(Rows, CardGridColumnsAndCardParts)
{
    struct Case {
        double width, min, spacing;
        int columns;
        double tile;
    };
    const Case cases[] = {
        {700, 150, 12, 4, 166}, {1200, 150, 12, 4, 291},  {290, 150, 12, 1, 290},
        {340, 150, 10, 2, 165}, {500, 10000, 14, 1, 500},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(BrivoCardGrid::colonnes(c.width, c.min), c.columns) << c.width;
        EXPECT_DOUBLE_EQ(BrivoCardGrid::largeurTuile(c.width, c.min, c.spacing), c.tile) << c.width;
    }
    BrivoCard bare({.child = new QWidget});
    EXPECT_FALSE(bare.hasHeader());
    EXPECT_FALSE(bare.hasFooter());
    BrivoCard full({.child = new QWidget,
                    .title = QStringLiteral("Chiffre d’affaires"),
                    .button = new BrivoButton({QStringLiteral("Voir")}, []() {})});
    EXPECT_TRUE(full.hasHeader());
    EXPECT_TRUE(full.hasFooter());
}

namespace {

std::unique_ptr<QWidget> rowsScreen()
{
    auto page = std::make_unique<QWidget>();
    page->setAutoFillBackground(true);
    auto *column = new QVBoxLayout(page.get());
    column->setContentsMargins(0, 16, 0, 0);
    column->setSpacing(0);
    column->addWidget(new BrivoRecherche(QStringLiteral("Rechercher")));
    auto avatar = []() {
        auto *g = new BrivoGlyphView(GlyphePath{BrivoIcon::path(QStringLiteral("crm"))}, 18,
                                     [](const BrivoTokens &t) { return t.brandText; });
        g->setBox(36);
        g->setTuile(BrivoTheme::instance().tokens().brandSoft, 18);
        return g;
    };
    column->addWidget(new BrivoListSection(
        {.title = QStringLiteral("Clients"),
         .rows = {new BrivoListRow({.leading = avatar(),
                                    .title = QStringLiteral("Atelier Dupré"),
                                    .subtitle = QStringLiteral("Lyon · 12 devis"),
                                    .trailingText = QStringLiteral("hier"),
                                    .onTap = []() {},
                                    .chevron = true}),
                  new BrivoListRow(
                      {.leading = avatar(),
                       .title = QStringLiteral("Boulangerie Martin"),
                       .subtitle = QStringLiteral("Nantes · client depuis 2021"),
                       .trailing = new BrivoBadge(QStringLiteral("Actif"), BrivoTone::Success),
                       .onTap = []() {},
                       .selected = true}),
                  new BrivoListRow({.title = QStringLiteral("Sans action"), .dense = true})}}));
    column->addWidget(
        new BrivoSectionListe(QStringLiteral("Préférences"),
                              {new BrivoLigne({.title = QStringLiteral("Notifications"),
                                               .subtitle = QStringLiteral("Sons et bannières"),
                                               .icon = QStringLiteral("notifications"),
                                               .value = true,
                                               .onChanged = [](bool) {}}),
                               new BrivoLigne({.title = QStringLiteral("Sécurité"),
                                               .icon = QStringLiteral("roles"),
                                               .iconColor = BrivoColor::argb(0xFF2563EB),
                                               .chevron = true,
                                               .onTap = []() {}}),
                               new BrivoLigne({.title = QStringLiteral("Supprimer le compte"),
                                               .icon = QStringLiteral("cross"),
                                               .onTap = []() {},
                                               .danger = true})},
                              QStringLiteral("Ces réglages valent pour cet appareil.")));
    auto *grid = new BrivoCardGrid(
        {new BrivoCard(
             {.child = new BrivoTextLabel(QStringLiteral("12 400 €"),
                                          BrivoType(BrivoTheme::instance().tokens()).display(1.6)),
              .title = QStringLiteral("Ventes"),
              .subtitle = QStringLiteral("Ce mois-ci")}),
         new BrivoCard(
             {.child = new BrivoTextLabel(QStringLiteral("3 factures en retard"),
                                          BrivoType(BrivoTheme::instance().tokens()).body()),
              .title = QStringLiteral("Factures"),
              .button = new BrivoButton({QStringLiteral("Relancer"), BrivoButtonVariant::Secondary},
                                        []() {}),
              .onTap = []() {},
              .selected = true})},
        220, 12);
    auto *gridBox = new QWidget;
    auto *g = new QVBoxLayout(gridBox);
    g->setContentsMargins(16, 0, 16, 16);
    g->addWidget(grid);
    column->addWidget(gridBox);
    column->addStretch();
    page->resize(560, 860);
    return page;
}

}  // namespace

TEST_F(Rows, ScreenshotsLightAndDark)
{
    for (const Brightness b : {Brightness::Light, Brightness::Dark}) {
        BrivoTheme::instance().setTokens(BrivoTokens::fallback(b));
        auto screen = rowsScreen();
        screen->show();
        test::pumpEvents();
        const QString name = b == Brightness::Light ? QStringLiteral("lignes-clair")
                                                    : QStringLiteral("lignes-sombre");
        const QImage shot(test::saveScreenshot(screen.get(), name));
        ASSERT_FALSE(shot.isNull());
    }
}
