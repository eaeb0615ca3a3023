// Undo and redo played here and by yjs's UndoManager with the same clock, the same local
// operations and the same remote updates: both documents must stay equal at every step.

#include <gtest/gtest.h>

#include <random>

#include "crdt_engine/engine/crdt_brivo_doc.h"
#include "crdt_engine/peer/crdt_yjs_peer.h"

namespace brivo::crdt {
namespace {

using nlohmann::json;
using test::randomOps;
using test::toBase64;
using test::YjsPeer;

const std::vector<std::pair<std::string, std::string>> kRoots = {
    {"m", "map"}, {"a", "array"}, {"x", "xml"}, {"c", "map"}};
const std::vector<std::string> kScope = {"xml:x", "map:m", "array:a"};

// A script is a list of steps, each a JSON array: ["at", ms] sets both clocks; ["local", ops]
// edits here and in yjs; ["local-update", ops] gives both the update of these operations,
// applied without origin; ["remote", ops] edits a third document whose update both receive;
// ["pull"] gives that third document everything ours has; ["undo"], ["redo"], ["stop"]; and
// ["expect", root, json] checks what a root reads here.
struct Script {
    const char *name;
    const char *steps;
};

const char *const kParagraph =
    R"({"t":"el","tag":"p","attrs":{"align":"left"},"children":[{"t":"text","delta":[{"insert":"Bonjour "},{"insert":"monde","attributes":{"bold":true}}]}]})";

std::string withParagraph(std::string steps)
{
    for (std::size_t at = steps.find("$P"); at != std::string::npos; at = steps.find("$P"))
        steps.replace(at, 2, kParagraph);
    return steps;
}

const Script kScripts[] = {
    {"capture time-out compared strictly",
     R"([["at",1000],["local",[{"op":"array_insert","root":"a","index":0,"values":[1]}]],
         ["at",1499],["local",[{"op":"array_insert","root":"a","index":1,"values":[2]}]],
         ["at",1999],["local",[{"op":"array_insert","root":"a","index":2,"values":[3]}]],
         ["at",2498],["local",[{"op":"array_insert","root":"a","index":3,"values":[4]}]],
         ["undo"],["expect","a",[1,2]],["undo"],["expect","a",[]],["undo"],
         ["redo"],["redo"],["redo"],["undo"]])"},
    {"stop capturing ends a step at once",
     R"([["at",1000],["local",[{"op":"map_set","root":"m","key":"k","value":1}]],["stop"],
         ["local",[{"op":"map_set","root":"m","key":"j","value":2}]],
         ["undo"],["expect","m",{"k":1}],["undo"],["expect","m",{}],["redo"],["redo"]])"},
    {"changes outside the scope and remote edits are not recorded",
     R"([["at",10],["remote",[{"op":"map_set","root":"m","key":"r","value":true}]],["undo"],
         ["local",[{"op":"map_set","root":"c","key":"a1","value":5}]],["undo"],
         ["at",20],["local",[{"op":"map_set","root":"m","key":"k","value":1}]],
         ["at",30],["local",[{"op":"map_set","root":"c","key":"a1","value":6}]],
         ["at",40],["local",[{"op":"map_set","root":"m","key":"j","value":2}]],
         ["undo"],["expect","m",{"r":true}],["expect","c",{"a1":6}],["undo"]])"},
    {"text typed by another editor between ours stays",
     R"([["at",100],["local",[{"op":"xml_insert","root":"x","index":0,"nodes":[$P]}]],["stop"],
         ["local",[{"op":"text_insert","root":"x","path":[0,0],"index":8,"text":"cher ","attrs":null}]],
         ["pull"],["remote",[{"op":"text_insert","root":"x","path":[0,0],"index":10,"text":"XY","attrs":{"italic":true}}]],
         ["at",5000],["local",[{"op":"text_delete","root":"x","path":[0,0],"index":0,"len":3}]],
         ["undo"],["undo"],["redo"],["undo"],["undo"],["redo"],["redo"],["redo"]])"},
    {"a key another editor set keeps its value",
     R"([["at",100],["local",[{"op":"map_set","root":"m","key":"k","value":0}]],["stop"],
         ["local",[{"op":"map_set","root":"m","key":"k","value":1}]],["pull"],
         ["remote",[{"op":"map_set","root":"m","key":"k","value":2}]],
         ["undo"],["expect","m",{"k":2}],["redo"]])"},
    {"a key overwritten by our own history comes back",
     R"([["at",100],["local",[{"op":"map_set","root":"m","key":"k","value":1}]],["stop"],
         ["local",[{"op":"map_set","root":"m","key":"k","value":{"v":[2]}}]],["stop"],
         ["local",[{"op":"map_delete","root":"m","key":"k"}]],["stop"],
         ["undo"],["expect","m",{"k":{"v":[2]}}],["undo"],["expect","m",{"k":1}],
         ["redo"],["redo"],["undo"],["pull"],["remote",[{"op":"map_set","root":"m","key":"k","value":9}]],
         ["undo"],["redo"],["redo"]])"},
    {"a value removed by a step still in the history does not block an older one",
     R"([["at",100],["local",[{"op":"map_set","root":"m","key":"k","value":1}]],["stop"],
         ["local",[{"op":"map_delete","root":"m","key":"k"}]],["stop"],
         ["local",[{"op":"map_set","root":"m","key":"k","value":2}]],["stop"],
         ["undo"],["expect","m",{}],["undo"],["expect","m",{"k":1}],["redo"],["redo"],["undo"],["undo"]])"},
    {"what a step both made and removed is not brought back",
     R"([["at",100],["local",[{"op":"array_insert","root":"a","index":0,"values":[1,2,3]}]],
         ["at",200],["local",[{"op":"array_delete","root":"a","index":1,"len":1}]],
         ["undo"],["expect","a",[]],["redo"],["expect","a",[1,3]]])"},
    {"a removed paragraph comes back with its children, then goes again",
     R"([["at",100],["local",[{"op":"xml_insert","root":"x","index":0,"nodes":[$P,$P]}]],["stop"],
         ["local",[{"op":"xml_remove","root":"x","index":0,"len":1}]],["stop"],
         ["undo"],["pull"],["remote",[{"op":"text_insert","root":"x","path":[0,0],"index":0,"text":"« ","attrs":null}]],
         ["redo"],["undo"],["redo"],["undo"],["undo"],["redo"],["redo"]])"},
    {"nested elements, attributes and an attribute set by another editor",
     R"([["at",100],["local",[{"op":"xml_insert","root":"x","index":0,"nodes":[{"t":"el","tag":"ul","children":[
            {"t":"el","tag":"li","children":[$P]},{"t":"el","tag":"li","children":[]}]}]}]],["stop"],
         ["local",[{"op":"xml_set_attr","root":"x","path":[0],"key":"start","value":3},
                   {"op":"xml_insert","root":"x","path":[0,1],"index":0,"nodes":[$P]}]],["stop"],
         ["pull"],["remote",[{"op":"xml_set_attr","root":"x","path":[0],"key":"start","value":7}]],
         ["local",[{"op":"xml_remove","root":"x","path":[0],"index":0,"len":1}]],
         ["undo"],["undo"],["redo"],["redo"],["undo"],["undo"],["undo"],["redo"]])"},
    {"formatting and its removal",
     R"([["at",100],["local",[{"op":"xml_insert","root":"x","index":0,"nodes":[$P]}]],["stop"],
         ["local",[{"op":"text_format","root":"x","path":[0,0],"index":2,"len":9,"attrs":{"italic":true,"bold":null}}]],["stop"],
         ["local",[{"op":"text_insert","root":"x","path":[0,0],"index":4,"text":"zz","attrs":{"bold":true}}]],
         ["pull"],["remote",[{"op":"text_format","root":"x","path":[0,0],"index":0,"len":6,"attrs":{"color":"#c00"}}]],
         ["undo"],["undo"],["redo"],["undo"],["undo"],["redo"],["redo"],["redo"]])"},
    {"edits inside a paragraph another editor removed are not restored",
     R"([["at",100],["local",[{"op":"xml_insert","root":"x","index":0,"nodes":[$P]}]],["stop"],
         ["local",[{"op":"text_delete","root":"x","path":[0,0],"index":0,"len":4}]],["pull"],
         ["remote",[{"op":"xml_remove","root":"x","index":0,"len":1}]],
         ["undo"],["expect","x",[]],["undo"],["redo"]])"},
    {"a new change empties the redo stack; remote array edits interleave",
     R"([["at",100],["local",[{"op":"array_insert","root":"a","index":0,"values":["a","b","c"]}]],["pull"],
         ["at",900],["local",[{"op":"array_delete","root":"a","index":1,"len":1}]],
         ["remote",[{"op":"array_insert","root":"a","index":1,"values":["r"]}]],
         ["undo"],["at",950],["local",[{"op":"array_insert","root":"a","index":0,"values":[0]}]],["redo"],
         ["at",2000],["undo"],["undo"],["redo"],["pull"],["remote",[{"op":"array_delete","root":"a","index":0,"len":2}]],
         ["undo"],["redo"],["undo"]])"},
};

