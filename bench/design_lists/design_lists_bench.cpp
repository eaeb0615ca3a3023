// The resource list page over 5,000 loaded records: time to the first painted frame of a new
// page, and one scroll frame in the middle of the list. Runs on the offscreen platform.

#include "design/components/brivo_list_row.h"
#include "design/components/brivo_resource_list_page.h"
#include "design/kit/screen_task.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include "../bench_main.h"

#include <benchmark/benchmark.h>

#include <memory>

using namespace brivo;

namespace {

constexpr int kRecords = 5000;

std::vector<Json> records()
{
    std::vector<Json> all;
    for (int i = 1; i <= kRecords; ++i)
        all.push_back(Json{{"id", i},
                           {"nom", "Charnière inox n° " + std::to_string(i)},
                           {"reference", "ART-" + std::to_string(10000 + i)},
                           {"prix", std::to_string(i % 90) + ",50"}});
    return all;
}

// A controller already holding every record (pages of 30 served from memory).
std::unique_ptr<BrivoListController> loaded()
{
    auto all = std::make_shared<std::vector<Json>>(records());
    BrivoFetch fetch = [all](BrivoFetchArgs args) -> QCoro::Task<ApiPage> {
        const std::size_t start = args.next ? args.next->toULong() : 0;
        ApiPage page;
        for (std::size_t i = start; i < std::min(all->size(), start + 30); ++i)
            page.items.push_back((*all)[i]);
        page.count = std::int64_t(all->size());
        if (start + 30 < all->size())
            page.next = QString::number(start + 30);
        co_return page;
    };
    auto c = std::make_unique<BrivoListController>(std::move(fetch));
    // Every answer above is ready at once, so each call completes before returning. Started
    // here, so that the page does not load its first page again.
    c->start();
    while (c->next())
        launch(c.get(), c->loadMore());
    return c;
}

BrivoResourceListPage::Options options(BrivoListController *c)
{
    BrivoResourceListPage::Options o;
    o.title = QStringLiteral("Articles");
    o.controller = c;
    o.dividers = true;
    o.itemBuilder = [](const Json &r) -> QWidget * {
        BrivoListRow::Options row;
        row.title = asText(r["nom"]);
        row.subtitle = asText(r["reference"]);
        row.trailingText = asText(r["prix"]) + QStringLiteral(" €");
        row.chevron = true;
        return new BrivoListRow(row);
    };
    return o;
}

void render(QWidget &w, QImage &into)
{
    QPainter p(&into);
    w.render(&p);
}

void BM_FirstPaint(benchmark::State &state)
{
    auto controller = loaded();
    QImage frame(900, 700, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        BrivoResourceListPage page(options(controller.get()));
        page.resize(900, 700);
        page.show();
        QCoreApplication::processEvents();
        render(page, frame);
        benchmark::DoNotOptimize(frame.constBits());
    }
    state.SetLabel(std::to_string(controller->items().size()) + " records");
}
BENCHMARK(BM_FirstPaint)->Unit(benchmark::kMillisecond);

void BM_ScrollFrame(benchmark::State &state)
{
    auto controller = loaded();
    BrivoResourceListPage page(options(controller.get()));
    page.resize(900, 700);
    page.show();
    QCoreApplication::processEvents();
    page.scrollBy(2500 * 56);  // the middle of the list
    QCoreApplication::processEvents();
    QImage frame(900, 700, QImage::Format_ARGB32_Premultiplied);
    int direction = 1;
    for (auto _ : state) {
        page.scrollBy(40 * direction);
        direction = -direction;
        render(page, frame);
        benchmark::DoNotOptimize(frame.constBits());
    }
    state.SetLabel(std::to_string(controller->items().size()) + " records, " + std::to_string(page.builtRows())
                   + " rows built");
}
BENCHMARK(BM_ScrollFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return brivo::bench::run<QApplication>(argc, argv);
}
