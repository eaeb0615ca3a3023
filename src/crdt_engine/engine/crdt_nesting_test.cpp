// Nesting that callers and peers control: every case answers a result or a clear error, none
// runs the stack out (the suite runs under AddressSanitizer).

#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>

#include "crdt_engine/engine/crdt_brivo_doc.h"
#include "crdt_engine/engine/crdt_update.h"

namespace brivo::crdt {
namespace {

std::string nested(int depth, const std::string &open, const std::string &inner,
                   const std::string &close)
{
    std::string out;
    out.reserve(static_cast<std::size_t>(depth) * (open.size() + close.size()) + inner.size());
    for (int i = 0; i < depth; ++i)
        out += open;
    out += inner;
    for (int i = 0; i < depth; ++i)
        out += close;
    return out;
}

std::string mapSet(const std::string &value)
{
    return R"([{"op":"map_set","root":"m","key":"k","value":)" + value + "}]";
}

// An update of client 5 holding `depth` maps, each the entry "k" of the one before, the first
// in the root map "m": a chain a peer builds one transaction at a time.
ByteString nestedMapsUpdate(int depth)
{
    Lib0Encoder e;
    e.writeVarUint(1);
    e.writeVarUint(static_cast<std::uint64_t>(depth));
    e.writeVarUint(5);
    e.writeVarUint(0);
    for (int i = 0; i < depth; ++i) {
        e.writeU8(7 | 0x20);  // a shared type, with a key in its parent
        if (i == 0) {
            e.writeVarUint(1);
            e.writeVarString("m");
        } else {
            e.writeVarUint(0);
            e.writeVarUint(5);
            e.writeVarUint(static_cast<std::uint64_t>(i - 1));
        }
        e.writeVarString("k");
        e.writeVarUint(1);  // map
    }
    e.writeVarUint(0);
    return e.take();
}

// An update of client 5 whose single map entry holds `value` as content of kind `ref`.
ByteString entryUpdate(std::uint8_t ref, const std::function<void(Lib0Encoder &)> &content)
{
    Lib0Encoder e;
    e.writeVarUint(1);
    e.writeVarUint(1);
    e.writeVarUint(5);
    e.writeVarUint(0);
    e.writeU8(static_cast<std::uint8_t>(ref | 0x20));
    e.writeVarUint(1);
    e.writeVarString("m");
    e.writeVarString("k");
    content(e);
    e.writeVarUint(0);
    return e.take();
}

// `levels` XML elements, each the only child of the one before, added in chains of 120 (what
// one operation can describe), one transaction each; a text at the bottom.
void buildDeepXml(BrivoDoc &doc, int levels)
{
    std::string path = "[]";
    for (int done = 0; done < levels;) {
        const int n = std::min(120, levels - done);
        const std::string nodes = nested(n, R"({"t":"el","tag":"d","children":[)",
                                         R"({"t":"text","delta":[{"insert":"fond"}]})", "]}");
        std::string ops = R"([{"op":"xml_insert","root":"x","path":)" + path
                          + R"(,"index":0,"nodes":[)" + nodes + "]}";
        // The text left at the bottom of the previous chain goes.
        if (done > 0)
            ops += R"(,{"op":"xml_remove","root":"x","path":)" + path + R"(,"index":1,"len":1})";
        doc.transact(ops + "]");
        done += n;
        path = "[0";
        for (int i = 1; i < done; ++i)
            path += ",0";
        path += "]";
    }
}

std::vector<std::uint32_t> zeros(std::size_t n) { return std::vector<std::uint32_t>(n, 0); }

struct Outcome {
    bool ok = false;
    std::string text;  // the result, or the error's text
};

Outcome run(const std::function<std::string()> &call)
{
    try {
        return {true, call()};
    } catch (const EngineError &e) {
        return {false, e.fullText()};
    }
}

struct Case {
    const char *name;
    std::function<std::string(BrivoDoc &)> call;
    bool ok;
    std::string expected;  // the result, or the start of the error's text
};

TEST(CrdtNesting, DeepInputAnswersAResultOrAClearError)
{
    const std::string deep200 = nested(200, "[", "1", "]");
    const std::vector<Case> cases = {
        {"operation value 100,000 deep",
         [](BrivoDoc &d) {
             d.transact(mapSet(nested(100000, "[", "", "]")));
             return "";
         },
         false, "opérations illisibles"},
        {"operation value 201 deep",
         [](BrivoDoc &d) {
             d.transact(mapSet(nested(201, "[", "", "]")));
             return "";
         },
         false, "valeur trop imbriquée"},
        {"operation value 201 objects deep",
         [](BrivoDoc &d) {
             d.transact(mapSet(nested(201, R"({"a":)", "1", "}")));
             return "";
         },
         false, "valeur trop imbriquée"},
        {"operation value 200 deep, read back",
         [&](BrivoDoc &d) {
             d.transact(mapSet(deep200));
             return d.readRoot("m", "map");
         },
         true, R"({"k":)" + deep200 + "}"},
        {"XML nodes 100,000 deep",
         [](BrivoDoc &d) {
             d.transact(R"([{"op":"xml_insert","root":"x","index":0,"nodes":[)"
                        + nested(100000, R"({"t":"el","tag":"p","children":[)", "", "]}") + "]}]");
             return "";
         },
         false, "opérations illisibles"},
        {"operation list 100,000 deep",
         [](BrivoDoc &d) {
             d.transact(nested(100000, "[", "", "]"));
             return "";
         },
         false, "opérations illisibles"},
        {"update value 100,000 deep",
         [](BrivoDoc &d) {
             d.applyUpdate(entryUpdate(8, [](Lib0Encoder &e) {
                 e.writeVarUint(1);
                 for (int i = 0; i < 100000; ++i) {
                     e.writeU8(117);  // array
                     e.writeVarUint(1);
                 }
                 e.writeU8(127);  // undefined
             }));
             return "";
         },
         false, "mise à jour illisible"},
        {"update JSON content 100,000 deep",
         [](BrivoDoc &d) {
             d.applyUpdate(entryUpdate(2, [](Lib0Encoder &e) {
                 e.writeVarUint(1);
                 e.writeVarString(nested(100000, "[", "", "]"));
             }));
             return "";
         },
         false, "mise à jour illisible"},
        {"sticky position 100,000 deep",
         [](BrivoDoc &d) {
             d.transact(R"([{"op":"xml_insert","root":"x","index":0,"nodes":[{"t":"text"}]}])");
             return d.resolveStickyXml("x", nested(100000, "{\"item\":", "0", "}")) ? "resolved"
                                                                                    : "none";
         },
         true, "none"},
        {"10,000 nested maps: read",
         [](BrivoDoc &d) {
             d.applyUpdate(nestedMapsUpdate(10000));
             return d.readRoot("m", "map");
         },
         false, "document trop imbriqué pour être lu"},
        {"10,000 nested maps: one entry read",
         [](BrivoDoc &d) {
             d.applyUpdate(nestedMapsUpdate(10000));
             return d.readMapValue("m", "k").value_or("absent");
         },
         false, "document trop imbriqué pour être lu"},
        {"10,000 nested maps: encoded and loaded again",
         [](BrivoDoc &d) {
             d.applyUpdate(nestedMapsUpdate(10000));
             BrivoDoc copy(9);
             copy.applyUpdate(d.encodeStateAsUpdate(std::nullopt));
             return std::string(copy.encodeStateAsUpdate(std::nullopt)
                                        == d.encodeStateAsUpdate(std::nullopt)
                                    ? "same"
                                    : "different");
         },
         true, "same"},
        {"10,000 nested maps: removed and collected",
         [](BrivoDoc &d) {
             d.applyUpdate(nestedMapsUpdate(10000));
             d.transact(R"([{"op":"map_delete","root":"m","key":"k"}])");
             BrivoDoc copy(9);
             copy.applyUpdate(d.encodeStateAsUpdate(std::nullopt));
             return d.readRoot("m", "map") + copy.readRoot("m", "map");
         },
         true, "{}{}"},
        {"10,000 nested maps: removed by a peer",
         [](BrivoDoc &d) {
             d.applyUpdate(nestedMapsUpdate(10000));
             BrivoDoc peer(9);
             peer.applyUpdate(d.encodeStateAsUpdate(std::nullopt));
             (void)peer.takeLocalUpdates();
             peer.transact(R"([{"op":"map_delete","root":"m","key":"k"}])");
             for (const ByteString &u : peer.takeLocalUpdates())
                 d.applyUpdate(u);
             return d.readRoot("m", "map");
         },
         true, "{}"},
        {"5,000 nested elements: read",
         [](BrivoDoc &d) {
             buildDeepXml(d, 5000);
             return d.readRoot("x", "xml");
         },
         false, "document trop imbriqué pour être lu"},
        {"5,000 nested elements: sticky position made and resolved",
         [](BrivoDoc &d) {
             buildDeepXml(d, 5000);
             const std::string sticky = d.stickyXml("x", zeros(5001), 2, true);
             d.transact(R"([{"op":"text_insert","root":"x","path":)"
                        + nlohmann::json(zeros(5001)).dump() + R"(,"index":0,"text":"au "}])");
             const auto resolved = d.resolveStickyXml("x", sticky);
             return resolved ? std::to_string(resolved->path.size()) + " "
                                   + std::to_string(resolved->offset)
                             : "none";
         },
         true, "5001 5"},
        {"5,000 nested elements: undone and redone",
         [](BrivoDoc &d) {
             d.setUndoClock(std::make_shared<ManualUndoClock>(1));  // one undo step
             d.undoInit({"xml:x"}, 500);
             buildDeepXml(d, 5000);
             const bool undone = d.undo();
             const std::string afterUndo = d.readRoot("x", "xml");
             const bool redone = d.redo();
             BrivoDoc copy(9);
             copy.applyUpdate(d.encodeStateAsUpdate(std::nullopt));
             const std::string deepText = nlohmann::json(zeros(5001)).dump();
             copy.transact(R"([{"op":"text_delete","root":"x","path":)" + deepText
                           + R"(,"index":0,"len":4}])");
             return std::to_string(undone) + afterUndo + std::to_string(redone);
         },
         true, "1[]1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        BrivoDoc doc(1);
        const Outcome outcome = run([&] { return c.call(doc); });
        EXPECT_EQ(outcome.ok, c.ok) << outcome.text.substr(0, 300);
        if (c.ok)
            EXPECT_EQ(outcome.text, c.expected);
        else
            EXPECT_EQ(outcome.text.rfind(c.expected, 0), 0u) << outcome.text.substr(0, 300);
    }
}

}  // namespace
}  // namespace brivo::crdt
