// Sticky positions against yjs: the same JSON for the same place, resolved to the same place
// on both sides, before and after concurrent edits; refusals and unreadable positions.

#include <gtest/gtest.h>

#include "crdt_engine/engine/crdt_brivo_doc.h"
#include "crdt_engine/peer/crdt_yjs_peer.h"

namespace brivo::crdt {
namespace {

using nlohmann::json;
using test::fromBase64;
using test::toBase64;
using test::YjsPeer;

// Two paragraphs ("Bon😀jour" with a bold run, "abcde") and an empty one.
constexpr const char *kDocument = R"([{"op":"xml_insert","root":"default","index":0,"nodes":[
  {"t":"el","tag":"paragraph","children":[{"t":"text","delta":[{"insert":"Bon"},{"insert":"😀jour","attributes":{"bold":true}}]}]},
  {"t":"el","tag":"paragraph","children":[{"t":"text","delta":[{"insert":"abcde"}]}]},
  {"t":"el","tag":"paragraph"}]}])";

json resolvedJson(const std::optional<ResolvedPosition> &p)
{
    if (!p)
        return nullptr;
    return {{"root", p->root}, {"path", p->path}, {"offset", p->offset}};
}

class CrdtStickyPeer : public ::testing::Test {
protected:
    CrdtStickyPeer()
    {
        peer_.call({{"cmd", "new"}, {"id", "y"}, {"client", 1}});
        ours_.transact(kDocument);
        sync();
    }

    // Exchanges the pending updates of both sides.
    void sync()
    {
        const json theirs = peer_.call({{"cmd", "take"}, {"id", "y"}})["updates"];
        for (const ByteString &u : ours_.takeLocalUpdates())
            peer_.call({{"cmd", "apply"}, {"id", "y"}, {"update", toBase64(u)}});
        for (const auto &u : theirs)
            ours_.applyUpdate(fromBase64(u.get<std::string>()));
        (void)peer_.call({{"cmd", "take"}, {"id", "y"}});
    }

    json theirSticky(const std::vector<std::uint32_t> &path, std::uint32_t offset, bool before)
    {
        return peer_.call({{"cmd", "sticky"},
                           {"id", "y"},
                           {"root", "default"},
                           {"path", path},
                           {"offset", offset},
                           {"assoc", before ? -1 : 0}})["position"];
    }

    json theirResolve(const json &position)
    {
        return peer_.call({{"cmd", "resolve"},
                           {"id", "y"},
                           {"root", "default"},
                           {"position", position}})["resolved"];
    }

    json ourResolve(const json &position)
    {
        return resolvedJson(ours_.resolveStickyXml("default", position.dump()));
    }

    YjsPeer peer_;
    BrivoDoc ours_{2};
};

struct Case {
    std::vector<std::uint32_t> path;
    std::uint32_t offset;
    bool before;
};

const std::vector<Case> kCases = {
    {{}, 0, true},  // the root itself
    {{}, 2, true},      {{}, 1, false},
    {{}, 3, true},      {{0}, 0, true},  // an element
    {{0}, 1, true},     {{0, 0}, 0, true},
    {{0, 0}, 3, false}, {{0, 0}, 5, true},  // after the emoji
    {{0, 0}, 9, true},                      // end of the text
    {{1, 0}, 2, true},  {{1, 0}, 2, false},
    {{1, 0}, 5, true},  {{2}, 0, true},
};

