#include "crdt_bench_peers.h"

#include <malloc.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <stdexcept>

namespace brivo::crdt::bench {

namespace {

std::string runCommand(const std::string &command)
{
    std::unique_ptr<FILE, int (*)(FILE *)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe)
        return {};
    std::string out;
    char buf[4096];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, pipe.get()))
        out.append(buf, n);
    return out;
}

std::string readFile(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

ByteString readBytes(const std::filesystem::path &path)
{
    const std::string text = readFile(path);
    return {text.begin(), text.end()};
}

std::string tracePath(const std::string &name)
{
    const std::filesystem::path dir = BRIVO_TRACES_DIR;
    // automerge-paper is ASCII only; seph-blog1 has characters of the basic plane only, so
    // its code point positions are also UTF-16 positions.
    if (name == "automerge-paper")
        return (dir / "ascii_only" / (name + ".json.gz")).string();
    return (dir / (name + ".json.gz")).string();
}

// Runs the peer script with `arguments`, stderr kept in `dir`.
PeerRun runPeer(const std::string &arguments, const std::filesystem::path &dir)
{
    const std::string command = std::string("NODE_PATH='") + BRIVO_PEERS_DIR
                                + "' node --expose-gc --max-old-space-size=8192 '"
                                + BRIVO_TRACE_PEER_SCRIPT + "' " + arguments + " 2>'"
                                + (dir / "stderr.txt").string() + "'";
    const std::string out = runCommand(command);
    PeerRun run;
    try {
        run.result = nlohmann::json::parse(out);
    } catch (const std::exception &) {
        run.error = "node failed: " + out + readFile(dir / "stderr.txt");
    }
    return run;
}

std::filesystem::path scratchDir()
{
    std::string pattern =
        (std::filesystem::temp_directory_path() / "brivo-crdt-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    return pattern;
}

}  // namespace

const std::vector<std::string> &traceNames()
{
    static const std::vector<std::string> names = {"automerge-paper", "seph-blog1"};
    return names;
}

const Trace &trace(const std::string &name)
{
    static std::map<std::string, Trace> loaded;
    auto it = loaded.find(name);
    if (it != loaded.end())
        return it->second;
    Trace t;
    t.name = name;
    t.path = tracePath(name);
    const auto j = nlohmann::json::parse(runCommand("gzip -dc '" + t.path + "'"));
    t.endContent = utf8ToUtf16(j["endContent"].get<std::string>());
    for (const auto &txn : j["txns"])
        for (const auto &p : txn["patches"])
            t.edits.push_back({p[0].get<std::uint64_t>(), p[1].get<std::uint64_t>(),
                               utf8ToUtf16(p[2].get<std::string>())});
    return loaded.emplace(name, std::move(t)).first->second;
}

const PeerRun &peerReplay(const std::string &lib, const std::string &traceName)
{
    static std::map<std::string, PeerRun> runs;
    const std::string key = lib + "/" + traceName;
    auto it = runs.find(key);
    if (it != runs.end())
        return it->second;
    const std::filesystem::path dir = scratchDir();
    PeerRun run =
        runPeer(lib + " replay '" + tracePath(traceName) + "' '" + dir.string() + "' "
                    + std::to_string(kPeerRepetitions) + " " + std::to_string(kMergedUpdates),
                dir);
    if (run.error.empty()) {
        run.finalUpdate = readBytes(dir / "final.bin");
        run.mergedUpdate = readBytes(dir / "merged.bin");
    }
    std::filesystem::remove_all(dir);
    return runs.emplace(key, std::move(run)).first->second;
}

const PeerRun &peerUndo(const std::string &lib)
{
    static std::map<std::string, PeerRun> runs;
    auto it = runs.find(lib);
    if (it != runs.end())
        return it->second;
    const std::filesystem::path dir = scratchDir();
    PeerRun run = runPeer(
        lib + " undo " + std::to_string(kPastedChars) + " " + std::to_string(kPeerRepetitions),
        dir);
    std::filesystem::remove_all(dir);
    return runs.emplace(lib, std::move(run)).first->second;
}

const PeerRun &peerXmlReplay(const std::string &traceName)
{
    static std::map<std::string, PeerRun> runs;
    auto it = runs.find(traceName);
    if (it != runs.end())
        return it->second;
    const std::filesystem::path dir = scratchDir();
    PeerRun run = runPeer("yjs xml '" + tracePath(traceName) + "' '" + dir.string() + "'", dir);
    if (run.error.empty())
        run.finalUpdate = readBytes(dir / "final.bin");
    std::filesystem::remove_all(dir);
    return runs.emplace(traceName, std::move(run)).first->second;
}

std::u16string pastedText()
{
    const std::u16string phrase = utf8ToUtf16("Le devis n° 42 est prêt à être signé. ");
    std::u16string text;
    while (text.size() < kPastedChars)
        text += phrase;
    text.resize(kPastedChars);
    return text;
}

double IterationTimes::stop()
{
    ms_.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_)
            .count());
    return ms_.back() / 1000.0;
}

double IterationTimes::medianMs() const
{
    if (ms_.empty())
        return 0;
    std::vector<double> sorted = ms_;
    std::nth_element(sorted.begin(),
                     sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2), sorted.end());
    return sorted[sorted.size() / 2];
}

std::size_t heapInUse() { return mallinfo2().uordblks; }

}  // namespace brivo::crdt::bench
