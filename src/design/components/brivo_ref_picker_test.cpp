// The record choosers over real HTTP: a slow answer to an earlier search never replaces the
// rows of the latest one; the company chooser's error text and create row.

#include "design/components/brivo_ref_picker.h"

#include "design/components/brivo_list_row.h"
#include "design/components/brivo_pressable.h"
#include "design/components/brivo_recherche.h"
#include "design/components/brivo_text_label.h"
#include "design/kit/list_stand_in_test_support.h"
#include "design/kit/window_root_test_support.h"

#include <QLineEdit>
#include <QUrlQuery>

namespace brivo {
namespace {

using test::waitUntil;

class RefPickerTest : public test::ListStandInFixture {
protected:
    std::unique_ptr<WindowRoot> window = test::fenetreAccueil(QSize(800, 700));
    std::shared_ptr<std::optional<std::optional<Json>>> result =
        std::make_shared<std::optional<std::optional<Json>>>();
    QCoro::Task<> running;

    void TearDown() override
    {
        window.reset();
        test::pumpEvents();
        ListStandInFixture::TearDown();
    }
    QStringList titles()
    {
        QStringList out;
        for (BrivoLigne *row : window->findChildren<BrivoLigne *>())
            if (row->isVisibleTo(window.get()))
                out << row->titleLabel()->text();
        return out;
    }
    static QString search(const Json &logged)
    {
        return QUrlQuery(qs(logged["query"].get<std::string>()))
            .queryItemValue(QStringLiteral("search"), QUrl::FullyDecoded);
    }
};

TEST_F(RefPickerTest, LateAnswerToAnEarlierSearchIsDropped)
{
    BrivoRef ref{kArticles,
                 [](const Json &r) { return asText(r["reference"]); },
                 {{QStringLiteral("statut"), QStringLiteral("actif")}}};
    running = [](QWidget *c, BrivoRef r,
                 std::shared_ptr<std::optional<std::optional<Json>>> out) -> QCoro::Task<> {
        std::optional<Json> picked =
            co_await pickBrivoRef(c, std::move(r), QStringLiteral("Article *"));
        out->emplace(std::move(picked));
    }(window.get(), ref, result);
    ASSERT_TRUE(waitUntil([this]() { return titles().size() == 50; }));
    auto first = logged("/api/v1/inventory/articles/");
    ASSERT_EQ(first.size(), 1u);
    EXPECT_NE(first[0]["query"].get<std::string>().find("statut=actif"), std::string::npos);
    EXPECT_NE(first[0]["query"].get<std::string>().find("page_size=50"), std::string::npos);

    // The search of the first keystroke is held by the service; the later ones answer.
    auto *field = window->findChild<BrivoRecherche *>();
    service->addFault({{"kind", "slow"}, {"path_prefix", "/api/v1/inventory/articles/"}});
    test::typeText(field->champ(), "ART-0001");
    ASSERT_TRUE(
        waitUntil([this]() { return logged("/api/v1/inventory/articles/").size() == 2 + 7; }));
    test::typeText(field->champ(), "2");
    ASSERT_TRUE(waitUntil([this]() { return titles() == QStringList{"ART-00012"}; }));
    service->release();
    ASSERT_TRUE(waitUntil([this]() { return logged("/api/v1/inventory/articles/").size() == 10; }));
    test::pumpEvents();
    for (int i = 0; i < 5; ++i)
        test::pumpEvents();
    EXPECT_EQ(titles(), QStringList{"ART-00012"});

    test::click(window->findChildren<BrivoLigne *>().front()->findChild<BrivoPressable *>());
    ASSERT_TRUE(waitUntil([this]() { return result->has_value(); }));
    ASSERT_TRUE(result->value().has_value());
    EXPECT_EQ((*result->value())["id"], 12);
}

TEST_F(RefPickerTest, CompanyChooserShowsErrorsAndOffersCreation)
{
    auto created = std::make_shared<QString>();
    running = [](QWidget *c, std::shared_ptr<QString> made,
                 std::shared_ptr<std::optional<std::optional<Json>>> out) -> QCoro::Task<> {
        auto create = [made](QString text) -> QCoro::Task<std::optional<Json>> {
            *made = text;
            co_return Json{{"id", 77}, {"nom", text.toStdString()}};
        };
        std::optional<Json> picked = co_await choisirFiche(
            c, [](const Json &r) { return asText(r["nom"]); },
            [](const Json &) { return QString(); }, create);
        out->emplace(std::move(picked));
    }(window.get(), created, result);
    // The stand-in has no companies: the service's 404 is the error shown above the rows.
    ASSERT_TRUE(waitUntil([this]() {
        auto *label = window->findChild<QWidget *>(QStringLiteral("brivo-choix-fiche"));
        return label && !window->findChildren<BrivoListRow *>().isEmpty();
    }));
    auto rows = window->findChildren<BrivoListRow *>();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0]->titleLabel()->text(), QStringLiteral("Créer"));

    auto *field = window->findChild<BrivoRecherche *>();
    test::typeText(field->champ(), "  dupont  ");
    clock.advance(250);
    ASSERT_TRUE(waitUntil([this]() {
        auto rows = window->findChildren<BrivoListRow *>();
        return !rows.isEmpty()
               && rows.back()->titleLabel()->text() == QStringLiteral("Créer « dupont »");
    }));
    EXPECT_EQ(search(logged("/api/v1/crm/societes/").back()).trimmed(), QStringLiteral("dupont"));
    test::pumpEvents();
    test::saveScreenshot(window.get(), QStringLiteral("choix_fiche"));
    test::click(window->findChildren<BrivoListRow *>().back()->pressable());
    ASSERT_TRUE(waitUntil([this]() { return result->has_value(); }));
    EXPECT_EQ(*created, QStringLiteral("dupont"));
    EXPECT_EQ((*result->value())["id"], 77);
}

}  // namespace
}  // namespace brivo