TEST_F(CrdtStickyPeer, PositionsMatchYjsAndResolveTheSameThroughConcurrentEdits)
{
    std::vector<json> positions;
    for (const Case &c : kCases) {
        const json ours = json::parse(ours_.stickyXml("default", c.path, c.offset, c.before));
        // yjs also names the parent next to an item; ours names the item alone.
        const json theirs = theirSticky(c.path, c.offset, c.before);
        json theirsShort = theirs;
        if (theirsShort.contains("item")) {
            theirsShort.erase("type");
            theirsShort.erase("tname");
        }
        EXPECT_EQ(ours, theirsShort) << ours;
        const json here = {{"root", "default"}, {"path", c.path}, {"offset", c.offset}};
        EXPECT_EQ(ourResolve(ours), here) << ours;
        EXPECT_EQ(theirResolve(ours), here) << ours;
        EXPECT_EQ(ourResolve(theirs), here) << theirs;
        positions.push_back(ours);
    }
    // Positions yjs writes that ours never do: bound to a node's end with the association after.
    for (const Case &c : std::vector<Case>{{{}, 3, false}, {{1, 0}, 5, false}, {{2}, 0, false}}) {
        const json theirs = theirSticky(c.path, c.offset, c.before);
        EXPECT_EQ(ourResolve(theirs), theirResolve(theirs)) << theirs;
        EXPECT_EQ(ourResolve(theirs)["offset"], c.offset) << theirs;
        positions.push_back(theirs);
    }

    // Concurrent edits: yjs inserts before and exactly at the positions of "abcde", this side
    // edits the first paragraph and empties the third.
    peer_.call({{"cmd", "ops"}, {"id", "y"}, {"ops", json::parse(R"([
        {"op":"text_insert","root":"default","path":[1,0],"index":0,"text":"XYZ"},
        {"op":"text_insert","root":"default","path":[1,0],"index":5,"text":"Q"}])")}});
    ours_.transact(R"([{"op":"text_insert","root":"default","path":[0,0],"index":0,"text":"𝄞"},
                       {"op":"text_delete","root":"default","path":[0,0],"index":7,"len":2}])");
    sync();
    for (const json &p : positions)
        EXPECT_EQ(ourResolve(p), theirResolve(p)) << p;
    auto offsetOf = [this](const json &p) { return ourResolve(p)["offset"].get<std::uint32_t>(); };
    EXPECT_EQ(offsetOf(positions[10]), 5u);  // "ab|" before: text typed at it goes after it
    EXPECT_EQ(offsetOf(positions[11]), 6u);  // "ab|" after: follows "c"
    EXPECT_EQ(offsetOf(positions[8]), 7u);   // after the emoji, behind the 2 units of "𝄞"
    EXPECT_EQ(offsetOf(positions[9]), 9u);   // still the end of "𝄞Bon😀ur"
    EXPECT_EQ(offsetOf(positions[12]), 9u);

    // Both sides of a position deleted, then its paragraph removed.
    ours_.transact(R"([{"op":"text_delete","root":"default","path":[1,0],"index":3,"len":4}])");
    sync();
    EXPECT_EQ(ourResolve(positions[10]),
              (json{{"root", "default"}, {"path", {1, 0}}, {"offset", 3}}));
    EXPECT_EQ(theirResolve(positions[10]), ourResolve(positions[10]));
    peer_.call(
        {{"cmd", "ops"},
         {"id", "y"},
         {"ops", json::parse(R"([{"op":"xml_remove","root":"default","index":1,"len":1}])")}});
    sync();
    for (const json &p : positions)
        EXPECT_EQ(ourResolve(p), theirResolve(p)) << p;
    EXPECT_TRUE(ourResolve(positions[10]).is_null());
    EXPECT_TRUE(ourResolve(positions[12]).is_null());
}

TEST_F(CrdtStickyPeer, RefusalsLeaveNoPosition)
{
    struct Refusal {
        std::vector<std::uint32_t> path;
        std::uint32_t offset;
        bool before;
        const char *message;
    };
    const Refusal refusals[] = {
        {{1, 0}, 5, false, "index hors limites"},
        {{1, 0}, 7, true, "index hors limites"},
        {{1, 0}, 7, false, "index hors limites"},
        {{2}, 0, false, "index hors limites"},
        {{}, 4, true, "index hors limites"},
        {{1, 0, 0}, 0, true, "chemin invalide au niveau 2"},
        {{7}, 0, true, "nœud introuvable au niveau 0 (index 7)"},
    };
    for (const Refusal &r : refusals) {
        try {
            (void)ours_.stickyXml("default", r.path, r.offset, r.before);
            ADD_FAILURE() << "accepted " << r.message;
        } catch (const EngineError &e) {
            EXPECT_EQ(e.fullText(), r.message);
        }
    }
    BrivoDoc fresh(3);
    EXPECT_THROW(
        {
            try {
                (void)fresh.stickyXml("default", {}, 0, true);
            } catch (const EngineError &e) {
                EXPECT_EQ(e.message(), "racine absente");
                throw;
            }
        },
        EngineError);
}

TEST_F(CrdtStickyPeer, UnreadablePositionsResolveToNothing)
{
    const json valid = json::parse(ours_.stickyXml("default", {1, 0}, 2, false));
    // Made before "b|", read without "assoc" as if after: in front of "b".
    json withoutAssoc = json::parse(ours_.stickyXml("default", {1, 0}, 2, true));
    withoutAssoc.erase("assoc");
    EXPECT_EQ(ourResolve(withoutAssoc),
              (json{{"root", "default"}, {"path", {1, 0}}, {"offset", 1}}));
    EXPECT_EQ(ourResolve(withoutAssoc), theirResolve(withoutAssoc));

    json extra = valid;
    extra["x"] = 1;
    json assocOne = valid;
    assocOne["assoc"] = 1;
    const std::string texts[] = {
        extra.dump(),
        assocOne.dump(),
        R"({"item":{"client":99,"clock":0},"assoc":0})",      // never received
        R"({"item":{"client":2,"clock":100000},"assoc":0})",  // not yet received
        R"({"type":{"client":2,"clock":-1},"assoc":0})",
        R"({"item":{"client":9007199254740992,"clock":0}})",
        R"({"item":{"client":2,"clock":4294967296}})",
        R"({"item":{"client":2.5,"clock":0}})",
        R"({"assoc":0})",
        R"({"item":null,"type":null})",
        R"({"tname":"ailleurs","assoc":0})",
        R"({"tname":7})",
        R"({"item":{"client":2},"assoc":0})",
        R"({"item":{"client":2,"clock":0},"assoc":"0"})",
        R"([1,2])",
        "{\"item\":",
        "",
    };
    for (const std::string &text : texts)
        EXPECT_FALSE(ours_.resolveStickyXml("default", text).has_value()) << text;
    // A root that exists but does not hold the node, and a missing root.
    EXPECT_FALSE(ours_.resolveStickyXml("autre", valid.dump()).has_value());
    ours_.transact(R"([{"op":"xml_insert","root":"autre","index":0,"nodes":[]}])");
    EXPECT_FALSE(ours_.resolveStickyXml("autre", valid.dump()).has_value());
    // "item" wins over the other keys; the id may carry keys of its own.
    json mixed = valid;
    mixed["tname"] = "default";
    mixed["item"]["extra"] = true;
    EXPECT_EQ(ourResolve(mixed), ourResolve(valid));
}

}  // namespace
}  // namespace brivo::crdt
