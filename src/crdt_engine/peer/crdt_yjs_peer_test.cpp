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
using test::randomOps;
using test::randomTextOps;
using test::toBase64;
using test::YjsPeer;

const std::vector<std::pair<std::string, std::string>> kRoots = {
    {"m", "map"}, {"a", "array"}, {"x", "xml"}};

// Neighbouring runs with the same formatting joined, so that documents whose format markers
// were cleaned up differently still compare equal.
json normalized(json value)
{
    if (value.is_array()) {
        for (auto &v : value)
            v = normalized(v);
    } else if (value.is_object()) {
        for (auto &[k, v] : value.items())
            v = normalized(v);
        if (value.contains("t") && value["t"] == "text") {
            json runs = json::array();
            for (const auto &run : value["delta"]) {
                if (!runs.empty() && runs.back()["insert"].is_string() && run["insert"].is_string()
                    && runs.back().value("attributes", json::object())
                           == run.value("attributes", json::object()))
                    runs.back()["insert"] =
                        runs.back()["insert"].get<std::string>() + run["insert"].get<std::string>();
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
    for (const auto &[name, kind] : kRoots)
        out.push_back(normalized(json::parse(doc.readRoot(name, kind))));
    return out;
}

json peerReads(YjsPeer &peer, const std::string &id)
{
    json roots = json::array();
    for (const auto &[name, kind] : kRoots)
        roots.push_back({name, kind});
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

// The same lists of operations played here and by yjs, one transaction per list, from the
// same client: the encoded states must stay byte for byte equal. The document starts with one
// empty paragraph, whose text is at [0,0].
class SameOpsAsYjs final {
public:
    SameOpsAsYjs() : doc_(1)
    {
        peer_.call({{"cmd", "new"}, {"id", "d"}, {"client", 1}});
        play(json::parse(
            R"([{"op":"xml_insert","root":"x","index":0,"nodes":[{"t":"el","tag":"p","children":[{"t":"text"}]}]}])"));
    }

    // Plays one list on both sides; the failure names the list after which they differ.
    ::testing::AssertionResult play(const json &ops)
    {
        doc_.transact(ops.dump());
        peer_.call({{"cmd", "ops"}, {"id", "d"}, {"ops", ops}});
        const std::string ours = toBase64(doc_.encodeStateAsUpdate(std::nullopt));
        const std::string theirs = peer_.call({{"cmd", "state"}, {"id", "d"}})["update"];
        if (ours == theirs)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "after " << ops.dump() << "\nours   " << ours << "\nyjs    " << theirs;
    }

    // The plain text of the paragraph.
    [[nodiscard]] std::u16string text() const
    {
        std::u16string out;
        const json runs = delta();
        for (const auto &run : runs)
            out += utf8ToUtf16(run["insert"].get<std::string>());
        return out;
    }
    [[nodiscard]] json delta() const
    {
        return json::parse(doc_.readRoot("x", "xml"))[0]["children"][0]["delta"];
    }

private:
    YjsPeer peer_;
    BrivoDoc doc_;
};

// Deletions next to the end of a formatted run keep the closing mark that yjs keeps, whatever
// position the previous edit left behind; marks that are objects compare as yjs compares them.
TEST(CrdtYjsPeer, FormattedTextDeletionsKeepTheMarksYjsKeeps)
{
    struct Case {
        const char *name;
        const char *lists;  // lists of operations on the paragraph's text, one transaction each
        const char *delta;  // the paragraph's runs at the end
    };
    const Case cases[] = {
        {"the end of a bold run typed in one go",
         R"([[{"op":"text_insert","index":0,"text":"abcd","attrs":{"bold":true}}],
             [{"op":"text_delete","index":3,"len":1}]])",
         R"([{"insert":"abc","attributes":{"bold":true}}])"},
        {"the same in one transaction",
         R"([[{"op":"text_insert","index":0,"text":"abcd","attrs":{"bold":true}},
              {"op":"text_delete","index":2,"len":2}]])",
         R"([{"insert":"ab","attributes":{"bold":true}}])"},
        {"the end of a run formatted afterwards, typed after",
         R"([[{"op":"text_insert","index":0,"text":"abcdef","attrs":{}}],
             [{"op":"text_format","index":1,"len":3,"attrs":{"bold":true}}],
             [{"op":"text_insert","index":6,"text":"g","attrs":{}}],
             [{"op":"text_delete","index":3,"len":1}]])",
         R"([{"insert":"a"},{"insert":"bc","attributes":{"bold":true}},{"insert":"efg"}])"},
        {"an editor mark before plain text",
         R"([[{"op":"text_insert","index":0,"text":"Bonjour ","attrs":{}},
              {"op":"text_insert","index":8,"text":"monde","attrs":{"bold":{}}}],
             [{"op":"text_insert","index":13,"text":" !","attrs":{}}],
             [{"op":"text_delete","index":10,"len":3}]])",
         R"([{"insert":"Bonjour "},{"insert":"mo","attributes":{"bold":{}}},{"insert":" !"}])"},
        {"a link cut at its end",
         R"([[{"op":"text_insert","index":0,"text":"voir ici","attrs":{}}],
             [{"op":"text_format","index":5,"len":3,"attrs":{"link":{"href":"https://brivo.fr","target":"_blank"}}}],
             [{"op":"text_insert","index":8,"text":".","attrs":{}}],
             [{"op":"text_delete","index":6,"len":2}]])",
         R"([{"insert":"voir "},{"insert":"i","attributes":{"link":{"href":"https://brivo.fr","target":"_blank"}}},{"insert":"."}])"},
        {"a deletion across two marks",
         R"([[{"op":"text_insert","index":0,"text":"aa","attrs":{"bold":true}},
              {"op":"text_insert","index":2,"text":"bb","attrs":{"italic":true}},
              {"op":"text_insert","index":4,"text":"cc","attrs":{}}],
             [{"op":"text_delete","index":1,"len":4}]])",
         R"([{"insert":"a","attributes":{"bold":true}},{"insert":"c"}])"},
        {"two bold words joined, bold as a flag",
         R"([[{"op":"text_insert","index":0,"text":"ab","attrs":{"bold":true}},
              {"op":"text_insert","index":2,"text":"-","attrs":{}},
              {"op":"text_insert","index":3,"text":"cd","attrs":{"bold":true}}],
             [{"op":"text_delete","index":2,"len":1}]])",
         R"([{"insert":"abcd","attributes":{"bold":true}}])"},
        {"two bold words joined, bold as an editor mark",
         R"([[{"op":"text_insert","index":0,"text":"ab","attrs":{"bold":{}}},
              {"op":"text_insert","index":2,"text":"-","attrs":{}},
              {"op":"text_insert","index":3,"text":"cd","attrs":{"bold":{}}}],
             [{"op":"text_delete","index":2,"len":1}]])",
         R"([{"insert":"ab","attributes":{"bold":{}}},{"insert":"cd","attributes":{"bold":{}}}])"},
        {"plain text typed inside a bold word, then removed",
         R"([[{"op":"text_insert","index":0,"text":"abcd","attrs":{"bold":{}}}],
             [{"op":"text_insert","index":2,"text":"XY","attrs":{}}],
             [{"op":"text_delete","index":2,"len":2}]])",
         R"([{"insert":"abcd","attributes":{"bold":{}}}])"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SameOpsAsYjs pair;
        ::testing::AssertionResult same = ::testing::AssertionSuccess();
        for (json list : json::parse(c.lists)) {
            for (json &op : list) {
                op["root"] = "x";
                op["path"] = {0, 0};
            }
            if (same)
                same = pair.play(list);
        }
        EXPECT_TRUE(same);
        EXPECT_EQ(pair.delta(), json::parse(c.delta));
    }
}