class UndoRun final {
public:
    UndoRun() : clock_(std::make_shared<ManualUndoClock>(1)), ours_(1), remote_(2)
    {
        peer_.call({{"cmd", "new"}, {"id", "u"}, {"client", 1}});
        ours_.setUndoClock(clock_);
        ours_.undoInit(kScope, 500);
        peer_.call({{"cmd", "undo_init"}, {"id", "u"}, {"scope", kScope}, {"timeout", 500}});
        peer_.call({{"cmd", "now"}, {"ms", 1}});
    }

    void play(const json &step)
    {
        const std::string what = step[0];
        if (what == "at") {
            clock_->set(step[1]);
            peer_.call({{"cmd", "now"}, {"ms", step[1]}});
        } else if (what == "local") {
            ours_.transact(step[1].dump());
            peer_.call({{"cmd", "ops"}, {"id", "u"}, {"ops", step[1]}});
        } else if (what == "local-update") {
            // The operations played on a copy, whose update both apply without origin: both
            // record exactly the same items.
            BrivoDoc copy(1);
            copy.applyUpdate(ours_.encodeStateAsUpdate(std::nullopt));
            copy.transact(step[1].dump());
            for (const ByteString &update : copy.takeLocalUpdates()) {
                ours_.applyUpdateLocal(update);
                peer_.call({{"cmd", "apply_local"}, {"id", "u"}, {"update", toBase64(update)}});
            }
        } else if (what == "remote") {
            remote_.transact(step[1].dump());
            for (const ByteString &update : remote_.takeLocalUpdates()) {
                ours_.applyUpdate(update);
                peer_.call({{"cmd", "apply"}, {"id", "u"}, {"update", toBase64(update)}});
            }
        } else if (what == "pull") {
            remote_.applyUpdate(ours_.encodeStateAsUpdate(remote_.encodeStateVector()));
        } else if (what == "undo" || what == "redo") {
            const bool changed = what == "undo" ? ours_.undo() : ours_.redo();
            (void)ours_.takeLocalUpdates();
            EXPECT_EQ(changed, peer_.call({{"cmd", what}, {"id", "u"}})["changed"].get<bool>())
                << what;
        } else if (what == "stop") {
            ours_.undoStopCapturing();
            peer_.call({{"cmd", "stop"}, {"id", "u"}});
        } else if (what == "expect") {
            EXPECT_EQ(json::parse(ours_.readRoot(step[1], step[1] == "a"   ? "array"
                                                          : step[1] == "x" ? "xml"
                                                                           : "map")),
                      step[2]);
        } else {
            FAIL() << "unknown step " << what;
        }
    }

