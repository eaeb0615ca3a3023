#include "design/components/brivo_page.h"
#include "design/components/brivo_kit_glyphs.h"
#include "design/components/brivo_list_row.h"
#include "design/components/brivo_list_section.h"
#include "design/components/brivo_recherche.h"
#include "design/components/brivo_tabs.h"
#include "design/components/brivo_text_label.h"
#include "design/components/brivo_workspace_switcher.h"
#include "design/kit/brivo_motion.h"
#include "design/kit/brivo_raccourcis.h"
#include "design/kit/navigator.h"
#include "design/kit/screen_task.h"
#include "design/mac/brivo_mac_chrome.h"
#include "testing/brivo_test.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace brivo;

namespace {

std::vector<QWidget *> lignes(int n)
{
    std::vector<QWidget *> rows;
    for (int i = 0; i < n; ++i)
        rows.push_back(new BrivoListRow({.title = QStringLiteral("Facture F-2026-%1").arg(100 + i),
                                         .subtitle = QStringLiteral("Atelier Dupré · 1 240,00 €"),
                                         .trailingText = QStringLiteral("12 déc."),
                                         .onTap = []() {},
                                         .chevron = true}));
    return {new BrivoListSection({.title = QStringLiteral("Décembre"), .rows = rows})};
}

BrivoBoutonBarre *aide(const QWidget &page)
{
    for (auto *b : page.findChildren<BrivoBoutonBarre *>())
        if (b->toolTip() == QStringLiteral("Aide sur cet écran"))
            return b;
    return nullptr;
}

class Page : public ::testing::Test {
protected:
    void SetUp() override { saved_ = BrivoTheme::instance().tokens(); }
    void TearDown() override
    {
        BrivoTheme::instance().setTokens(saved_);
        BrivoMotion::setReduced(false);
        BrivoPage::ouvrirAide() = nullptr;
        BrivoPage::bandeauProjetGele() = nullptr;
    }
    BrivoTokens saved_;
};

}  // namespace

TEST_F(Page, CentringBottomMarginAndTitleInsets)
{
    struct Case {
        double width;
        std::optional<double> max;
        double inset;
    };
    const Case cases[] = {
        {760, 720, 0}, {1000, 720, 140}, {761, 720, 20.5}, {1000, std::nullopt, 0}, {400, 720, 0}};
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(BrivoPage::centrage(c.width, c.max), c.inset) << c.width;
    EXPECT_EQ(BrivoPageBarre::retraitDroite(0), 56);
    EXPECT_EQ(BrivoPageBarre::retraitDroite(1), 56);
    EXPECT_EQ(BrivoPageBarre::retraitDroite(4), 142);

    auto *inner = new QWidget;
    ShellChrome shell(inner, 0);
    EXPECT_EQ(BrivoPage::margeBas(inner), 88);
    shell.setBottom(44);
    EXPECT_EQ(BrivoPage::margeBas(inner), 112);
    EXPECT_EQ(BrivoPage::margeBas(nullptr), 88);

    // The content and the banner are centred in a wide window; the bar is not.
    BrivoPage::bandeauProjetGele() = [](QWidget *) {
        return new QLabel(QStringLiteral("Projet gelé"));
    };
    BrivoPage page({.title = QStringLiteral("Factures"), .sections = lignes(2)});
    page.resize(1000, 600);
    page.show();
    test::pumpEvents();
    EXPECT_NEAR(page.retraitContenu(), (page.scrollArea()->viewport()->width() - 720) / 2.0, 1.0);
    EXPECT_GT(page.retraitContenu(), 100);
    ASSERT_NE(page.bandeau(), nullptr);
    EXPECT_EQ(page.barre()->width(), 1000);
}

TEST_F(Page, HelpButtonOnlyWithKeyAndOpener)
{
    QStringList opened;
    {
        BrivoPage noHook({.title = QStringLiteral("Stock"), .helpKey = QStringLiteral("stock")});
        EXPECT_EQ(aide(noHook), nullptr);
    }
    BrivoPage::ouvrirAide() = [&opened](QWidget *, const QString &key) { opened << key; };
    {
        BrivoPage empty({.title = QStringLiteral("Stock"), .helpKey = QString()});
        EXPECT_EQ(aide(empty), nullptr);
    }
    BrivoPage page(
        {.title = QStringLiteral("Stock"), .helpKey = QStringLiteral("stock.mouvements")});
    page.resize(800, 500);
    page.show();
    test::pumpEvents();
    BrivoBoutonBarre *help = aide(page);
    ASSERT_NE(help, nullptr);
    const auto toolbar = RegistreRaccourcis::instance().boutonsBarre();
    EXPECT_TRUE(std::any_of(toolbar.begin(), toolbar.end(), [](const auto &b) {
        return b.libelle == QStringLiteral("Aide sur cet écran");
    }));
    test::click(help);
    EXPECT_EQ(opened, QStringList{QStringLiteral("stock.mouvements")});
}

