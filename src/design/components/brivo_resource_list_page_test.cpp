// The resource list page over real HTTP against the stand-in's 5,000 articles: pages loaded
// by scrolling, a filter change racing a next page, the detail pane and its arrow keys, and
// the loading, error and empty states.

#include "design/components/brivo_resource_list_page.h"

#include "design/components/brivo_button.h"
#include "design/components/brivo_kit_glyphs.h"
#include "design/components/brivo_list_row.h"
#include "design/components/brivo_painted_list.h"
#include "design/components/brivo_recherche.h"
#include "design/components/brivo_states.h"
#include "design/components/brivo_text_label.h"
#include "design/kit/brivo_raccourcis.h"
#include "design/kit/list_stand_in_test_support.h"
#include "design/kit/navigator.h"
#include "design/kit/screen_task.h"
#include "design/kit/window_root.h"
#include "design/kit/window_root_test_support.h"
#include "design/theme/brivo_theme.h"

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace brivo {
namespace {

using test::waitUntil;

class ResourceListPageTest : public test::ListStandInFixture {
protected:
    std::unique_ptr<BrivoListController> list = BrivoListController::resource(kArticles);
    std::unique_ptr<WindowRoot> window;
    BrivoResourceListPage *page = nullptr;
    std::vector<std::pair<QString, bool>> closed;  // record id, had a result

    void TearDown() override
    {
        window.reset();
        list.reset();
        ListStandInFixture::TearDown();
    }

    BrivoResourceListPage::Options options()
    {
        BrivoResourceListPage::Options o;
        o.title = QStringLiteral("Articles");
        o.controller = list.get();
        o.searchPlaceholder = QStringLiteral("Rechercher un article");
        o.quickFilters = {
            {QStringLiteral("Tous"), {}},
            {QStringLiteral("Actifs"), {{QStringLiteral("statut"), QStringLiteral("actif")}}},
            {QStringLiteral("En rupture"),
             {{QStringLiteral("statut"), QStringLiteral("rupture")}}}};
        o.emptyTitle = QStringLiteral("Aucun article");
        o.emptyText = QStringLiteral("Ajoute ton premier article pour suivre ton stock.");
        o.emptyActionLabel = QStringLiteral("Nouvel article");
        o.onEmptyAction = []() {};
        o.primaryAction =
            BrivoPageAction{glyphe::plus(), QStringLiteral("Nouvel article"), []() {}, {}};
        o.dividers = true;
        o.itemBuilder = [](const Json &record) -> QWidget * {
            BrivoListRow::Options r;
            r.title = asText(record["nom"]);
            r.subtitle = asText(record["reference"]) + QStringLiteral(" · ")
                         + asText(record["quantite"]) + QStringLiteral(" en stock");
            r.trailingText = asText(record["prix"]).replace(QLatin1Char('.'), QLatin1Char(','))
                             + QStringLiteral(" €");
            r.chevron = true;
            return new BrivoListRow(r);
        };
        o.detailBuilder = [](const Json &record) -> QWidget * {
            auto *w = new QWidget;
            auto *l = new QVBoxLayout(w);
            const BrivoTokens t = BrivoTokens::of(nullptr);
            l->addWidget(
                new BrivoTextLabel(asText(record["nom"]), BrivoType(t).display(1.4, t.text)));
            l->addWidget(
                new BrivoTextLabel(asText(record["reference"]), BrivoType(t).body(t.text2)));
            l->addStretch();
            w->setObjectName(QStringLiteral("detail-") + asText(record["id"]));
            return w;
        };
        o.onDetailClosed = [this](const Json &record, const QVariant &result) {
            closed.emplace_back(asText(record["id"]), result.isValid());
        };
        o.detailPlaceholder = QStringLiteral("Choisis un élément de la liste pour l’afficher ici.");
        return o;
    }

    // The same rows painted, as long lists draw them.
    BrivoResourceListPage::Options paintedOptions()
    {
        BrivoResourceListPage::Options o = options();
        o.itemBuilder = nullptr;
        o.paintedRow = [](const Json &record) {
            BrivoPaintedRow r;
            r.title = asText(record["nom"]);
            r.subtitle = asText(record["reference"]) + QStringLiteral(" · ")
                         + asText(record["quantite"]) + QStringLiteral(" en stock");
            r.trailingText = asText(record["prix"]).replace(QLatin1Char('.'), QLatin1Char(','))
                             + QStringLiteral(" €");
            r.chevron = true;
            return r;
        };
        return o;
    }

    void show(QSize size = QSize(1200, 760), std::optional<BrivoResourceListPage::Options> o = {})
    {
        window = std::make_unique<WindowRoot>();
        window->resize(size);
        BrivoResourceListPage::Options opts = o ? std::move(*o) : options();
        launch(nullptr, window->navigator()->push(
                            Route{QStringLiteral("articles"), [this, opts](const QVariant &) {
                                      page = new BrivoResourceListPage(opts);
                                      return page;
                                  }}));
        window->show();
        test::pumpEvents();
    }
    void waitList()
    {
        ASSERT_TRUE(waitUntil(
            [this]() { return page && page->corps() == BrivoResourceListPage::Corps::Liste; }));
        test::pumpEvents();
    }
};

TEST_F(ResourceListPageTest, ScrollsByPagesAndDropsANextPageOvertakenByAFilter)
{
    show();
    waitList();
    EXPECT_TRUE(page->split());
    EXPECT_EQ(list->items().size(), 30u);
    EXPECT_LT(page->builtRows(), 30) << "rows are built as they come into view";

    // Scrolling near the end asks for the next pages, one at a time.
    for (int n = 0; n < 4; ++n) {
        const std::size_t before = list->items().size();
        page->scrollBy(100000);
        ASSERT_TRUE(
            waitUntil([&]() { return list->items().size() > before && !list->loadingMore(); }));
    }
    EXPECT_EQ(list->items().size(), 150u);
    EXPECT_EQ(page->countLine(), QString());

    // The next page is held while the user switches to "En rupture".
    service->addFault({{"kind", "slow"}, {"path_prefix", "/api/v1/inventory/articles/"}});
    page->scrollBy(100000);
    ASSERT_TRUE(waitUntil([this]() { return list->loadingMore(); }));
    BrivoResourceListPage::choisirFiltre(page->searchField(), 2);
    EXPECT_EQ(page->selectedFilter(), 2);
    EXPECT_EQ(page->corps(), BrivoResourceListPage::Corps::Chargement);
    ASSERT_TRUE(waitUntil([this]() { return !list->loading(); }));
    service->release();
    ASSERT_TRUE(waitUntil([this]() { return !list->loadingMore(); }));
    test::pumpEvents();
    ASSERT_EQ(list->items().size(), 30u);
    for (const Json &row : list->items())
        ASSERT_EQ(row["statut"], "rupture");
    EXPECT_EQ(*list->count(), 1667);
}

TEST_F(ResourceListPageTest, DetailPaneFollowsTheArrowKeys)
{
    show();
    waitList();
    ASSERT_TRUE(page->split());
    EXPECT_NEAR(page->findChild<BrivoListRow *>()->width(),
                BrivoResourceListPage::listColumnWidth(1200), 16);
    test::saveScreenshot(window.get(), QStringLiteral("liste_ressources_detail_vide"));

    page->searchField()->champ()->setFocus();
    test::pressKey(page->searchField()->champ(), Qt::Key_Up);  // nothing open: the first record
    test::pumpEvents();
    ASSERT_TRUE(page->openRecord());
    EXPECT_EQ((*page->openRecord())["id"], 1);
    test::pressKey(page->searchField()->champ(), Qt::Key_Down);
    test::pressKey(page->searchField()->champ(), Qt::Key_Down);
    test::pumpEvents();
    EXPECT_EQ((*page->openRecord())["id"], 3);
    EXPECT_NE(page->findChild<QWidget *>(QStringLiteral("detail-3")), nullptr);
    ASSERT_EQ(closed.size(), 2u);
    EXPECT_EQ(closed[0].first, QStringLiteral("1"));
    EXPECT_FALSE(closed[1].second);

    // Opening the record that is open changes nothing.
    (void)test::runTask(BrivoResourceListPage::openDetail(page->rowWidget(2), list->items()[2]));
    EXPECT_EQ(closed.size(), 2u);
    test::pumpEvents();
    test::saveScreenshot(window.get(), QStringLiteral("liste_ressources_detail"));

    BrivoResourceListPage::closeDetail(page->findChild<QWidget *>(QStringLiteral("detail-3")));
    EXPECT_FALSE(page->openRecord());
    EXPECT_EQ(closed.back().first, QStringLiteral("3"));
}

TEST_F(ResourceListPageTest, SearchCommandGoesThroughTheShortcutsRegistry)
{
    RegistreRaccourcis &registre = RegistreRaccourcis::instance();
    show();
    waitList();
    // The menu's "Rechercher…" reaches the page in front and focuses its search field.
    ASSERT_TRUE(registre.lancerRecherche());
    EXPECT_EQ(window->focusWidget(), page->searchField()->champ());

    // A page pushed over the list takes it out of the front: the command finds no screen.
    launch(nullptr, window->navigator()->push(Route{QStringLiteral("autre"), [](const QVariant &) {
                                                        return new QLabel(QStringLiteral("Autre"));
                                                    }}));
    test::pumpEvents();
    EXPECT_EQ(registre.rechercher(), nullptr);
    EXPECT_FALSE(registre.lancerRecherche());

    // A page without a search field offers no search command.
    BrivoResourceListPage::Options o = options();
    o.searchable = false;
    show(QSize(600, 700), o);
    waitList();
    EXPECT_EQ(registre.rechercher(), nullptr);
}

TEST_F(ResourceListPageTest, LoadingErrorAndEmptyStates)
{
    // Loading: the first page is held.
    service->addFault({{"kind", "slow"}, {"path_prefix", "/api/v1/inventory/articles/"}});
    show(QSize(760, 620));
    ASSERT_TRUE(waitUntil([this]() { return !logged("/api/v1/inventory/articles/").empty(); }));
    EXPECT_FALSE(page->split()) << "a 760-point window is not wide enough for the pane";
    EXPECT_EQ(page->corps(), BrivoResourceListPage::Corps::Chargement);
    test::saveScreenshot(window.get(), QStringLiteral("liste_ressources_chargement"));
    service->release();
    waitList();

    // A search with no result.
    test::typeText(page->searchField()->champ(), QStringLiteral("introuvable"));
    clock.advance(BrivoListController::kSearchDebounceMs);
    ASSERT_TRUE(
        waitUntil([this]() { return page->corps() == BrivoResourceListPage::Corps::Vide; }));
    auto *empty = qobject_cast<BrivoEmptyState *>(page->bodyWidget());
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->title(), QStringLiteral("Aucun résultat"));
    EXPECT_EQ(empty->message(), QStringLiteral("Rien ne correspond à « introuvable »."));
    EXPECT_EQ(empty->actionButton(), nullptr);
    test::saveScreenshot(window.get(), QStringLiteral("liste_ressources_vide"));

    // A failed load with nothing shown: the error state, whose retry reloads.
    service->addFault({{"kind", "refusal"},
                       {"status", 500},
                       {"body", {{"detail", "Le stock est indisponible."}}},
                       {"path_prefix", "/api/v1/inventory/articles/"}});
    BrivoResourceListPage::choisirFiltre(page, 1);
    ASSERT_TRUE(
        waitUntil([this]() { return page->corps() == BrivoResourceListPage::Corps::Erreur; }));
    auto *error = qobject_cast<BrivoEmptyState *>(page->bodyWidget());
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->title(), QStringLiteral("Chargement impossible"));
    ASSERT_NE(error->actionButton(), nullptr);
    test::saveScreenshot(window.get(), QStringLiteral("liste_ressources_erreur"));
    test::click(error->actionButton());
    ASSERT_TRUE(
        waitUntil([this]() { return page->corps() == BrivoResourceListPage::Corps::Vide; }));
}

