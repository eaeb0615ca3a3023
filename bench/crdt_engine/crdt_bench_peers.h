#pragma once

// What the engine benchmarks share: the editing traces and the runs of the same scenarios
// by yjs and ywasm (node, the project's pinned packages), each run once and kept.

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "crdt_engine/engine/crdt_lib0.h"

namespace brivo::crdt::bench {

struct Edit {
    std::uint64_t pos = 0;
    std::uint64_t del = 0;
    std::u16string text;
};

struct Trace {
    std::string name;
    std::string path;
    std::vector<Edit> edits;
    std::u16string endContent;
};

// The traces replayed, by name ("automerge-paper", "seph-blog1"); loaded on first use.
[[nodiscard]] const std::vector<std::string> &traceNames();
[[nodiscard]] const Trace &trace(const std::string &name);

// Updates merged by the merge scenario and characters pasted by the undo scenario.
inline constexpr std::size_t kMergedUpdates = 5000;
inline constexpr std::size_t kPastedChars = 100 * 1024;
// Repetitions of the short scenarios inside node (the replay itself runs once).
inline constexpr int kPeerRepetitions = 5;

struct PeerRun {
    nlohmann::json result;    // the script's JSON line
    ByteString finalUpdate;   // the replayed document encoded as one update
    ByteString mergedUpdate;  // the first kMergedUpdates local updates merged
    std::string error;        // set when node failed
};

// `lib` is "yjs" or "ywasm". Runs node on the first call for each pair, then answers from memory.
[[nodiscard]] const PeerRun &peerReplay(const std::string &lib, const std::string &traceName);
[[nodiscard]] const PeerRun &peerUndo(const std::string &lib);
// yjs replaying the trace on the documents editor's layout (the XML text at [0] of "default"),
// updates taken every kTakenEvery edits: result "xml_replay_ms", finalUpdate its state.
[[nodiscard]] const PeerRun &peerXmlReplay(const std::string &traceName);
inline constexpr std::size_t kTakenEvery = 1000;

// The text pasted by the undo scenario, the same characters the peer script pastes.
[[nodiscard]] std::u16string pastedText();

// Wall-clock times of a benchmark's iterations; the ratios compare medians. The benchmarks
// use manual time: stop() returns the seconds to hand to State::SetIterationTime.
class IterationTimes final {
public:
    void start() { start_ = std::chrono::steady_clock::now(); }
    double stop();
    [[nodiscard]] double medianMs() const;

private:
    std::chrono::steady_clock::time_point start_;
    std::vector<double> ms_;
};

// Bytes in use by malloc.
[[nodiscard]] std::size_t heapInUse();

}  // namespace brivo::crdt::bench
