#pragma once

// The main of a benchmark executable: the Qt application the measured code needs, then Google
// Benchmark with the command line.

#include <benchmark/benchmark.h>

namespace brivo::bench {

template <typename Application>
int run(int argc, char **argv)
{
    Application app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace brivo::bench