TEST_F(ResourceListPageTest, CountLineOnceEverythingIsLoaded)
{
    BrivoResourceListPage::Options o = options();
    o.quickFilters = {};
    show(QSize(800, 600), std::move(o));
    waitList();
    test::typeText(page->searchField()->champ(), QStringLiteral("ART-001"));
    clock.advance(BrivoListController::kSearchDebounceMs);
    ASSERT_TRUE(waitUntil([this]() { return list->count() == 100; }));
    while (list->next()) {
        page->scrollBy(100000);
        ASSERT_TRUE(waitUntil([this]() { return !list->loadingMore(); }));
        test::pumpEvents();
    }
    test::pumpEvents();
    EXPECT_EQ(list->items().size(), 100u);
    EXPECT_EQ(page->countLine(), QStringLiteral("100 éléments"));
    EXPECT_EQ(BrivoResourceListPage::countText(1), QStringLiteral("1 élément"));
}

TEST_F(ResourceListPageTest, PaintedRowsBesideTheDetailPane)
{
    show(QSize(1200, 760), paintedOptions());
    waitList();
    ASSERT_TRUE(page->split());
    BrivoPaintedList *rows = page->list();
    EXPECT_EQ(page->builtRows(), 0) << "painted rows need no widget";
    test::saveScreenshot(window.get(), QStringLiteral("liste_ressources_peinte"));

    // A click opens its record in the pane; the arrows in the list open the neighbours.
    test::click(rows->viewport(), rows->rowRect(2).center());
    test::pumpEvents();
    ASSERT_TRUE(page->openRecord());
    EXPECT_EQ((*page->openRecord())["id"], 3);
    EXPECT_EQ(rows->selectedRow(), 2);
    test::pressKey(rows, Qt::Key_Down);
    test::pumpEvents();
    EXPECT_EQ((*page->openRecord())["id"], 4);
    EXPECT_EQ(rows->selectedRow(), 3);
    EXPECT_EQ(rows->currentRow(), 3);
    EXPECT_NE(page->findChild<QWidget *>(QStringLiteral("detail-4")), nullptr);
    test::saveScreenshot(window.get(), QStringLiteral("liste_ressources_peinte_detail"));
    // Keys the page leaves to the list move its cursor, and the pane follows.
    test::pressKey(rows, Qt::Key_Home);
    test::pumpEvents();
    EXPECT_EQ((*page->openRecord())["id"], 1);

    // Assistive technologies read each row in view, the open one selected.
    QAccessibleInterface *node = QAccessible::queryAccessibleInterface(rows);
    ASSERT_NE(node, nullptr);
    ASSERT_GT(node->childCount(), 5);
    EXPECT_EQ(node->child(0)->text(QAccessible::Name),
              asText(list->items()[0]["nom"]) + QStringLiteral(", ")
                  + asText(list->items()[0]["reference"]) + QStringLiteral(" · ")
                  + asText(list->items()[0]["quantite"]) + QStringLiteral(" en stock"));
    EXPECT_TRUE(node->child(0)->state().selected);
    EXPECT_FALSE(node->child(1)->state().selected);

    // The controller's edits reach the rows: a record put in place, the open one dropped.
    Json renamed = list->items()[1];
    renamed["nom"] = "Charnière renommée";
    list->replace(renamed);
    EXPECT_TRUE(
        rows->model()->accessibleText(1).startsWith(QStringLiteral("Charnière renommée, ")));
    list->remove(list->items()[0]["id"]);
    test::pumpEvents();
    EXPECT_EQ(rows->selectedRow(), -1) << "the open record is no longer in the list";
    EXPECT_EQ(rows->model()->count(), 29);
}

