// Map entries written as one binary list: the update is the one the same writes as JSON
// operations give, byte for byte, and yjs reads it as the map the writes make.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <random>

#include "crdt_engine/engine/crdt_brivo_doc.h"
#include "crdt_engine/engine/crdt_json_ops.h"
#include "crdt_engine/engine/crdt_lib0.h"
#include "crdt_engine/peer/crdt_yjs_peer.h"

namespace brivo::crdt {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;
using test::toBase64;
using test::YjsPeer;

struct Write {
    std::string key;
    std::optional<ordered_json> value;  // absent: deleted
};

ByteString encodeWrites(const std::vector<Write> &writes)
{
    Lib0Encoder e;
    e.writeVarUint(writes.size());
    for (const Write &w : writes) {
        e.writeVarString(w.key);
        e.writeU8(w.value ? 1 : 0);
        if (w.value)
            e.writeAny(jsonToAny(*w.value));
    }
    return e.take();
}

ordered_json asOps(const std::string &root, const std::vector<Write> &writes)
{
    ordered_json ops = ordered_json::array();
    for (const Write &w : writes)
        ops.push_back(w.value ? ordered_json{{"op", "map_set"},
                                             {"root", root},
                                             {"key", w.key},
                                             {"value", *w.value}}
                              : ordered_json{{"op", "map_delete"}, {"root", root}, {"key", w.key}});
    return ops;
}

ordered_json randomValue(std::mt19937 &rng, int depth)
{
    switch (std::uniform_int_distribution<int>(0, depth < 3 ? 9 : 6)(rng)) {
    case 0: return nullptr;
    case 1: return rng() % 2 == 0;
    case 2: return static_cast<std::int64_t>(rng() % 2000) - 1000;
    case 3: return static_cast<std::int64_t>(rng()) * 4096 + 1;  // beyond 32 bits
    case 4: return std::ldexp(static_cast<double>(rng() % 100000) - 50000, -7);
    case 5: return "été " + std::to_string(rng() % 100);
    case 6: return std::string("\xF0\x9F\x93\x88 ") + std::to_string(rng() % 7);
    case 7: {
        ordered_json a = ordered_json::array();
        for (int i = int(rng() % 4); i > 0; --i)
            a.push_back(randomValue(rng, depth + 1));
        return a;
    }
    default: {
        ordered_json o = ordered_json::object();
        for (int i = int(rng() % 4); i > 0; --i)
            o["k" + std::to_string(rng() % 6)] = randomValue(rng, depth + 1);
        return o;
    }
    }
}

// Writes over a small set of keys, so that entries are overwritten and deleted in the list.
std::vector<Write> randomWrites(std::mt19937 &rng, std::size_t count, std::size_t keys)
{
    std::vector<Write> writes;
    for (std::size_t i = 0; i < count; ++i) {
        Write w{"c:s1:" + std::to_string(rng() % keys) + ":" + std::to_string(rng() % 3), {}};
        if (rng() % 8 != 0)
            w.value = randomValue(rng, 0);
        writes.push_back(std::move(w));
    }
    return writes;
}

ordered_json roots(std::initializer_list<const char *> maps)
{
    ordered_json list = ordered_json::array();
    for (const char *name : maps)
        list.push_back(ordered_json::array({name, "map"}));
    return list;
}

json readMap(const BrivoDoc &doc, const std::string &root)
{
    return json::parse(doc.readRoot(root, "map"));
}

ByteString onlyUpdate(BrivoDoc &doc)
{
    std::vector<ByteString> updates = doc.takeLocalUpdates();
    EXPECT_EQ(updates.size(), 1u);
    return updates.empty() ? ByteString{} : updates.front();
}

// A list long enough to be read and encoded by slices, then written entry by entry: yjs reads
// the same map from the one update, and the JSON operations of one transaction give the same
// bytes.
TEST(CrdtMapWrites, OneListIsTheUpdateOfTheSameJsonOperationsAndYjsReadsIt)
{
    std::mt19937 rng(17122026);
    std::vector<Write> writes = randomWrites(rng, 40000, 12000);
    // Plus entries set, overwritten, then deleted inside the list.
    writes.push_back({"twice", ordered_json{{"v", 1}}});
    writes.push_back({"twice", ordered_json{{"v", 2}, {"m", "2"}}});
    writes.push_back({"gone", "x"});
    writes.push_back({"gone", std::nullopt});
    writes.push_back({"never", std::nullopt});

    BrivoDoc bulk(7), ops(7), single(8);
    bulk.transactMap("cells", encodeWrites(writes));
    ops.transact(asOps("cells", writes).dump());
    const ByteString update = onlyUpdate(bulk);
    EXPECT_EQ(update, onlyUpdate(ops));
    for (const Write &w : writes)
        single.transact(asOps("cells", {w}).dump());
    EXPECT_EQ(readMap(bulk, "cells"), readMap(single, "cells"));
    EXPECT_EQ(readMap(bulk, "cells")["twice"], (json{{"v", 2}, {"m", "2"}}));
    EXPECT_FALSE(readMap(bulk, "cells").contains("gone"));

    YjsPeer peer;
    peer.call({{"cmd", "new"}, {"id", "y"}, {"client", 9}});
    peer.call({{"cmd", "apply"}, {"id", "y"}, {"update", toBase64(update)}});
    const json theirs =
        peer.call({{"cmd", "read"}, {"id", "y"}, {"roots", roots({"cells"})}})["values"][0];
    EXPECT_EQ(theirs, readMap(single, "cells"));
}

// Random lists of every size, into documents that already hold entries: each list gives the
// bytes its JSON operations give, and yjs, fed every update, ends with the same map.
TEST(CrdtMapWrites, RandomListsWriteWhatTheirJsonOperationsWrite)
{
    std::mt19937 rng(4242);
    BrivoDoc bulk(11), ops(11);
    YjsPeer peer;
    peer.call({{"cmd", "new"}, {"id", "y"}, {"client", 3}});
    for (int round = 0; round < 12; ++round) {
        const std::size_t count = round == 5 ? 20000 : 1 + rng() % 600;
        const std::vector<Write> writes = randomWrites(rng, count, 1 + rng() % 400);
        const std::string root = round % 4 == 3 ? "autre" : "cells";
        bulk.transactMap(root, encodeWrites(writes));
        ops.transact(asOps(root, writes).dump());
        const ByteString update = onlyUpdate(bulk);
        ASSERT_EQ(update, onlyUpdate(ops)) << "round " << round << ", " << count << " writes";
        peer.call({{"cmd", "apply"}, {"id", "y"}, {"update", toBase64(update)}});
    }
    const json theirs =
        peer.call({{"cmd", "read"}, {"id", "y"}, {"roots", roots({"cells", "autre"})}})["values"];
    EXPECT_EQ(theirs, json::array({readMap(bulk, "cells"), readMap(bulk, "autre")}));
    EXPECT_EQ(bulk.encodeStateAsUpdate(std::nullopt), ops.encodeStateAsUpdate(std::nullopt));
}

// Numbers across lib0's boundaries (varint within 31 bits, float32 when exact, else float64)
// are written with the bytes yjs writes: as plain values, and in the updates of a list, of JSON
// operations and of yjs given the same values.
TEST(CrdtMapWrites, NumbersAreWrittenAsYjsWritesThem)
{
    const std::vector<std::string> texts = {"0",
                                            "-0",
                                            "1",
                                            "-1",
                                            "63",
                                            "64",
                                            "-64",
                                            "2147483647",
                                            "-2147483647",
                                            "2147483648",
                                            "-2147483648",
                                            "4294967296",
                                            "-4294967297",
                                            "9007199254740991",
                                            "-9007199254740991",
                                            "9007199254740992",
                                            "0.5",
                                            "-2.5",
                                            "0.1",
                                            "1e300",
                                            "3.4028234663852886e+38",
                                            "1.401298464324817e-45",
                                            "NaN",
                                            "Infinity",
                                            "-Infinity"};
    YjsPeer peer;
    const json theirs = peer.call({{"cmd", "any"}, {"numbers", texts}})["bytes"];
    ASSERT_EQ(theirs.size(), texts.size());

    std::vector<Write> writes;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const double d = std::strtod(texts[i].c_str(), nullptr);
        const std::string expected = theirs[i];
        Lib0Encoder asDouble;
        asDouble.writeAny(Any(d));
        EXPECT_EQ(toBase64(asDouble.bytes()), expected) << texts[i];
        // Integers as the engine keeps them (-0 is no integer).
        if (std::isfinite(d) && std::floor(d) == d && std::fabs(d) <= 9007199254740991.0
            && !(d == 0 && std::signbit(d))) {
            Lib0Encoder asInteger;
            asInteger.writeAny(Any(static_cast<std::int64_t>(d)));
            EXPECT_EQ(toBase64(asInteger.bytes()), expected) << texts[i];
        }
        // JSON holds no NaN nor infinity.
        if (std::isfinite(d))
            writes.push_back({"n" + std::to_string(i), ordered_json(d)});
    }

    BrivoDoc bulk(5), ops(5);
    bulk.transactMap("cells", encodeWrites(writes));
    ops.transact(asOps("cells", writes).dump());
    peer.call({{"cmd", "new"}, {"id", "y"}, {"client", 5}});
    peer.call({{"cmd", "ops"}, {"id", "y"}, {"ops", asOps("cells", writes)}});
    const json yjsUpdates = peer.call({{"cmd", "take"}, {"id", "y"}})["updates"];
    ASSERT_EQ(yjsUpdates.size(), 1u);
    const ByteString update = onlyUpdate(bulk);
    EXPECT_EQ(toBase64(update), yjsUpdates[0]);
    EXPECT_EQ(update, onlyUpdate(ops));
}

}  // namespace
}  // namespace brivo::crdt
