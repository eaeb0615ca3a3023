#include <gtest/gtest.h>

#include "crdt_engine/engine/crdt_brivo_doc.h"
#include "crdt_engine/engine/crdt_update.h"

namespace brivo::crdt {
namespace {

std::string errorOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const EngineError &e) {
        return e.fullText();
    }
    return "";
}

ByteString onlyUpdate(BrivoDoc &doc)
{
    auto updates = doc.takeLocalUpdates();
    EXPECT_EQ(updates.size(), 1u);
    return updates.empty() ? ByteString{} : updates.front();
}

TEST(CrdtUpdates, EmptyDocumentsAndDeleteSets)
{
    BrivoDoc doc(1);
    EXPECT_EQ(doc.encodeStateAsUpdate(std::nullopt), (ByteString{0, 0}));
    EXPECT_TRUE(updateEstVide(doc.encodeStateAsUpdate(std::nullopt)));
    for (const ByteString &b : {ByteString{}, ByteString{7}, ByteString{1, 2}})
        EXPECT_TRUE(updateEstVide(b));
    EXPECT_FALSE(updateEstVide(ByteString{0, 0, 0}));
    doc.transact(R"([{"op":"array_insert","root":"a","index":0,"values":["x"]}])");
    EXPECT_GT(doc.encodeStateAsUpdate(std::nullopt).size(), 2u);
    doc.transact(R"([{"op":"array_delete","root":"a","index":0,"len":1}])");
    const ByteString sv = doc.encodeStateVector();
    EXPECT_GT(doc.encodeStateAsUpdate(sv).size(), 2u);  // the delete set
}

TEST(CrdtUpdates, MalformedInputIsRefusedAndChangesNothing)
{
    BrivoDoc doc(1);
    doc.transact(R"([{"op":"map_set","root":"m","key":"a","value":1}])");
    const ByteString sv = doc.encodeStateVector();
    ByteString good = doc.encodeStateAsUpdate(std::nullopt);
    const std::vector<ByteString> bad = {
        {1, 2, 3},
        ByteString(good.begin(), good.end() - 1),
        {1, 1, 9, 0, 0x28, 1, 0, 0},          // content ref 8 with a parent id pointing at itself
        {1, 1, 9, 0, 0x0B, 0, 0},             // content ref 11
        {1, 1, 9, 0, 0x84, 9, 0, 1, 'a', 0},  // origin at its own clock
        {1, 1, 9, 0, 0x08, 0, 1, 0, 1, 125, 1, 0},  // parent: the map entry, which is no type
    };
    for (const ByteString &update : bad) {
        BrivoDoc other(2);
        other.applyUpdate(good);
        const std::string text = errorOf([&] { other.applyUpdate(update); });
        EXPECT_EQ(text.rfind("mise à jour illisible\n\nCaused by:\n    ", 0), 0u) << text;
        EXPECT_EQ(other.encodeStateVector(), sv);
        EXPECT_EQ(other.readRoot("m", "map"), R"({"a":1})");
    }
    EXPECT_EQ(errorOf([&] {
                  (void)doc.encodeStateAsUpdate(ByteString{2, 1});
              }).rfind("vecteur d'état illisible", 0),
              0u);
    EXPECT_NE(errorOf([&] { (void)mergeUpdateBytes({good, bad[0]}); }), "");
    EXPECT_NE(errorOf([&] { (void)diffUpdateBytes(good, ByteString{5}); }), "");
}

TEST(CrdtUpdates, PendingUpdatesWaitForWhatTheyNeed)
{
    BrivoDoc a(1);
    a.transact(
        R"([{"op":"xml_insert","root":"x","index":0,"nodes":[{"t":"text","delta":[{"insert":"ab"}]}]}])");
    const ByteString first = onlyUpdate(a);
    a.transact(
        R"([{"op":"text_insert","root":"x","path":[0],"index":1,"text":"Z","attrs":{"b":true}}])");
    const ByteString second = onlyUpdate(a);
    a.transact(R"([{"op":"text_delete","root":"x","path":[0],"index":0,"len":1}])");
    const ByteString third = onlyUpdate(a);

    BrivoDoc b(2);
    b.applyUpdate(third);
    b.applyUpdate(second);
    EXPECT_EQ(b.readRoot("x", "xml"), "[]");
    // The held-back parts travel with the document's state.
    BrivoDoc c(3);
    c.applyUpdate(b.encodeStateAsUpdate(std::nullopt));
    b.applyUpdate(first);
    c.applyUpdate(first);
    EXPECT_EQ(b.readRoot("x", "xml"), a.readRoot("x", "xml"));
    EXPECT_EQ(c.readRoot("x", "xml"), a.readRoot("x", "xml"));
    EXPECT_EQ(b.encodeStateAsUpdate(std::nullopt), a.encodeStateAsUpdate(std::nullopt));
    EXPECT_FALSE(b.document().store.pendingStructs);
    EXPECT_FALSE(b.document().store.pendingDeletes);

    // Merged in any order, the three give the same document.
    BrivoDoc d(4);
    d.applyUpdate(mergeUpdateBytes({third, first, second}));
    EXPECT_EQ(d.readRoot("x", "xml"), a.readRoot("x", "xml"));
    // A diff against a copy holding every item keeps the deletions only.
    const ByteString diff =
        diffUpdateBytes(a.encodeStateAsUpdate(std::nullopt), a.encodeStateVector());
    const DecodedUpdate decoded = decodeUpdate(diff);
    EXPECT_TRUE(decoded.clients.empty());
    EXPECT_FALSE(decoded.deleteSet.empty());
}

TEST(CrdtUpdates, ValuesFromOtherClientsReadAsJson)
{
    // Two map entries written by hand as another client would: bytes, and a float of 2^60.
    Lib0Encoder e;
    e.writeVarUint(1);  // one client
    e.writeVarUint(2);  // two items
    e.writeVarUint(9);
    e.writeVarUint(0);
    e.writeU8(0x20 | 3);  // parent key, binary content
    e.writeVarUint(1);
    e.writeVarString("m");
    e.writeVarString("bin");
    e.writeVarBytes(ByteString{0, 127, 255});
    e.writeU8(0x20 | 8);  // parent key, values
    e.writeVarUint(1);
    e.writeVarString("m");
    e.writeVarString("f");
    e.writeVarUint(1);
    e.writeAny(Any(1152921504606846976.0));
    e.writeVarUint(0);  // no deletions
    BrivoDoc doc(1);
    doc.applyUpdate(e.bytes());
    EXPECT_EQ(doc.readMapValue("m", "bin"), "[0,127,255]");
    const std::string f = *doc.readMapValue("m", "f");
    EXPECT_NE(f.find_first_of(".e"), std::string::npos) << f;
    EXPECT_EQ(doc.encodeStateAsUpdate(std::nullopt), e.bytes());
}

TEST(CrdtUpdates, SplitSurrogatePairsBecomeReplacementCharacters)
{
    BrivoDoc a(1);
    a.transact(
        R"([{"op":"xml_insert","root":"x","index":0,"nodes":[{"t":"text","delta":[{"insert":"😀"}]}]}])");
    a.transact(R"([{"op":"text_insert","root":"x","path":[0],"index":1,"text":"-","attrs":{}}])");
    EXPECT_EQ(a.readRoot("x", "xml"), R"([{"attrs":{},"delta":[{"insert":"�-�"}],"t":"text"}])");
}

}  // namespace
}  // namespace brivo::crdt
