// Core services: JSON decoding of a list page and the fake clock's timer queue.

#include "core/json/brivo_json.h"
#include "core/services/clock.h"

#include <benchmark/benchmark.h>

namespace {

QByteArray listPage(int rows)
{
    brivo::Json page = {{"count", rows}, {"next", nullptr}, {"results", brivo::Json::array()}};
    for (int i = 0; i < rows; ++i)
        page["results"].push_back({{"id", i},
                                   {"nom", "Dupont"},
                                   {"prenom", "Élise"},
                                   {"email", "elise.dupont@exemple.fr"},
                                   {"score", 12.5 + i}});
    return brivo::toBytes(page);
}

void BM_ParseListPage(benchmark::State &state)
{
    const QByteArray bytes = listPage(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(brivo::parseJson(bytes));
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_ParseListPage)->Arg(30)->Arg(200);

void BM_FakeClockScheduleAndFire(benchmark::State &state)
{
    const int n = int(state.range(0));
    for (auto _ : state) {
        brivo::FakeClock clock;
        int fired = 0;
        for (int i = 0; i < n; ++i)
            clock.schedule((i * 7919) % 1000, [&fired]() { ++fired; });
        clock.advance(1000);
        benchmark::DoNotOptimize(fired);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_FakeClockScheduleAndFire)->Arg(1000)->Arg(10000);

}  // namespace

BENCHMARK_MAIN();