    // What "m", "a" and "x" read here (ours) or in the remote document.
    [[nodiscard]] json reads(bool remote) const
    {
        const BrivoDoc &doc = remote ? remote_ : ours_;
        return json::array({json::parse(doc.readRoot("m", "map")),
                            json::parse(doc.readRoot("a", "array")),
                            json::parse(doc.readRoot("x", "xml"))});
    }

    // A sticky position in the XML root "x", made here or by yjs, and where each side places it.
    [[nodiscard]] json ourSticky(const std::vector<std::uint32_t> &path, std::uint32_t offset,
                                 bool before) const
    {
        return json::parse(ours_.stickyXml("x", path, offset, before));
    }
    json theirSticky(const std::vector<std::uint32_t> &path, std::uint32_t offset, bool before)
    {
        return peer_.call({{"cmd", "sticky"},
                           {"id", "u"},
                           {"root", "x"},
                           {"path", path},
                           {"offset", offset},
                           {"assoc", before ? -1 : 0}})["position"];
    }
    [[nodiscard]] json resolvedHere(const json &position) const
    {
        const auto p = ours_.resolveStickyXml("x", position.dump());
        if (!p)
            return nullptr;
        return {{"root", p->root}, {"path", p->path}, {"offset", p->offset}};
    }
    json resolvedThere(const json &position)
    {
        return peer_.call(
            {{"cmd", "resolve"}, {"id", "u"}, {"root", "x"}, {"position", position}})["resolved"];
    }

