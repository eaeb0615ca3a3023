// Replay of a real editing trace (each edit its own transaction) by this engine, by yjs and
// by ywasm in the same run: time, encoded size of the final document and memory.
//
// Run: bench_crdt_engine [--benchmark_filter=...]; the trace and node packages are found
// through BRIVO_TRACE and BRIVO_PEERS_DIR (defaults set at build time).

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>

#include "crdt_engine/engine/crdt_lib0.h"
#include "crdt_engine/engine/crdt_model.h"
#include "crdt_engine/engine/crdt_types.h"
#include "crdt_engine/engine/crdt_update.h"

namespace {

using brivo::crdt::Doc;
using brivo::crdt::TypeKind;

struct Edit {
    std::uint64_t pos;
    std::uint64_t del;
    std::u16string text;
};

std::string tracePath()
{
    const char *env = std::getenv("BRIVO_TRACE");
    return env ? env : BRIVO_DEFAULT_TRACE;
}

std::string runCommand(const std::string &command)
{
    std::unique_ptr<FILE, int (*)(FILE *)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) return {};
    std::string out;
    char buf[4096];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, pipe.get())) out.append(buf, n);
    return out;
}

struct Trace {
    std::vector<Edit> edits;
    std::string endContent;
};

const Trace &trace()
{
    static const Trace t = [] {
        Trace out;
        const auto j = nlohmann::json::parse(runCommand("gzip -dc '" + tracePath() + "'"));
        out.endContent = j["endContent"].get<std::string>();
        for (const auto &txn : j["txns"])
            for (const auto &p : txn["patches"])
                out.edits.push_back({p[0].get<std::uint64_t>(), p[1].get<std::uint64_t>(),
                                     brivo::crdt::utf8ToUtf16(p[2].get<std::string>())});
        return out;
    }();
    return t;
}

void BM_TraceReplay_Brivo(benchmark::State &state)
{
    const Trace &t = trace();
    std::size_t bytes = 0;
    std::size_t memory = 0;
    bool correct = false;
    for (auto _ : state) {
        const std::size_t before = mallinfo2().uordblks;
        auto doc = std::make_unique<Doc>(1);
        brivo::crdt::AbstractType *text = doc->root("text", TypeKind::Text);
        for (const Edit &e : t.edits) {
            doc->transact([&](brivo::crdt::Transaction &tr) {
                if (e.del) brivo::crdt::textDelete(tr, text, e.pos, e.del);
                if (!e.text.empty()) brivo::crdt::textInsert(tr, text, e.pos, e.text, std::nullopt);
            });
        }
        state.PauseTiming();
        memory = mallinfo2().uordblks - before;
        bytes = brivo::crdt::encodeStateAsUpdate(*doc, {}).size();
        correct = brivo::crdt::utf16ToUtf8(brivo::crdt::textString(text)) == t.endContent;
        doc.reset();
        state.ResumeTiming();
    }
    state.counters["edits"] = static_cast<double>(t.edits.size());
    state.counters["encoded_bytes"] = static_cast<double>(bytes);
    state.counters["memory_bytes"] = static_cast<double>(memory);
    if (!correct) state.SkipWithError("final text differs from the trace");
}

void replayWithNode(benchmark::State &state, const char *lib)
{
    const std::string command = std::string("NODE_PATH='") + BRIVO_PEERS_DIR + "' node --expose-gc '" +
                                BRIVO_TRACE_PEER_SCRIPT + "' " + lib + " '" + tracePath() + "'";
    nlohmann::json result;
    for (auto _ : state) {
        const std::string out = runCommand(command);
        try {
            result = nlohmann::json::parse(out);
        } catch (const std::exception &) {
            state.SkipWithError(("node failed: " + out).c_str());
            return;
        }
        state.SetIterationTime(result["ms"].get<double>() / 1000.0);
    }
    state.counters["edits"] = result["edits"].get<double>();
    state.counters["encoded_bytes"] = result["bytes"].get<double>();
    state.counters["memory_bytes"] = result["memory"].get<double>();
    if (!result["correct"].get<bool>()) state.SkipWithError("final text differs from the trace");
}

void BM_TraceReplay_Yjs(benchmark::State &state)
{
    replayWithNode(state, "yjs");
}

void BM_TraceReplay_Ywasm(benchmark::State &state)
{
    replayWithNode(state, "ywasm");
}

}  // namespace

BENCHMARK(BM_TraceReplay_Brivo)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TraceReplay_Yjs)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_TraceReplay_Ywasm)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

BENCHMARK_MAIN();
