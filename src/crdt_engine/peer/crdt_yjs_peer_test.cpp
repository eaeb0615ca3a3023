// Interoperability with yjs: updates both ways, byte-equal re-encoding, randomised
// convergence with shuffled, duplicated and delayed delivery, merge and diff.

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <random>

#include "crdt_engine/engine/crdt_brivo_doc.h"
#include "crdt_engine/engine/crdt_lib0.h"
#include "crdt_engine/engine/crdt_update.h"
#include "crdt_engine/peer/crdt_yjs_peer.h"

namespace brivo::crdt {
namespace {

using nlohmann::json;
using test::fromBase64;
using test::toBase64;
using test::YjsPeer;

const std::vector<std::pair<std::string, std::string>> kRoots = {{"m", "map"}, {"a", "array"}, {"x", "xml"}};

// Neighbouring runs with the same formatting joined, so that documents whose format markers
// were cleaned up differently still compare equal.
json normalized(json value)
{
    if (value.is_array()) {
        for (auto &v : value) v = normalized(v);
    } else if (value.is_object()) {
        for (auto &[k, v] : value.items()) v = normalized(v);
        if (value.contains("t") && value["t"] == "text") {
            json runs = json::array();
            for (const auto &run : value["delta"]) {
                if (!runs.empty() && runs.back()["insert"].is_string() && run["insert"].is_string() &&
                    runs.back().value("attributes", json::object()) == run.value("attributes", json::object()))
                    runs.back()["insert"] = runs.back()["insert"].get<std::string>() + run["insert"].get<std::string>();
                else
                    runs.push_back(run);
            }
            value["delta"] = runs;
        }
    }
    return value;
}

json ourReads(const BrivoDoc &doc)
{
    json out = json::array();
    for (const auto &[name, kind] : kRoots) out.push_back(normalized(json::parse(doc.readRoot(name, kind))));
    return out;
}

json peerReads(YjsPeer &peer, const std::string &id)
{
    json roots = json::array();
    for (const auto &[name, kind] : kRoots) roots.push_back({name, kind});
    return normalized(peer.call({{"cmd", "read"}, {"id", id}, {"roots", roots}})["values"]);
}

// One editing session touching every kind of content, as lists of operations.
std::vector<std::string> scenario()
{
    return {
        R"([{"op":"map_set","root":"m","key":"title","value":"Été"},
            {"op":"map_set","root":"m","key":"n","value":{"b":[1,2.5,-3,1e300,"s",null,true],"a":{"x":0.1}}},
            {"op":"map_set","root":"m","key":"big","value":4294967296},
            {"op":"array_insert","root":"a","index":0,"values":[1,"deux",{"trois":3},[4]]},
            {"op":"xml_insert","root":"x","index":0,"nodes":[
              {"t":"el","tag":"paragraph","attrs":{"level":1},"children":[
                {"t":"text","delta":[{"insert":"Bonjour "},{"insert":"le 😀 monde","attributes":{"bold":true}}]}]},
              {"t":"el","tag":"list","children":[{"t":"el","tag":"item"}]}]}])",
        R"([{"op":"text_insert","root":"x","path":[0,0],"index":3,"text":"X","attrs":{"italic":true}},
            {"op":"text_format","root":"x","path":[0,0],"index":0,"len":5,"attrs":{"bold":null,"color":"red"}},
            {"op":"text_delete","root":"x","path":[0,0],"index":10,"len":3},
            {"op":"array_delete","root":"a","index":1,"len":2},
            {"op":"map_set","root":"m","key":"title","value":"Hiver"},
            {"op":"map_delete","root":"m","key":"big"}])",
        R"([{"op":"xml_set_attr","root":"x","path":[1],"key":"ordered","value":true},
            {"op":"xml_remove","root":"x","path":[1],"index":0,"len":1},
            {"op":"xml_insert","root":"x","path":[1],"index":0,"nodes":[{"t":"text","delta":[{"insert":"fin"}]}]},
            {"op":"array_insert","root":"a","index":2,"values":[5.5]}])",
    };
}

TEST(CrdtYjsPeer, YjsUpdatesApplyHereAndReencodeToTheSameBytes)
{
    YjsPeer peer;
    peer.call({{"cmd", "new"}, {"id", "y"}, {"client", 1}});
    BrivoDoc incremental(7);
    for (const std::string &ops : scenario()) {
        peer.call({{"cmd", "ops"}, {"id", "y"}, {"ops", json::parse(ops)}});
        const json taken = peer.call({{"cmd", "take"}, {"id", "y"}});
        for (const auto &u : taken["updates"])
            incremental.applyUpdate(fromBase64(u.get<std::string>()));
    }
    const ByteString state = fromBase64(peer.call({{"cmd", "state"}, {"id", "y"}})["update"]);
    BrivoDoc doc(2);
    doc.applyUpdate(state);
    EXPECT_EQ(ourReads(doc), peerReads(peer, "y"));
    EXPECT_EQ(ourReads(incremental), peerReads(peer, "y"));
    EXPECT_EQ(doc.encodeStateAsUpdate(std::nullopt), state);
    EXPECT_EQ(incremental.encodeStateAsUpdate(std::nullopt), state);
    EXPECT_EQ(toBase64(doc.encodeStateVector()), peer.call({{"cmd", "sv"}, {"id", "y"}})["sv"]);
}

