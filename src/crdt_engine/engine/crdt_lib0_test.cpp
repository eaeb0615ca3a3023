#include "crdt_engine/engine/crdt_lib0.h"

#include <gtest/gtest.h>

#include <cmath>

namespace brivo::crdt {
namespace {

ByteString encodeAny(const Any &v)
{
    Lib0Encoder e;
    e.writeAny(v);
    return e.take();
}

TEST(CrdtLib0, AnyValuesUseTheTagsLib0Writes)
{
    struct Row {
        Any value;
        ByteString bytes;
    };
    const std::vector<Row> rows = {
        {Any(std::int64_t{1}), {125, 1}},
        {Any(std::int64_t{-1}), {125, 0x41}},
        {Any(std::int64_t{64}), {125, 0x80, 0x01}},
        // Integers beyond 31 bits are written as lib0 writes numbers: float32 when exact,
        // else float64.
        {Any(std::int64_t{2147483647}), {125, 0xBF, 0xFF, 0xFF, 0xFF, 0x0F}},
        {Any(std::int64_t{-2147483648}), {124, 0xCF, 0, 0, 0}},
        {Any(std::int64_t{9007199254740991}),
         {123, 0x43, 0x3F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {Any(-0.0), {125, 0x40}},
        {Any(2.5), {124, 0x40, 0x20, 0, 0}},
        {Any(0.1), {123, 0x3F, 0xB9, 0x99, 0x99, 0x99, 0x99, 0x99, 0x9A}},
        {Any(3.0), {125, 3}},
        {Any(true), {120}},
        {Any::null(), {126}},
        {Any::undefined(), {127}},
        {Any(std::string("é")), {119, 2, 0xC3, 0xA9}},
        {Any(ByteString{0, 255}), {116, 2, 0, 255}},
    };
    for (const Row &row : rows) {
        EXPECT_EQ(encodeAny(row.value), row.bytes) << anyToJsJson(row.value);
        const ByteString bytes = row.bytes;
        Lib0Decoder d(bytes);
        const Any back = d.readAny();
        EXPECT_EQ(encodeAny(back), row.bytes);
    }
}

TEST(CrdtLib0, MalformedInputThrows)
{
    const std::vector<ByteString> inputs = {
        {},                                                            // nothing
        {0x80},                                                        // varint cut
        {119, 5, 'a'},                                                 // string cut
        {119, 2, 0xC3, 0x28},                                          // bad UTF-8
        {118, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F},                           // huge map count
        {100},                                                         // unknown tag
        {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F},  // varint beyond 53 bits
    };
    for (const ByteString &bytes : inputs) {
        Lib0Decoder d(bytes);
        EXPECT_THROW((void)d.readAny(), DecodeError);
    }
    ByteString deep(1000, 117);
    for (std::size_t i = 1; i < deep.size(); i += 2)
        deep[i] = 1;
    Lib0Decoder d(deep);
    EXPECT_THROW((void)d.readAny(), DecodeError);
}

TEST(CrdtLib0, NumbersAndStringsFollowJavaScript)
{
    EXPECT_EQ(jsNumber(2.5), "2.5");
    EXPECT_EQ(jsNumber(1e21), "1e+21");
    EXPECT_EQ(jsNumber(123456789012345680000.0), "123456789012345680000");
    EXPECT_EQ(jsNumber(1e-7), "1e-7");
    EXPECT_EQ(jsNumber(0.000001), "0.000001");
    EXPECT_EQ(jsNumber(-0.5), "-0.5");
    EXPECT_EQ(
        anyToJsJson(Any::map({{"b", Any(std::string("\n\"x"))}, {"a", Any(std::int64_t{1})}})),
        "{\"b\":\"\\n\\\"x\",\"a\":1}");
    EXPECT_EQ(utf16ToUtf8(u"a\xD83D"), "a\xEF\xBF\xBD");  // lone surrogate
    EXPECT_EQ(utf8ToUtf16("\xF0\x9F\x98\x80").size(), 2u);
    EXPECT_THROW((void)utf8ToUtf16("\xED\xA0\x80"), DecodeError);  // encoded surrogate
}

}  // namespace
}  // namespace brivo::crdt
