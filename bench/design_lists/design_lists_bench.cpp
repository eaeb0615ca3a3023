// The resource list page over loaded records: time to the first painted frame of a new page,
// and one scroll frame in the middle of the list, with painted rows (5,000 and 100,000
// records) and with widget rows from itemBuilder (5,000). Runs on the offscreen platform.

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

std::vector<Json> records(int n)
{
    std::vector<Json> all;
    for (int i = 1; i <= n; ++i)
        all.push_back(Json{{"id", i},
                           {"nom", "Charnière inox n° " + std::to_string(i)},
                           {"reference", "ART-" + std::to_string(10000 + i)},
                           {"prix", std::to_string(i % 90) + ",50"}});
    return all;
}

// A controller already holding every record (pages of 30 served from memory).
std::unique_ptr<BrivoListController> loaded(int n)
{
    auto all = std::make_shared<std::vector<Json>>(records(n));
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

BrivoResourceListPage::Options options(BrivoListController *c, bool painted)
{
    BrivoResourceListPage::Options o;
    o.title = QStringLiteral("Articles");
    o.controller = c;
    o.dividers = true;
    if (painted) {
        o.paintedRow = [](const Json &r) {
            BrivoPaintedRow row;
            row.title = asText(r["nom"]);
            row.subtitle = asText(r["reference"]);
            row.trailingText = asText(r["prix"]) + QStringLiteral(" €");
            row.chevron = true;
            return row;
        };
        return o;
    }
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

const char *rowsLabel(const benchmark::State &state)
{
    return state.range(1) ? "painted rows" : "itemBuilder rows";
}

void BM_FirstPaint(benchmark::State &state)
{
    auto controller = loaded(int(state.range(0)));
    QImage frame(900, 700, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        BrivoResourceListPage page(options(controller.get(), state.range(1) != 0));
        page.resize(900, 700);
        page.show();
        QCoreApplication::processEvents();
        render(page, frame);
        benchmark::DoNotOptimize(frame.constBits());
    }
    state.SetLabel(std::to_string(controller->items().size()) + " records, " + rowsLabel(state));
}
BENCHMARK(BM_FirstPaint)
    ->Args({5000, 0})
    ->Args({5000, 1})
    ->Args({100000, 1})
    ->Unit(benchmark::kMillisecond);

void BM_ScrollFrame(benchmark::State &state)
{
    auto controller = loaded(int(state.range(0)));
    BrivoResourceListPage page(options(controller.get(), state.range(1) != 0));
    page.resize(900, 700);
    page.show();
    QCoreApplication::processEvents();
    page.scrollBy(int(state.range(0)) / 2 * 56);  // the middle of the list
    QCoreApplication::processEvents();
    QImage frame(900, 700, QImage::Format_ARGB32_Premultiplied);
    int direction = 1;
    for (auto _ : state) {
        page.scrollBy(40 * direction);
        direction = -direction;
        render(page, frame);
        benchmark::DoNotOptimize(frame.constBits());
    }
    state.SetLabel(std::to_string(controller->items().size()) + " records, " + rowsLabel(state)
                   + ", " + std::to_string(page.builtRows()) + " row widgets");
}
BENCHMARK(BM_ScrollFrame)
    ->Args({5000, 0})
    ->Args({5000, 1})
    ->Args({100000, 1})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return brivo::bench::run<QApplication>(argc, argv);
}