    // Same roots, same bytes, same stacks.
    void compare()
    {
        json roots = json::array();
        json mine = json::array();
        for (const auto &[name, kind] : kRoots) {
            roots.push_back({name, kind});
            mine.push_back(json::parse(ours_.readRoot(name, kind)));
        }
        EXPECT_EQ(mine, peer_.call({{"cmd", "read"}, {"id", "u"}, {"roots", roots}})["values"]);
        EXPECT_EQ(toBase64(ours_.encodeStateAsUpdate(std::nullopt)),
                  peer_.call({{"cmd", "state"}, {"id", "u"}})["update"].get<std::string>());
        const json can = peer_.call({{"cmd", "can"}, {"id", "u"}});
        EXPECT_EQ(ours_.canUndo(), can["undo"].get<bool>());
        EXPECT_EQ(ours_.canRedo(), can["redo"].get<bool>());
    }

private:
    YjsPeer peer_;
    std::shared_ptr<ManualUndoClock> clock_;
    BrivoDoc ours_;
    BrivoDoc remote_;
};

TEST(CrdtUndoPeer, ScriptsLeaveBothDocumentsEqualAtEveryStep)
{
    for (const Script &script : kScripts) {
        SCOPED_TRACE(script.name);
        UndoRun run;
        const json steps = json::parse(withParagraph(script.steps));
        for (std::size_t i = 0; i < steps.size(); ++i) {
            SCOPED_TRACE("step " + std::to_string(i) + " " + steps[i].dump());
            run.play(steps[i]);
            run.compare();
            if (::testing::Test::HasFailure())
                return;
        }
    }
}

// Positions made here and by yjs next to characters that an undo brought back follow the
// restored copies on both sides.
TEST(CrdtUndoPeer, PositionsInRestoredTextResolveAsInYjs)
{
    UndoRun run;
    for (const char *step :
         {R"(["local",[{"op":"xml_insert","root":"x","index":0,"nodes":[$P,$P]}]])", R"(["stop"])"})
        run.play(json::parse(withParagraph(step)));
    std::vector<json> positions;
    for (const std::uint32_t offset : {0u, 3u, 8u, 13u}) {
        for (const bool before : {true, false}) {
            if (offset == 13 && !before)
                continue;  // after the last character: before only
            positions.push_back(run.ourSticky({1, 0}, offset, before));
            positions.push_back(run.theirSticky({1, 0}, offset, before));
        }
    }
    positions.push_back(run.ourSticky({}, 1, false));  // the second paragraph itself
    const json before =
        json::array({run.resolvedHere(positions[4]), run.resolvedHere(positions[9])});
    EXPECT_EQ(
        before,
        json::parse(
            R"([{"root":"x","path":[1,0],"offset":3},{"root":"x","path":[1,0],"offset":8}])"));

    const char *const steps[] = {
        R"(["local",[{"op":"xml_remove","root":"x","index":1,"len":1}]])",
        R"(["stop"])",
        R"(["undo"])",
        R"(["pull"])",
        R"(["remote",[{"op":"text_insert","root":"x","path":[1,0],"index":0,"text":"« ","attrs":null}]])",
        R"(["redo"])",
        R"(["undo"])",
        R"(["local",[{"op":"xml_remove","root":"x","index":0,"len":1}]])",
        R"(["undo"])"};
    for (const char *step : steps) {
        SCOPED_TRACE(step);
        run.play(json::parse(step));
        run.compare();
        for (const json &position : positions)
            EXPECT_EQ(run.resolvedHere(position), run.resolvedThere(position)) << position;
    }
    // Restored twice, after the other editor's two characters.
    EXPECT_EQ(run.resolvedHere(positions[4]),
              json::parse(R"({"root":"x","path":[1,0],"offset":5})"));
}

TEST(CrdtUndoPeer, RandomEditsUndoneAndRedoneStayEqual)
{
    for (const unsigned seed : {7u, 20261217u, 4242u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 rng(seed);
        UndoRun run;
        std::uint64_t now = 1;
        for (int i = 0; i < 120; ++i) {
            now += rng() % 700;
            json step;
            switch (rng() % 10) {
            case 0:
            case 1: step = {"local", randomOps(rng, run.reads(false))}; break;
            case 2: step = {"local-update", randomOps(rng, run.reads(false))}; break;
            case 3: step = {"remote", randomOps(rng, run.reads(true))}; break;
            case 4: step = {"pull"}; break;
            case 5:
            case 6: step = {"undo"}; break;
            case 7:
            case 8: step = {"redo"}; break;
            default: step = {"stop"}; break;
            }
            SCOPED_TRACE("step " + std::to_string(i) + " " + step.dump());
            run.play({"at", now});
            run.play(step);
            run.compare();
            if (::testing::Test::HasFailure())
                return;
        }
    }
}

}  // namespace
}  // namespace brivo::crdt