TEST_F(ResourceListPageTest, PaintedRowsOpenAsPagesOnNarrowWindows)
{
    BrivoResourceListPage::Options o = paintedOptions();
    o.inset = true;  // drawn as a card
    show(QSize(700, 700), o);
    waitList();
    ASSERT_FALSE(page->split());
    BrivoPaintedList *rows = page->list();
    test::saveScreenshot(window.get(), QStringLiteral("liste_ressources_peinte_carte"));
    rows->setFocus();
    test::pressKey(rows, Qt::Key_Down);
    test::pressKey(rows, Qt::Key_Down);
    EXPECT_EQ(rows->currentRow(), 1);
    EXPECT_FALSE(page->openRecord()) << "without the pane, moving the cursor opens nothing";
    test::pressKey(rows, Qt::Key_Return);
    window->navigator()->finishTransition();
    test::pumpEvents();
    ASSERT_NE(window->findChild<QWidget *>(QStringLiteral("detail-2")), nullptr);
    window->navigator()->pop();
    window->navigator()->finishTransition();
    test::pumpEvents();
    ASSERT_EQ(closed.size(), 1u);
    EXPECT_EQ(closed[0].first, QStringLiteral("2"));

    // Scrolling near the end loads the next page, as with widget rows.
    page->scrollBy(100000);
    ASSERT_TRUE(
        waitUntil([this]() { return list->items().size() == 60u && !list->loadingMore(); }));
}

