// Refusals of binary map-write lists: nothing is written from a list that cannot be read whole.

#include <gtest/gtest.h>

#include <functional>

#include <nlohmann/json.hpp>

#include "crdt_engine/engine/crdt_brivo_doc.h"

namespace brivo::crdt {
namespace {

// `count` entries "k<i>" set to the integer i, then `tail` appended.
ByteString entries(std::size_t count, const ByteString &tail = {})
{
    Lib0Encoder e;
    e.writeVarUint(count + (tail.empty() ? 0 : 1));
    for (std::size_t i = 0; i < count; ++i) {
        e.writeVarString("k" + std::to_string(i));
        e.writeU8(1);
        e.writeAny(Any(static_cast<std::int64_t>(i)));
    }
    e.writeRaw(tail);
    return e.take();
}

ByteString bytes(std::initializer_list<int> values)
{
    ByteString out;
    for (int v : values)
        out.push_back(static_cast<std::uint8_t>(v));
    return out;
}

TEST(CrdtMapWrites, UnreadableListsWriteNothing)
{
    ByteString deep = bytes({1, 'd', 1});  // an entry whose value nests 300 arrays
    for (int i = 0; i < 300; ++i)
        deep.insert(deep.end(), {117, 1});
    deep.push_back(126);
    struct Row {
        const char *name;
        ByteString tail;  // the faulty last entry
    };
    const Row rows[] = {
        {"unknown write kind", bytes({1, 'x', 2})},
        {"unknown value tag", bytes({1, 'x', 1, 50})},
        {"key cut short", bytes({5, 'a'})},
        {"value cut short", bytes({1, 'x', 1, 119, 9, 'a'})},
        {"key not UTF-8", bytes({2, 0xC3, 0x28, 0})},
        {"value not UTF-8", bytes({1, 'x', 1, 119, 1, 0xFF})},
        {"map count beyond the data", bytes({1, 'x', 1, 118, 100})},
        {"value nested too deep", deep},
    };
    // A short list is read in one go, a long one by slices: the fault is in the last slice.
    for (std::size_t before : {std::size_t{0}, std::size_t{3}, std::size_t{70000}})
        for (const Row &row : rows) {
            BrivoDoc doc(5);
            doc.transact(R"([{"op":"map_set","root":"cells","key":"k1","value":"avant"}])");
            (void)doc.takeLocalUpdates();
            const ByteString state = doc.encodeStateAsUpdate(std::nullopt);
            try {
                doc.transactMap("cells", entries(before, row.tail));
                ADD_FAILURE() << row.name << " after " << before << " entries was written";
            } catch (const EngineError &e) {
                EXPECT_EQ(e.message(), "écritures illisibles") << row.name;
            }
            EXPECT_EQ(doc.encodeStateAsUpdate(std::nullopt), state) << row.name;
            EXPECT_TRUE(doc.takeLocalUpdates().empty()) << row.name;
        }
}

TEST(CrdtMapWrites, CountsAndRootsAreChecked)
{
    BrivoDoc doc(5);
    doc.transact(R"([{"op":"array_insert","root":"liste","index":0,"values":[1]}])");
    (void)doc.takeLocalUpdates();
    const ByteString state = doc.encodeStateAsUpdate(std::nullopt);
    const std::vector<std::pair<std::string, std::function<void()>>> refused = {
        {"count beyond the data",
         [&] {
             doc.transactMap("m", bytes({50, 1, 'x', 0}));
         }},
        {"bytes after the entries",
         [&] {
             doc.transactMap("m", bytes({1, 1, 'x', 0, 7}));
         }},
        {"no count", [&] { doc.transactMap("m", {}); }},
        {"a root of another kind", [&] { doc.transactMap("liste", entries(2)); }},
        {"no root", [&] { doc.transactMap("", entries(2)); }},
    };
    for (const auto &[name, call] : refused) {
        EXPECT_THROW(call(), EngineError) << name;
        EXPECT_EQ(doc.encodeStateAsUpdate(std::nullopt), state) << name;
    }
    // An empty list does nothing at all.
    doc.transactMap("m", bytes({0}));
    EXPECT_TRUE(doc.takeLocalUpdates().empty());
    EXPECT_EQ(doc.readRoot("m", "map"), "{}");

    doc.transactMap("m", entries(3));
    EXPECT_EQ(nlohmann::json::parse(doc.readRoot("m", "map")),
              nlohmann::json::parse(R"({"k0":0,"k1":1,"k2":2})"));
    EXPECT_EQ(doc.takeLocalUpdates().size(), 1u);
}

}  // namespace
}  // namespace brivo::crdt
