#include "crdt_engine/ffi/crdt_ffi_codec.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "crdt_engine/ffi/crdt_ffi_interface.h"

namespace brivo::crdt {
namespace {

Bytes hex(std::initializer_list<int> values)
{
    Bytes out;
    for (int v : values)
        out.push_back(static_cast<std::uint8_t>(v));
    return out;
}

// The other side of the boundary is built from the same header, so round trips alone would
// not catch a symmetric mistake: the exact bytes are pinned as well.
TEST(CrdtFfiCodec, WritesTheAgreedBytes)
{
    struct Row {
        const char *name;
        std::function<void(FfiWriter &)> write;
        Bytes expected;
    };
    const std::vector<Row> rows = {
        {"bool", [](FfiWriter &w) { w.writeBool(true).writeBool(false); }, hex({1, 0})},
        {"u32", [](FfiWriter &w) { w.writeU32(0x01020304); }, hex({4, 3, 2, 1})},
        {"i32", [](FfiWriter &w) { w.writeI32(-2); }, hex({0xFE, 0xFF, 0xFF, 0xFF})},
        {"u64", [](FfiWriter &w) { w.writeU64(0x0102030405060708ull); },
         hex({8, 7, 6, 5, 4, 3, 2, 1})},
        {"text", [](FfiWriter &w) { w.writeText("é"); }, hex({2, 0, 0, 0, 0xC3, 0xA9})},
        {"u32 list", [](FfiWriter &w) { w.writeU32List(std::vector<std::uint32_t>{7}); },
         hex({1, 0, 0, 0, 7, 0, 0, 0})},
        {"empty list of updates", [](FfiWriter &w) { w.writeBytesList({}); }, hex({0, 0, 0, 0})},
        {"no client id", [](FfiWriter &w) { w.writeOptionalU64(std::nullopt); }, hex({0})},
        {"handle argument, no state vector",
         [](FfiWriter &w) { w.writeHandle(5).writeOptionalBytes(std::nullopt); },
         hex({5, 0, 0, 0, 0, 0, 0, 0, 0})},
        {"new handle",
         [](FfiWriter &w) {
             w.writeNewHandle({3, 64});
         },
         hex({3, 0, 0, 0, 0, 0, 0, 0, 64, 0, 0, 0})},
        {"position",
         [](FfiWriter &w) {
             w.writePosition({"d", {1, 2}, 3});
         },
         hex({1, 0, 0, 0, 'd', 2, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0})},
    };
    for (const Row &row : rows) {
        FfiWriter writer;
        row.write(writer);
        EXPECT_EQ(writer.bytes(), row.expected) << row.name;
    }
}

TEST(CrdtFfiCodec, RoundTripsEveryKind)
{
    const std::vector<std::string> texts = {"", "racine « default » — ’", "😀",
                                            std::string("a\0b", 3)};
    const std::vector<Bytes> updates = {{}, {0, 255, 1}, Bytes(1000, 7)};
    const PositionResolue position{
        "default", {0, 4, std::numeric_limits<std::uint32_t>::max()}, 12};
    FfiWriter w;
    w.writeBool(true)
        .writeU8(200)
        .writeU32(std::numeric_limits<std::uint32_t>::max())
        .writeI32(std::numeric_limits<std::int32_t>::min())
        .writeU64(std::numeric_limits<std::uint64_t>::max())
        .writeBytes(updates[1])
        .writeText(texts[1])
        .writeU32List(position.path)
        .writeTextList(texts)
        .writeBytesList(updates)
        .writeOptionalU64(9'007'199'254'740'991ull)
        .writeOptionalBytes(std::nullopt)
        .writeOptionalText(std::string("x"))
        .writeNewHandle({2'147'483'600, 1024})
        .writeOptionalPosition(position)
        .writeOptionalPosition(std::nullopt);

    FfiReader r(w.bytes());
    EXPECT_TRUE(r.readBool());
    EXPECT_EQ(r.readU8(), 200);
    EXPECT_EQ(r.readU32(), std::numeric_limits<std::uint32_t>::max());
    EXPECT_EQ(r.readI32(), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(r.readU64(), std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(r.readBytes(), updates[1]);
    EXPECT_EQ(r.readText(), texts[1]);
    EXPECT_EQ(r.readU32List(), position.path);
    EXPECT_EQ(r.readTextList(), texts);
    EXPECT_EQ(r.readBytesList(), updates);
    EXPECT_EQ(r.readOptionalU64(), 9'007'199'254'740'991ull);
    EXPECT_EQ(r.readOptionalBytes(), std::nullopt);
    EXPECT_EQ(r.readOptionalText(), "x");
    EXPECT_EQ(r.readNewHandle(), (FfiHandle{2'147'483'600, 1024}));
    EXPECT_EQ(r.readOptionalPosition(), position);
    EXPECT_EQ(r.readOptionalPosition(), std::nullopt);
    EXPECT_NO_THROW(r.expectEnd());
}

TEST(CrdtFfiCodec, AnyNonZeroByteReadsAsTrue)
{
    const Bytes bytes = hex({0, 1, 2, 255});
    FfiReader r(bytes);
    EXPECT_FALSE(r.readBool());
    EXPECT_TRUE(r.readBool());
    EXPECT_TRUE(r.readBool());
    EXPECT_TRUE(r.readBool());
}

// Every malformed block ends in FfiDecodeError: no crash, and no allocation sized by an
// untrusted count (the sanitizer build would abort on one of several gigabytes).
TEST(CrdtFfiCodec, RejectsMalformedBlocks)
{
    struct Row {
        const char *name;
        Bytes bytes;
        std::function<void(FfiReader &)> read;
        const char *message;
    };
    const auto text = [](FfiReader &r) { (void)r.readText(); };
    const std::vector<Row> rows = {
        {"empty bool", {}, [](FfiReader &r) { (void)r.readBool(); }, "bloc tronqué"},
        {"short u32", hex({1, 2, 3}), [](FfiReader &r) { (void)r.readU32(); }, "bloc tronqué"},
        {"short u64", hex({1, 2, 3, 4, 5, 6, 7}), [](FfiReader &r) { (void)r.readU64(); },
         "bloc tronqué"},
        {"short length", hex({5, 0}), text, "bloc tronqué"},
        {"negative length", hex({0xFF, 0xFF, 0xFF, 0xFF}), text, "longueur négative"},
        {"length past the end", hex({5, 0, 0, 0, 'a', 'b'}), text, "au-delà du bloc"},
        {"huge byte array", hex({0xFF, 0xFF, 0xFF, 0x7F, 1}),
         [](FfiReader &r) { (void)r.readBytes(); }, "au-delà du bloc"},
        {"huge u32 list", hex({0xFF, 0xFF, 0xFF, 0x7F, 1, 2, 3, 4, 5, 6, 7}),
         [](FfiReader &r) { (void)r.readU32List(); }, "au-delà du bloc"},
        {"huge text list", hex({0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0}),
         [](FfiReader &r) { (void)r.readTextList(); }, "au-delà du bloc"},
        {"negative list count", hex({0xFE, 0xFF, 0xFF, 0xFF}),
         [](FfiReader &r) { (void)r.readBytesList(); }, "longueur négative"},
        {"list shorter than its count", hex({2, 0, 0, 0, 1, 0, 0, 0, 'a', 1, 0, 0}),
         [](FfiReader &r) { (void)r.readTextList(); }, "bloc tronqué"},
        {"lone continuation byte", hex({1, 0, 0, 0, 0x80}), text, "UTF-8"},
        {"overlong slash", hex({2, 0, 0, 0, 0xC0, 0xAF}), text, "UTF-8"},
        {"surrogate", hex({3, 0, 0, 0, 0xED, 0xA0, 0x80}), text, "UTF-8"},
        {"above U+10FFFF", hex({4, 0, 0, 0, 0xF4, 0x90, 0x80, 0x80}), text, "UTF-8"},
        {"cut sequence", hex({2, 0, 0, 0, 0xE2, 0x82}), text, "UTF-8"},
        {"present but missing value", hex({1}), [](FfiReader &r) { (void)r.readOptionalText(); },
         "bloc tronqué"},
        {"short new handle", hex({1, 0, 0, 0, 0, 0, 0, 0, 9}),
         [](FfiReader &r) { (void)r.readNewHandle(); }, "bloc tronqué"},
        {"position without offset", hex({0, 0, 0, 0, 0, 0, 0, 0}),
         [](FfiReader &r) { (void)r.readPosition(); }, "bloc tronqué"},
        {"bytes left over", hex({1, 2}),
         [](FfiReader &r) {
             (void)r.readBool();
             r.expectEnd();
         },
         "1 octet(s) en trop"},
    };
    for (const Row &row : rows) {
        FfiReader reader(row.bytes);
        try {
            row.read(reader);
            ADD_FAILURE() << row.name << ": no error";
        } catch (const FfiDecodeError &e) {
            EXPECT_NE(std::string(e.what()).find(row.message), std::string::npos)
                << row.name << ": " << e.what();
        }
    }
}

TEST(CrdtFfiInterface, HashFollowsTheDescription)
{
    static_assert(kCrdtInterfaceHash == fnv1a32(crdtInterfaceDescription()));
    EXPECT_NE(crdtInterfaceHash("wronghash"), kCrdtInterfaceHash);
    const std::string description = crdtInterfaceDescription();
    EXPECT_NE(description.find("14 sticky_xml(handle,text,u32_list,u32,bool) -> text fails\n"),
              std::string::npos)
        << description;
    EXPECT_EQ(crdtFunctionName(CrdtFunction::UpdateEstVide), "update_est_vide");
    EXPECT_NE(description.find("23 transact_map(handle,text,bytes) -> nothing fails\n"),
              std::string::npos)
        << description;
    EXPECT_NE(description.find("24 read_map_since(handle,text,bytes) -> text fails\n"),
              std::string::npos);
    EXPECT_EQ(crdtFunctionName(25), "");
}

}  // namespace
}  // namespace brivo::crdt