TEST(CrdtYjsPeer, RandomFormattedTextEditsWriteTheSameBytesAsYjs)
{
    for (const unsigned seed : {1u, 20261217u, 77u, 4096u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 rng(seed);
        SameOpsAsYjs pair;
        for (int step = 0; step < 80; ++step) {
            const json ops = randomTextOps(rng, "x", {0, 0}, pair.text(), 1 + rng() % 4);
            ASSERT_TRUE(pair.play(ops)) << "step " << step;
        }
    }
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
                if (to == from)
                    continue;
                inbox[to].push_back(u);
                if (rng() % 4 == 0)
                    inbox[to].push_back(u);  // duplicated
            }
        };
        auto deliver = [&](int to, std::size_t n) {
            std::shuffle(inbox[to].begin(), inbox[to].end(), rng);
            for (std::size_t i = 0; i < n && !inbox[to].empty(); ++i) {
                const ByteString u = inbox[to].front();
                inbox[to].pop_front();
                if (to == 0)
                    a.applyUpdate(u);
                else if (to == 1)
                    b.applyUpdate(u);
                else
                    peer.call({{"cmd", "apply"}, {"id", yid}, {"update", toBase64(u)}});
            }
        };
        for (int step = 0; step < 40; ++step) {
            const int who = static_cast<int>(rng() % 3);
            if (who < 2) {
                BrivoDoc &doc = who == 0 ? a : b;
                const json ops = randomOps(rng, ourReads(doc));
                doc.transact(ops.dump());
                for (const ByteString &u : doc.takeLocalUpdates())
                    post(who, u);
            } else {
                const json ops = randomOps(rng, peerReads(peer, yid));
                peer.call({{"cmd", "ops"}, {"id", yid}, {"ops", ops}});
                const json taken = peer.call({{"cmd", "take"}, {"id", yid}});
                for (const auto &u : taken["updates"])
                    post(2, fromBase64(u.get<std::string>()));
            }
            deliver(static_cast<int>(rng() % 3), rng() % 3);  // some stay delayed
        }
        for (int to = 0; to < 3; ++to)
            deliver(to, inbox[to].size());
        const json expected = peerReads(peer, yid);
        EXPECT_EQ(ourReads(a), ourReads(b)) << "ours round " << round;
        ASSERT_EQ(ourReads(a), expected) << "round " << round;
        ASSERT_EQ(ourReads(b), expected) << "round " << round;

        // Merging and diffing agree with yjs.
        std::vector<std::span<const std::uint8_t>> views(all.begin(), all.end());
        json list = json::array();
        for (const ByteString &u : all)
            list.push_back(toBase64(u));
        const ByteString ours = mergeUpdateBytes(views);
        const ByteString theirs =
            fromBase64(peer.call({{"cmd", "merge"}, {"updates", list}})["update"]);
        BrivoDoc fromOurs(1);
        fromOurs.applyUpdate(ours);
        BrivoDoc fromTheirs(1);
        fromTheirs.applyUpdate(theirs);
        EXPECT_EQ(ourReads(fromOurs), expected);
        EXPECT_EQ(ourReads(fromTheirs), expected);
        EXPECT_EQ(ours, theirs) << "round " << round;

        BrivoDoc half(1);
        for (std::size_t i = 0; i < all.size() / 2; ++i)
            half.applyUpdate(all[i]);
        const ByteString sv = half.encodeStateVector();
        const ByteString full = a.encodeStateAsUpdate(std::nullopt);
        const ByteString ourDiff = diffUpdateBytes(full, sv);
        const ByteString theirDiff = fromBase64(peer.call(
            {{"cmd", "diff"}, {"update", toBase64(full)}, {"sv", toBase64(sv)}})["update"]);
        EXPECT_EQ(ourDiff, theirDiff) << "round " << round;
        half.applyUpdate(ourDiff);
        EXPECT_EQ(ourReads(half), expected);
        EXPECT_EQ(
            a.encodeStateAsUpdate(sv),
            fromBase64(peer.call({{"cmd", "state"}, {"id", yid}, {"sv", toBase64(sv)}})["update"]))
            << "round " << round;
    }
}