TEST(CrdtYjsPeer, OurUpdatesApplyInYjsWithTheSameBytes)
{
    YjsPeer peer;
    peer.call({{"cmd", "new"}, {"id", "y"}, {"client", 9}});
    peer.call({{"cmd", "new"}, {"id", "same"}, {"client", 1}});
    BrivoDoc doc(1);
    for (const std::string &ops : scenario()) {
        doc.transact(ops);
        peer.call({{"cmd", "ops"}, {"id", "same"}, {"ops", nlohmann::ordered_json::parse(ops)}});
        for (const ByteString &u : doc.takeLocalUpdates())
            peer.call({{"cmd", "apply"}, {"id", "y"}, {"update", toBase64(u)}});
    }
    EXPECT_EQ(peerReads(peer, "y"), ourReads(doc));
    const std::string theirs = peer.call({{"cmd", "state"}, {"id", "y"}})["update"];
    EXPECT_EQ(theirs, toBase64(doc.encodeStateAsUpdate(std::nullopt)));
    // The same operations played by yjs itself write the same bytes.
    EXPECT_EQ(peer.call({{"cmd", "state"}, {"id", "same"}})["update"], theirs);
}

// Random valid operations for a document whose roots read as `reads`.
json randomOps(std::mt19937 &rng, const json &reads)
{
    auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n)(rng); };
    static const std::vector<std::string> words = {"a", "bc", "déf", "😀", " ", "xyz"};
    static const std::vector<json> attrs = {json::object(), {{"bold", true}}, {{"italic", true}},
                                            {{"bold", true}, {"color", "#f00"}}};
    json ops = json::array();
    const std::size_t count = 1 + pick(2);
    const json &array = reads[1];
    const json &xml = reads[2];
    std::size_t arrayLen = array.size();
    std::size_t xmlLen = xml.size();
    for (std::size_t i = 0; i < count; ++i) {
        switch (pick(7)) {
            case 0:
                ops.push_back({{"op", "map_set"}, {"root", "m"}, {"key", "k" + std::to_string(pick(4))},
                               {"value", pick(1) ? json(static_cast<int>(pick(1000))) : json({{"v", words[pick(5)]}})}});
                break;
            case 1: ops.push_back({{"op", "map_delete"}, {"root", "m"}, {"key", "k" + std::to_string(pick(4))}}); break;
            case 2:
                ops.push_back({{"op", "array_insert"}, {"root", "a"}, {"index", pick(std::min(arrayLen, array.size()))},
                               {"values", json::array({static_cast<int>(pick(99)), words[pick(5)]})}});
                arrayLen += 2;
                break;
            case 3:
                if (std::min(arrayLen, array.size()) > 0) {
                    const std::size_t at = pick(std::min(arrayLen, array.size()) - 1);
                    ops.push_back({{"op", "array_delete"}, {"root", "a"}, {"index", at}, {"len", 1}});
                    --arrayLen;
                }
                break;
            case 4:
                ops.push_back({{"op", "xml_insert"}, {"root", "x"}, {"index", pick(xmlLen++)},
                               {"nodes", json::array({{{"t", "el"}, {"tag", "p"}, {"children", json::array({
                                   {{"t", "text"}, {"delta", json::array({{{"insert", words[pick(5)]},
                                                                           {"attributes", attrs[pick(3)]}}})}}})}}})}});
                break;
            case 5:
                if (xmlLen > 1) ops.push_back({{"op", "xml_remove"}, {"root", "x"}, {"index", pick(--xmlLen)}, {"len", 1}});
                break;
            default: {
                if (xml.empty() || !ops.empty()) break;
                const std::size_t p = pick(xml.size() - 1);
                const json &children = xml[p]["children"];
                if (children.empty() || children[0]["t"] != "text") break;
                std::u16string text;
                for (const auto &run : children[0]["delta"]) text += utf8ToUtf16(run["insert"].get<std::string>());
                // Positions between whole characters only: a surrogate pair is never cut.
                std::vector<std::size_t> cuts;
                for (std::size_t k = 0; k <= text.size(); ++k)
                    if (k == text.size() || text[k] < 0xDC00 || text[k] > 0xDFFF) cuts.push_back(k);
                const json path = {p, 0};
                ops = json::array();
                const std::size_t c = pick(cuts.size() - 1);
                const std::size_t at = cuts[c];
                const int what = static_cast<int>(pick(3));
                if (what <= 1 || c + 1 == cuts.size()) {
                    ops.push_back({{"op", "text_insert"}, {"root", "x"}, {"path", path}, {"index", at},
                                   {"text", words[pick(5)]}, {"attrs", attrs[pick(3)]}});
                } else if (what == 2) {
                    ops.push_back({{"op", "text_delete"}, {"root", "x"}, {"path", path}, {"index", at},
                                   {"len", cuts[c + 1] - at}});
                } else {
                    const std::size_t end = cuts[c + 1 + pick(cuts.size() - c - 2)];
                    ops.push_back({{"op", "text_format"}, {"root", "x"}, {"path", path}, {"index", at},
                                   {"len", end - at}, {"attrs", pick(1) ? json({{"bold", nullptr}}) : attrs[pick(3)]}});
                }
                return ops;  // one text operation per list: paths are judged before the list
            }
        }
    }
    return ops;
}