// Painted rows in the dark palette, beside the pane and alone on a narrow window: the row text
// is drawn in the dark palette's ink.
TEST_F(ResourceListPageTest, PaintedRowsInTheDarkPalette)
{
    const BrivoTokens saved = BrivoTheme::instance().tokens();
    const BrivoTokens sombre = BrivoTokens::fallback(Brightness::Dark);
    BrivoTheme::instance().setTokens(sombre);
    for (const auto &[taille, nom] :
         {std::pair{QSize(1200, 760), "liste_ressources_peinte_sombre"},
          std::pair{QSize(420, 760), "liste_ressources_peinte_etroite_sombre"}}) {
        show(taille, paintedOptions());
        waitList();
        EXPECT_EQ(page->split(), taille.width() >= 1000) << nom;
        EXPECT_TRUE(test::paintsColour(page->list(), sombre.text)) << nom;
        test::saveScreenshot(window.get(), QString::fromLatin1(nom));
    }
    BrivoTheme::instance().setTokens(saved);
}

TEST(ResourceListPageLayout, GridCellsNeverWiderThanTheTile)
{
    BrivoListController list([](BrivoFetchArgs) -> QCoro::Task<ApiPage> {
        ApiPage page;
        for (int i = 1; i <= 10; ++i)
            page.items.push_back(Json{{"id", i}, {"nom", "Modèle " + std::to_string(i)}});
        page.count = 10;
        co_return page;
    });
    BrivoResourceListPage::Options o;
    o.title = QStringLiteral("Modèles d’étiquettes");
    o.controller = &list;
    o.searchable = false;
    o.gridTileWidth = 200;
    o.itemBuilder = [](const Json &record) -> QWidget * {
        BrivoListRow::Options r;
        r.title = asText(record["nom"]);
        r.subtitle = QStringLiteral("62 × 29 mm");
        return new BrivoListRow(r);
    };
    auto window = test::fenetreAccueil(QSize(732, 520));
    launch(nullptr,
           window->navigator()->push(Route{QStringLiteral("grille"), [o](const QVariant &) {
                                               return new BrivoResourceListPage(o);
                                           }}));
    window->navigator()->finishTransition();
    test::pumpEvents();
    auto *page = window->findChild<BrivoResourceListPage *>();
    ASSERT_TRUE(
        test::waitUntil([page]() { return page->corps() == BrivoResourceListPage::Corps::Liste; }));
    test::pumpEvents();
    QSet<int> lefts;
    for (int i = 0; i < 10; ++i) {
        QWidget *cell = page->rowWidget(i);
        ASSERT_NE(cell, nullptr);
        EXPECT_LE(cell->width(), 200);
        lefts.insert(cell->x());
    }
    EXPECT_EQ(lefts.size(),
              BrivoResourceListPage::gridColumns(page->bodyWidget()->width() - 32, 200));
    EXPECT_EQ(page->countLine(), QStringLiteral("10 éléments"));
    test::saveScreenshot(window.get(), QStringLiteral("liste_ressources_grille"));
}