// A remote update repeating structs the document holds, whole or in part, adds only what is
// new: the state re-encodes to yjs's bytes and loads into fresh documents on both sides.
TEST(CrdtYjsPeer, RepeatedStructsAddOnlyWhatIsNew)
{
    const json first =
        json::parse(R"([{"op":"array_insert","root":"a","index":0,"values":["un","deux"]},
        {"op":"xml_insert","root":"x","index":0,"nodes":[{"t":"el","tag":"p","children":[
          {"t":"text","delta":[{"insert":"bonjour"}]}]}]}])");
    const json deleteDeux = json::parse(R"([{"op":"array_delete","root":"a","index":1,"len":1},
        {"op":"text_delete","root":"x","path":[0,0],"index":5,"len":2}])");
    struct Row {
        const char *name;
        json before;        // played on the receiving side first
        ByteString update;  // empty: the first document's whole state again
    };
    // Client 1 holds clocks 0-10: "un" "deux" (0-1), <p> (2), its text (3), "bonjour" (4-10).
    const std::vector<Row> rows = {
        {"whole struct known, origin never received",
         json::array(),
         {1, 1, 1, 1, 0xa4, 0x13, 0, 3, 1, 0, 0, 0}},
        {"whole state again", json::array(), {}},
        {"partly known", json::array(), {1, 1, 1, 10, 0x84, 1, 9, 3, 'r', '!', '!', 0}},
        {"partly known, origin never received",
         json::array(),
         {1, 1, 1, 10, 0x84, 0x13, 0, 3, 'r', '!', '!', 0}},
        {"deleted meanwhile, whole state again", deleteDeux, {}},
        {"deleted meanwhile, struct repeated",
         deleteDeux,
         {1, 1, 1, 1, 0x88, 1, 0, 1, 0x77, 4, 'd', 'e', 'u', 'x', 0}},
        {"deleted meanwhile, partly known",
         deleteDeux,
         {1, 1, 1, 9, 0x84, 1, 8, 3, 'u', 'r', '?', 0}},
    };
    YjsPeer peer;
    peer.call({{"cmd", "new"}, {"id", "one"}, {"client", 1}});
    peer.call({{"cmd", "ops"}, {"id", "one"}, {"ops", first}});
    const ByteString state = fromBase64(peer.call({{"cmd", "state"}, {"id", "one"}})["update"]);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row &row = rows[i];
        SCOPED_TRACE(row.name);
        const std::string yid = "two" + std::to_string(i);
        peer.call({{"cmd", "new"}, {"id", yid}, {"client", 2}});
        peer.call({{"cmd", "apply"}, {"id", yid}, {"update", toBase64(state)}});
        BrivoDoc doc(2);
        doc.applyUpdate(state);
        if (!row.before.empty()) {
            peer.call({{"cmd", "ops"}, {"id", yid}, {"ops", row.before}});
            doc.transact(row.before.dump());
        }
        const ByteString update = row.update.empty() ? state : row.update;
        peer.call({{"cmd", "apply"}, {"id", yid}, {"update", toBase64(update)}});
        doc.applyUpdate(update);

        const ByteString ours = doc.encodeStateAsUpdate(std::nullopt);
        EXPECT_EQ(toBase64(ours), peer.call({{"cmd", "state"}, {"id", yid}})["update"]);
        EXPECT_EQ(ourReads(doc), peerReads(peer, yid));
        BrivoDoc fresh(3);
        fresh.applyUpdate(ours);
        peer.call({{"cmd", "new"}, {"id", yid + "fresh"}});
        peer.call({{"cmd", "apply"}, {"id", yid + "fresh"}, {"update", toBase64(ours)}});
        EXPECT_EQ(ourReads(fresh), peerReads(peer, yid + "fresh"));
    }
}

}  // namespace
}  // namespace brivo::crdt