TEST(CrdtYjsPeer, RandomEditsConvergeWithYjsWhateverTheDelivery)
{
    YjsPeer peer;
    std::mt19937 rng(20261217);
    for (int round = 0; round < 12; ++round) {
        const std::string yid = "y" + std::to_string(round);
        peer.call({{"cmd", "new"}, {"id", yid}, {"client", 300 + round}});
        BrivoDoc a(100 + round);
        BrivoDoc b(200 + round);
        // Pending deliveries per destination (0: a, 1: b, 2: yjs).
        std::array<std::deque<ByteString>, 3> inbox;
        std::vector<ByteString> all;
        auto post = [&](int from, const ByteString &u) {
            all.push_back(u);
            for (int to = 0; to < 3; ++to) {
                if (to == from) continue;
                inbox[to].push_back(u);
                if (rng() % 4 == 0) inbox[to].push_back(u);  // duplicated
            }
        };
        auto deliver = [&](int to, std::size_t n) {
            std::shuffle(inbox[to].begin(), inbox[to].end(), rng);
            for (std::size_t i = 0; i < n && !inbox[to].empty(); ++i) {
                const ByteString u = inbox[to].front();
                inbox[to].pop_front();
                if (to == 0) a.applyUpdate(u);
                else if (to == 1) b.applyUpdate(u);
                else peer.call({{"cmd", "apply"}, {"id", yid}, {"update", toBase64(u)}});
            }
        };
        for (int step = 0; step < 40; ++step) {
            const int who = static_cast<int>(rng() % 3);
            if (who < 2) {
                BrivoDoc &doc = who == 0 ? a : b;
                const json ops = randomOps(rng, ourReads(doc));
                doc.transact(ops.dump());
                for (const ByteString &u : doc.takeLocalUpdates()) post(who, u);
            } else {
                const json ops = randomOps(rng, peerReads(peer, yid));
                peer.call({{"cmd", "ops"}, {"id", yid}, {"ops", ops}});
                const json taken = peer.call({{"cmd", "take"}, {"id", yid}});
                for (const auto &u : taken["updates"])
                    post(2, fromBase64(u.get<std::string>()));
            }
            deliver(static_cast<int>(rng() % 3), rng() % 3);  // some stay delayed
        }
        for (int to = 0; to < 3; ++to) deliver(to, inbox[to].size());
        const json expected = peerReads(peer, yid);
        EXPECT_EQ(ourReads(a), ourReads(b)) << "ours round " << round;
        ASSERT_EQ(ourReads(a), expected) << "round " << round;
        ASSERT_EQ(ourReads(b), expected) << "round " << round;

        // Merging and diffing agree with yjs.
        std::vector<std::span<const std::uint8_t>> views(all.begin(), all.end());
        json list = json::array();
        for (const ByteString &u : all) list.push_back(toBase64(u));
        const ByteString ours = mergeUpdateBytes(views);
        const ByteString theirs = fromBase64(peer.call({{"cmd", "merge"}, {"updates", list}})["update"]);
        BrivoDoc fromOurs(1);
        fromOurs.applyUpdate(ours);
        BrivoDoc fromTheirs(1);
        fromTheirs.applyUpdate(theirs);
        EXPECT_EQ(ourReads(fromOurs), expected);
        EXPECT_EQ(ourReads(fromTheirs), expected);
        EXPECT_EQ(decodeUpdate(ours).deleteSet.clients.size(), decodeUpdate(theirs).deleteSet.clients.size());

        BrivoDoc half(1);
        for (std::size_t i = 0; i < all.size() / 2; ++i) half.applyUpdate(all[i]);
        const ByteString sv = half.encodeStateVector();
        const ByteString full = a.encodeStateAsUpdate(std::nullopt);
        const ByteString ourDiff = diffUpdateBytes(full, sv);
        const ByteString theirDiff = fromBase64(
            peer.call({{"cmd", "diff"}, {"update", toBase64(full)}, {"sv", toBase64(sv)}})["update"]);
        EXPECT_EQ(ourDiff, theirDiff) << "round " << round;
        half.applyUpdate(ourDiff);
        EXPECT_EQ(ourReads(half), expected);
        EXPECT_EQ(a.encodeStateAsUpdate(sv), fromBase64(peer.call({{"cmd", "state"}, {"id", yid}, {"sv", toBase64(sv)}})["update"]))
            << "round " << round;
    }
}

}  // namespace
}  // namespace brivo::crdt