TEST_F(Page, PrimaryActionIsTheNewCommand)
{
    int created = 0, refreshed = 0;
    BrivoPage page(
        {.title = QStringLiteral("Contacts"),
         .primaryAction = BrivoPageAction{glyphe::plus(), QStringLiteral("Nouveau contact"),
                                          [&created]() { ++created; }},
         .onRefresh = [&refreshed]() { ++refreshed; }});
    page.resize(800, 500);
    page.show();
    auto &reg = RegistreRaccourcis::instance();
    ASSERT_EQ(reg.nouveau(), page.raccourcis());
    EXPECT_EQ(reg.nouveau()->commandes().libelleNouveau, QStringLiteral("Nouveau contact"));
    EXPECT_TRUE(reg.lancerNouveau());
    EXPECT_TRUE(reg.lancerActualiser());
    EXPECT_EQ(created, 1);
    EXPECT_EQ(refreshed, 1);
}

TEST_F(Page, CompactTitleAndGlassFadeInPast64Points)
{
    for (const bool reduced : {false, true}) {
        BrivoMotion::setReduced(reduced);
        BrivoPage page(
            {.title = QStringLiteral("Mouvements"), .sections = lignes(30), .compact = true});
        page.resize(600, 500);
        page.show();
        test::pumpEvents();
        QScrollBar *bar = page.scrollArea()->verticalScrollBar();
        ASSERT_GT(bar->maximum(), 200);
        EXPECT_EQ(page.barre()->titleOpacity(), 0);
        bar->setValue(64);
        EXPECT_FALSE(page.barre()->scrolled());
        EXPECT_EQ(page.barre()->glassOpacity(), 0);
        bar->setValue(65);
        EXPECT_TRUE(page.barre()->scrolled());
        // Fading (220 ms, or the short 120 ms fade under reduced motion), then shown.
        EXPECT_LT(page.barre()->titleOpacity(), 1.0);
        ASSERT_TRUE(test::waitUntil([&page]() { return page.barre()->titleOpacity() == 1.0; }));
        EXPECT_EQ(page.barre()->glassOpacity(), 1.0);
        bar->setValue(0);
        ASSERT_TRUE(test::waitUntil([&page]() { return page.barre()->glassOpacity() == 0.0; }));
        EXPECT_EQ(page.barre()->titleOpacity(), 0.0);
    }
    // The standard form shows its title always and its glass from the first point.
    BrivoMotion::setReduced(true);
    BrivoPage standard({.title = QStringLiteral("Mouvements"), .sections = lignes(30)});
    standard.resize(600, 500);
    standard.show();
    EXPECT_EQ(standard.barre()->titleOpacity(), 1.0);
    standard.scrollArea()->verticalScrollBar()->setValue(1);
    EXPECT_TRUE(standard.barre()->scrolled());
    // A fixed page shows its glass at once and does not scroll.
    BrivoPage fixed({.title = QStringLiteral("Tableau"), .sections = lignes(1), .fixed = true});
    EXPECT_EQ(fixed.barre()->glassOpacity(), 1.0);
    EXPECT_EQ(fixed.scrollArea()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

TEST_F(Page, BackButtonAndBarColours)
{
    BrivoMotion::setReduced(true);
    Navigator nav;
    nav.resize(700, 400);
    nav.show();
    auto pageRoute = [](QString name) {
        return Route{
            name, [name](const QVariant &) -> QWidget * { return new BrivoPage({.title = name}); }};
    };
    launch(nullptr, nav.push(pageRoute(QStringLiteral("racine"))));
    nav.finishTransition();
    test::pumpEvents();
    auto *root = qobject_cast<BrivoPage *>(nav.currentWidget());
    ASSERT_NE(root, nullptr);
    EXPECT_FALSE(root->barre()->backShown());
    launch(nullptr, nav.push(pageRoute(QStringLiteral("fiche"))));
    nav.finishTransition();
    test::pumpEvents();
    auto *detail = qobject_cast<BrivoPage *>(nav.currentWidget());
    EXPECT_TRUE(detail->barre()->backShown());
    // The sidebar's root route shows no back button even when the navigator can pop.
    MacChrome::setRouteRacine(detail);
    launch(nullptr, nav.push(pageRoute(QStringLiteral("autre"))));
    nav.finishTransition();
    nav.pop();
    nav.finishTransition();
    test::pumpEvents();
    EXPECT_FALSE(detail->barre()->backShown());
    MacChrome::setRouteRacine(nullptr);

    BrivoTheme::instance().setTokens(BrivoTokens::fallback(Brightness::Light));
    const BrivoTokens t = BrivoTheme::instance().tokens();
    BrivoPageBarre darkBar(
        {.title = QStringLiteral("Visio"), .background = BrivoColor::argb(0xFF111827)});
    EXPECT_TRUE(darkBar.opaque());
    EXPECT_EQ(darkBar.foreground(), kWhite);
    BrivoPageBarre sameAsBg({.title = QStringLiteral("Réglages"), .background = t.bg});
    EXPECT_FALSE(sameAsBg.opaque());
    EXPECT_EQ(sameAsBg.foreground(), t.text);
    EXPECT_EQ(sameAsBg.glassOpacity(), 0.0);
}

namespace {

BrivoPage *pageDemo(bool compact)
{
    auto *search = new BrivoRecherche(QStringLiteral("Rechercher une facture"));
    auto *searchBox = new QWidget;
    auto *l = new QVBoxLayout(searchBox);
    l->setContentsMargins(16, 4, 16, 8);
    l->addWidget(search);
    std::vector<QWidget *> sections{searchBox};
    for (QWidget *w : lignes(8))
        sections.push_back(w);
    return new BrivoPage(
        {.title = QStringLiteral("Factures"),
         .primaryAction =
             BrivoPageAction{glyphe::plus(), QStringLiteral("Nouvelle facture"), []() {}},
         .actions = {new BrivoBoutonBarre(
             {glyphe::loupe(), QStringLiteral("Rechercher"), []() {}})},
         .sections = sections,
         .compact = compact});
}

}  // namespace

TEST_F(Page, ScreenshotsCollapsedAndExpanded)
{
    BrivoMotion::setReduced(true);
    for (const Brightness b : {Brightness::Light, Brightness::Dark}) {
        BrivoTheme::instance().setTokens(BrivoTokens::fallback(b));
        const QString mode =
            b == Brightness::Light ? QStringLiteral("clair") : QStringLiteral("sombre");
        for (const bool compact : {false, true}) {
            auto *inner = pageDemo(compact);
            MacSidebarEtat chrome(inner, false);
            chrome.resize(900, 560);
            chrome.show();
            test::pumpEvents();
            const QString form = compact ? QStringLiteral("compacte") : QStringLiteral("standard");
            test::saveScreenshot(&chrome, QStringLiteral("page-%1-%2-haut").arg(form, mode));
            inner->scrollArea()->verticalScrollBar()->setValue(180);
            ASSERT_TRUE(
                test::waitUntil([inner]() { return inner->barre()->glassOpacity() == 1.0; }));
            test::pumpEvents();
            test::saveScreenshot(&chrome, QStringLiteral("page-%1-%2-defile").arg(form, mode));
        }
    }
}

TEST_F(Page, CompanyPillBodyFormAndSidebarToggle)
{
    // Two saved servers make the pill wanted; a pane marked as showing it already hides it.
    BrivoWorkspaceSwitcher::setEspaces([]() {
        EspacesAppareilVue v;
        SavedServer a, b;
        a.id = QStringLiteral("a");
        a.url = QStringLiteral("https://a.example");
        b.id = QStringLiteral("b");
        b.url = QStringLiteral("https://b.example");
        v.serveurs = {a, b};
        return v;
    });
    {
        BrivoPage page({.title = QStringLiteral("Accueil")});
        page.resize(900, 400);
        page.show();
        test::pumpEvents();
        EXPECT_TRUE(page.barre()->chipShown());
        EXPECT_EQ(page.barre()->titleGeometry().left(), 84 + 150 + 16);
        auto *inner = new BrivoPage({.title = QStringLiteral("Détail")});
        BrivoSocieteAffichee pane(inner);
        pane.resize(600, 400);
        pane.show();
        test::pumpEvents();
        EXPECT_FALSE(inner->barre()->chipShown());
        BrivoPage compact({.title = QStringLiteral("Compacte"), .compact = true});
        EXPECT_FALSE(compact.barre()->chipShown());
    }
    BrivoWorkspaceSwitcher::setEspaces(nullptr);

    // Body form: the caller's body under a fixed bar; no title without title or view.
    auto *body = new QLabel(QStringLiteral("Corps"));
    BrivoPage bodyPage({.title = QString(), .body = body});
    bodyPage.resize(600, 400);
    bodyPage.show();
    test::pumpEvents();
    EXPECT_EQ(bodyPage.scrollArea(), nullptr);
    EXPECT_EQ(body->geometry().top(), BrivoPageBarre::kHauteur);
    EXPECT_EQ(bodyPage.barre()->findChild<BrivoTextLabel *>(), nullptr);

    int toggles = 0;
    BrivoBoutonBarreLaterale toggle(QStringLiteral("Masquer la barre latérale"),
                                    QStringLiteral("⌃⌘S"), [&toggles]() { ++toggles; });
    EXPECT_EQ(toggle.toolTip(), QStringLiteral("Masquer la barre latérale (⌃⌘S)"));
    EXPECT_EQ(toggle.accessibleName(), QStringLiteral("Masquer la barre latérale"));
    toggle.show();
    test::click(&toggle);
    EXPECT_EQ(toggles, 1);
}