TEST(ResourceListPageLayout, PaintedGridCellsNeverWiderThanTheTile)
{
    BrivoListController list([](BrivoFetchArgs) -> QCoro::Task<ApiPage> {
        ApiPage page;
        for (int i = 1; i <= 10; ++i)
            page.items.push_back(Json{{"id", i}, {"nom", "Modèle " + std::to_string(i)}});
        page.count = 10;
        co_return page;
    });
    BrivoResourceListPage::Options o;
    o.title = QStringLiteral("Modèles d’étiquettes");
    o.controller = &list;
    o.searchable = false;
    o.gridTileWidth = 200;
    o.paintedRow = [](const Json &record) {
        BrivoPaintedRow r;
        r.title = asText(record["nom"]);
        r.subtitle = QStringLiteral("62 × 29 mm");
        r.badge = record["id"] == 2 ? QStringLiteral("Par défaut") : QString();
        r.badgeTone = BrivoTone::Primary;
        return r;
    };
    auto window = test::fenetreAccueil(QSize(732, 520));
    launch(nullptr,
           window->navigator()->push(Route{QStringLiteral("grille"), [o](const QVariant &) {
                                               return new BrivoResourceListPage(o);
                                           }}));
    window->navigator()->finishTransition();
    test::pumpEvents();
    auto *page = window->findChild<BrivoResourceListPage *>();
    ASSERT_TRUE(
        test::waitUntil([page]() { return page->corps() == BrivoResourceListPage::Corps::Liste; }));
    test::pumpEvents();
    BrivoPaintedList *cells = page->list();
    ASSERT_EQ(cells->columns(),
              BrivoResourceListPage::gridColumns(cells->viewport()->width() - 32, 200));
    QSet<int> lefts;
    for (int i = 0; i < 10; ++i) {
        const QRect cell = cells->rowRect(i);
        ASSERT_FALSE(cell.isEmpty()) << i;
        EXPECT_LE(cell.width(), 200);
        lefts.insert(cell.x());
    }
    EXPECT_EQ(lefts.size(), cells->columns());
    EXPECT_EQ(page->countLine(), QStringLiteral("10 éléments"));
    test::saveScreenshot(window.get(), QStringLiteral("liste_ressources_grille_peinte"));
}

TEST(ResourceListPageLayout, GridColumnsAndListColumn)
{
    EXPECT_EQ(BrivoResourceListPage::gridColumns(700, 200), 4);
    EXPECT_EQ(BrivoResourceListPage::gridColumns(100, 200), 1);
    EXPECT_EQ(BrivoResourceListPage::listColumnWidth(1000), 380);
    EXPECT_EQ(BrivoResourceListPage::listColumnWidth(700), 340);
    EXPECT_EQ(BrivoResourceListPage::listColumnWidth(2000), 440);
}

}  // namespace
}  // namespace brivo
