// The paged list over real HTTP against the stand-in's 5,000 articles: paging to the end,
// debounced search, first-page answers out of order, and next pages overtaken by a filter.

#include "design/kit/brivo_list_controller.h"

#include "design/kit/list_stand_in_test_support.h"

#include <QUrlQuery>

namespace brivo {
namespace {

using test::runTask;
using test::waitUntil;

class ListControllerTest : public test::ListStandInFixture {
protected:
    std::unique_ptr<BrivoListController> list = BrivoListController::resource(kArticles);

    void TearDown() override
    {
        list.reset();
        ListStandInFixture::TearDown();
    }
    void waitIdle()
    {
        ASSERT_TRUE(
            waitUntil([this]() { return !list->loading() && !list->loadingMore() && settled(); }));
    }
    // No first-page load of ours is still running.
    [[nodiscard]] bool settled() const { return pendingFirst_ == 0; }
    void startAndWait()
    {
        list->start();
        ASSERT_TRUE(waitUntil([this]() { return list->count().has_value(); }));
    }
    static std::int64_t idOf(const Json &row) { return row["id"].get<std::int64_t>(); }
    int pendingFirst_ = 0;
};

TEST_F(ListControllerTest, ScrollsAllFiveThousandRecordsByPagesOfThirty)
{
    int notes = 0;
    QObject::connect(list.get(), &BrivoListController::changed, [&notes]() { ++notes; });
    startAndWait();
    EXPECT_EQ(*list->count(), 5000);
    EXPECT_EQ(list->items().size(), 30u);
    while (list->next())
        runTask(list->loadMore());
    ASSERT_EQ(list->items().size(), 5000u);
    for (std::size_t i = 0; i < list->items().size(); ++i)
        ASSERT_EQ(idOf(list->items()[i]), std::int64_t(i + 1));
    EXPECT_FALSE(list->loadingMore());
    EXPECT_EQ(list->generation(), 1);

    // Nothing left: loadMore neither asks nor announces.
    const int before = notes;
    runTask(list->loadMore());
    EXPECT_EQ(notes, before);
    EXPECT_EQ(logged("/api/v1/inventory/articles/").size(), 167u);
}

TEST_F(ListControllerTest, NextPageOvertakenByFilterChangeIsDropped)
{
    startAndWait();
    runTask(list->loadMore());
    ASSERT_EQ(list->items().size(), 60u);

    // The third page is held by the service while the user picks another filter.
    service->addFault({{"kind", "slow"}, {"path_prefix", "/api/v1/inventory/articles/"}});
    auto more = list->loadMore();
    ASSERT_TRUE(waitUntil([this]() { return logged("/api/v1/inventory/articles/").size() == 3; }));
    list->setFilter({{QStringLiteral("statut"), QStringLiteral("rupture")}});
    EXPECT_TRUE(list->items().empty());
    EXPECT_TRUE(list->loading());
    ASSERT_TRUE(waitUntil([this]() { return !list->loading(); }));
    EXPECT_EQ(*list->count(), 1667);

    service->release();
    runTask(std::move(more));
    ASSERT_EQ(list->items().size(), 30u);
    for (const Json &row : list->items())
        EXPECT_EQ(row["statut"], "rupture") << row.dump();

    // The filtered list goes on from its own next page.
    runTask(list->loadMore());
    ASSERT_EQ(list->items().size(), 60u);
    EXPECT_EQ(list->items()[30]["statut"], "rupture");
    EXPECT_LT(idOf(list->items()[29]), idOf(list->items()[30]));
}

TEST_F(ListControllerTest, NextPageOvertakenBySearchIsDropped)
{
    startAndWait();
    service->addFault({{"kind", "slow"}, {"path_prefix", "/api/v1/inventory/articles/"}});
    auto more = list->loadMore();
    ASSERT_TRUE(waitUntil([this]() { return logged("/api/v1/inventory/articles/").size() == 2; }));

    // A burst of keystrokes costs one request, 320 ms after the last one.
    list->setSearch(QStringLiteral("Char"));
    clock.advance(200);
    list->setSearch(QStringLiteral("Charn"));
    clock.advance(200);
    list->setSearch(QStringLiteral("Charnière laiton"));
    clock.advance(319);
    EXPECT_EQ(list->generation(), 1);
    clock.advance(1);
    EXPECT_EQ(list->generation(), 2);
    ASSERT_TRUE(waitUntil([this]() { return !list->loading() && list->count() != 5000; }));
    const auto searches = logged("/api/v1/inventory/articles/");
    ASSERT_EQ(searches.size(), 3u);
    const QUrlQuery sent(qs(searches.back()["query"].get<std::string>()));
    EXPECT_EQ(sent.queryItemValue(QStringLiteral("search"), QUrl::FullyDecoded),
              QStringLiteral("Charnière laiton"));

    service->release();
    runTask(std::move(more));
    EXPECT_EQ(*list->count(), 125);
    ASSERT_EQ(list->items().size(), 30u);
    for (const Json &row : list->items())
        EXPECT_TRUE(asText(row["nom"]).startsWith(QStringLiteral("Charnière laiton")))
            << row.dump();
}

TEST_F(ListControllerTest, OnlyTheLatestFirstPageAnswerCounts)
{
    startAndWait();
    int notes = 0;
    QObject::connect(list.get(), &BrivoListController::changed, [&notes]() { ++notes; });

    // The first reload is held, the second one answers; then the first comes in late.
    service->addFault({{"kind", "slow"}, {"path_prefix", "/api/v1/inventory/articles/"}});
    auto first = list->refresh();
    ASSERT_TRUE(waitUntil([this]() { return logged("/api/v1/inventory/articles/").size() == 2; }));
    EXPECT_FALSE(list->loading()) << "a list on screen stays during a reload";
    list->setQuery({{QStringLiteral("priorite"), QStringLiteral("3")}});
    runTask(list->refresh());
    EXPECT_EQ(*list->count(), 1667);
    service->release();
    runTask(std::move(first));
    EXPECT_EQ(*list->count(), 1667);
    for (const Json &row : list->items())
        EXPECT_EQ(row["priorite"], 3);
    EXPECT_EQ(notes, 3) << "two reloads begun, one answer taken";

    // A failed reload keeps the rows and reports the error.
    service->addFault({{"kind", "refusal"},
                       {"status", 500},
                       {"body", {{"detail", "Panne du stock."}}},
                       {"path_prefix", "/api/v1/inventory/articles/"}});
    runTask(list->refresh());
    ASSERT_TRUE(list->error().has_value());
    EXPECT_EQ(list->error()->status(), 500);
    EXPECT_EQ(list->items().size(), 30u);
    EXPECT_FALSE(list->isEmpty());
}

TEST_F(ListControllerTest, ReloadsOnDataChangesOfItsModulesOnly)
{
    startAndWait();
    EXPECT_EQ(list->modules(), (QSet<QString>{"inventory", "production", "shop"}));
    DonneesModifiees::instance().signaler({QStringLiteral("crm")});
    clock.advance(DonneesModifiees::kDebounceMs);
    EXPECT_EQ(list->generation(), 1);
    DonneesModifiees::instance().signaler({QStringLiteral("shop")});
    clock.advance(DonneesModifiees::kDebounceMs);
    EXPECT_EQ(list->generation(), 2);
    ASSERT_TRUE(waitUntil([this]() {
        return !list->loading() && logged("/api/v1/inventory/articles/").size() == 2;
    }));

    list->dispose();
    DonneesModifiees::instance().signaler({QStringLiteral("*")});
    clock.advance(DonneesModifiees::kDebounceMs);
    EXPECT_EQ(list->generation(), 2);
}

TEST(ListControllerModules, ByFirstPathSegment)
{
    const std::vector<std::pair<QString, QSet<QString>>> rows = {
        {"crm/contacts", {"crm", "billing"}},
        {"inventory/composants", {"inventory", "production", "shop"}},
        {"orders/commandes", {"shop", "orders"}},
        {"emails/contacts", {"mailer"}},
        {"agenda/evenements", {"calendar"}},
        {"reseaux/posts", {"reseaux_sociaux", "reseaux_sociaux_publier"}},
        {"inconnu/choses", {}},
        {"crm", {"crm", "billing"}},
    };
    for (const auto &[resource, modules] : rows)
        EXPECT_EQ(BrivoListController::modulesDeRessource(resource), modules)
            << resource.toStdString();
}

TEST(ListControllerLocal, ReplaceAndRemoveById)
{
    BrivoListController list([](BrivoFetchArgs) -> QCoro::Task<ApiPage> {
        ApiPage page;
        page.items = {Json{{"id", 1}, {"nom", "a"}}, Json{{"id", 2}, {"nom", "b"}},
                      Json{{"id", 1}, {"nom", "c"}}};
        page.count = 3;
        co_return page;
    });
    runTask(list.refresh());
    int notes = 0;
    QObject::connect(&list, &BrivoListController::changed, [&notes]() { ++notes; });
    list.replace(Json{{"id", 1}, {"nom", "A"}});
    EXPECT_EQ(list.items()[0]["nom"], "A");
    EXPECT_EQ(list.items()[2]["nom"], "c") << "only the first match is replaced";
    list.replace(Json{{"id", 9}, {"nom", "z"}});
    EXPECT_EQ(notes, 1);
    list.remove(1);
    ASSERT_EQ(list.items().size(), 1u);
    list.remove(42);
    EXPECT_EQ(notes, 3) << "removing an unknown id still notifies";
}

}  // namespace
}  // namespace brivo
