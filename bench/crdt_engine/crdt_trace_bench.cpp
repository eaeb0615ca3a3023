// The engine against yjs and ywasm in the same run, on real editing traces: replay (one
// transaction per edit, local updates captured), applying the final state as one remote
// update, encoding it, merging small updates, and undoing a large paste. Counters x_yjs and x_ywasm
// say how many times faster than each peer this engine is (medians of the iterations);
// identical_to_yjs checks the bytes against yjs's.
//
// The paths through the dispatcher and App's wrapper are in crdt_boundary_bench.cpp.
//
// Run: bench_crdt_engine [--benchmark_filter=...]

#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <QCoreApplication>

#include "../bench_main.h"
#include "crdt_bench_peers.h"
#include "crdt_engine/engine/crdt_brivo_doc.h"
#include "crdt_engine/engine/crdt_types.h"

namespace brivo::crdt::bench {
namespace {

AbstractType *textOf(BrivoDoc &doc) { return doc.document().root("text", TypeKind::Text); }

void replayInto(BrivoDoc &doc, const Trace &t)
{
    AbstractType *text = textOf(doc);
    for (const Edit &e : t.edits) {
        doc.withTransaction([&e, text](Transaction &tr) {
            if (e.del)
                textDelete(tr, text, e.pos, e.del);
            if (!e.text.empty())
                textInsert(tr, text, e.pos, e.text, std::nullopt);
        });
    }
}

// A replayed document per trace, with its captured updates and its encoded state.
struct Replayed {
    Ref<BrivoDoc> doc;
    std::vector<ByteString> updates;
    ByteString state;
};

const Replayed &replayed(const Trace &t)
{
    static std::map<std::string, Replayed> done;
    auto it = done.find(t.name);
    if (it != done.end())
        return it->second;
    Replayed r;
    r.doc = makeRef<BrivoDoc>(1);
    replayInto(*r.doc, t);
    r.updates = r.doc->takeLocalUpdates();
    r.state = r.doc->encodeStateAsUpdate(std::nullopt);
    return done.emplace(t.name, std::move(r)).first->second;
}

// Sets x_yjs and x_ywasm from the peers' `key` timing; false (and the benchmark skipped)
// when a peer failed or got a wrong text.
bool compareWithPeers(benchmark::State &state, const char *key, double brivoMs,
                      const std::function<const PeerRun &(const std::string &lib)> &run)
{
    for (const char *lib : {"yjs", "ywasm"}) {
        const PeerRun &r = run(lib);
        if (!r.error.empty()) {
            state.SkipWithError(r.error.c_str());
            return false;
        }
        if (!r.result.value("correct", false) || !r.result.value("apply_correct", true)) {
            state.SkipWithError((std::string(lib) + ": wrong final text").c_str());
            return false;
        }
        state.counters[std::string("x_") + lib] = r.result[key].get<double>() / brivoMs;
    }
    return true;
}

bool compareWithPeers(benchmark::State &state, const std::string &traceName, const char *key,
                      double brivoMs)
{
    return compareWithPeers(state, key, brivoMs,
                            [&traceName](const std::string &lib) -> const PeerRun & {
                                return peerReplay(lib, traceName);
                            });
}

void BM_Replay(benchmark::State &state, const std::string &traceName)
{
    const Trace &t = trace(traceName);
    IterationTimes times;
    std::size_t memory = 0;
    std::size_t updates = 0;
    bool correct = true;
    for (auto _ : state) {
        auto doc = makeRef<BrivoDoc>(1);
        times.start();
        replayInto(*doc, t);
        state.SetIterationTime(times.stop());
        updates = doc->takeLocalUpdates().size();
        correct = correct && textString(textOf(*doc)) == t.endContent;
        const std::size_t withDoc = heapInUse();
        doc.reset();
        memory = withDoc - heapInUse();
    }
    if (!correct || updates != t.edits.size()) {
        state.SkipWithError("final text or captured updates differ from the trace");
        return;
    }
    if (!compareWithPeers(state, traceName, "replay_ms", times.medianMs()))
        return;
    const auto chars = static_cast<double>(t.endContent.size());
    state.counters["edits"] = static_cast<double>(t.edits.size());
    state.counters["bytes_per_char"] = static_cast<double>(memory) / chars;
    state.counters["yjs_bytes_per_char"] =
        peerReplay("yjs", traceName).result["memory"].get<double>() / chars;
    state.counters["ywasm_bytes_per_char"] =
        peerReplay("ywasm", traceName).result["memory"].get<double>() / chars;
}

void BM_ApplyWholeTrace(benchmark::State &state, const std::string &traceName)
{
    const Trace &t = trace(traceName);
    const ByteString &update = replayed(t).state;
    IterationTimes times;
    bool correct = true;
    for (auto _ : state) {
        auto doc = makeRef<BrivoDoc>(2);
        times.start();
        doc->applyUpdate(update);
        state.SetIterationTime(times.stop());
        correct = correct && textString(textOf(*doc)) == t.endContent;
        doc.reset();
    }
    if (!correct) {
        state.SkipWithError("applied text differs from the trace");
        return;
    }
    if (!compareWithPeers(state, traceName, "apply_ms", times.medianMs()))
        return;
    state.counters["update_bytes"] = static_cast<double>(update.size());
}

void BM_EncodeState(benchmark::State &state, const std::string &traceName)
{
    const Replayed &r = replayed(trace(traceName));
    IterationTimes times;
    ByteString encoded;
    for (auto _ : state) {
        times.start();
        encoded = r.doc->encodeStateAsUpdate(std::nullopt);
        state.SetIterationTime(times.stop());
    }
    if (!compareWithPeers(state, traceName, "encode_ms", times.medianMs()))
        return;
    if (encoded != peerReplay("yjs", traceName).finalUpdate) {
        state.SkipWithError("encoded state differs from yjs's");
        return;
    }
    state.counters["encoded_bytes"] = static_cast<double>(encoded.size());
    state.counters["identical_to_yjs"] = 1;
}

void BM_MergeSmallUpdates(benchmark::State &state, const std::string &traceName)
{
    const Replayed &r = replayed(trace(traceName));
    const std::size_t count = std::min(kMergedUpdates, r.updates.size());
    const std::vector<std::span<const std::uint8_t>> views(
        r.updates.begin(), r.updates.begin() + static_cast<std::ptrdiff_t>(count));
    IterationTimes times;
    ByteString merged;
    for (auto _ : state) {
        times.start();
        merged = mergeUpdateBytes(views);
        state.SetIterationTime(times.stop());
    }
    if (!compareWithPeers(state, traceName, "merge_ms", times.medianMs()))
        return;
    if (merged != peerReplay("yjs", traceName).mergedUpdate) {
        state.SkipWithError("merged update differs from yjs's");
        return;
    }
    state.counters["updates"] = static_cast<double>(count);
    state.counters["identical_to_yjs"] = 1;
}

void BM_UndoPaste(benchmark::State &state)
{
    const std::u16string paste = pastedText();
    const std::u16string before = u"début fin";
    IterationTimes times;
    bool correct = true;
    for (auto _ : state) {
        auto doc = makeRef<BrivoDoc>(1);
        AbstractType *text = textOf(*doc);
        doc->withTransaction(
            [&before, text](Transaction &tr) { textInsert(tr, text, 0, before, std::nullopt); });
        doc->undoInit({"text:text"}, 500);
        doc->withTransaction(
            [&paste, text](Transaction &tr) { textInsert(tr, text, 6, paste, std::nullopt); });
        times.start();
        const bool undone = doc->undo();
        state.SetIterationTime(times.stop());
        correct = correct && undone && textString(text) == before;
        doc.reset();
    }
    if (!correct) {
        state.SkipWithError("the paste was not undone");
        return;
    }
    if (!compareWithPeers(state, "undo_ms", times.medianMs(), &peerUndo))
        return;
    state.counters["pasted_chars"] = static_cast<double>(paste.size());
}

const bool registered = [] {
    for (const std::string &name : traceNames()) {
        benchmark::RegisterBenchmark(("Replay/" + name).c_str(), BM_Replay, name)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(5);
        benchmark::RegisterBenchmark(("ApplyWholeTrace/" + name).c_str(), BM_ApplyWholeTrace, name)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime();
        benchmark::RegisterBenchmark(("EncodeState/" + name).c_str(), BM_EncodeState, name)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime();
        benchmark::RegisterBenchmark(("MergeSmallUpdates/" + name).c_str(), BM_MergeSmallUpdates,
                                     name)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime();
    }
    benchmark::RegisterBenchmark("UndoPaste100KB", BM_UndoPaste)
        ->Unit(benchmark::kMicrosecond)
        ->UseManualTime()
        ->Iterations(300);
    return true;
}();

}  // namespace
}  // namespace brivo::crdt::bench

int main(int argc, char **argv) { return brivo::bench::run<QCoreApplication>(argc, argv); }
