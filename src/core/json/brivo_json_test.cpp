#include "core/json/brivo_json.h"

#include <gtest/gtest.h>

using namespace brivo;

TEST(BrivoJson, KeepsMemberOrderAndNumberKinds)
{
    const auto j = parseJson(R"({"z": 1, "a": 2.0, "m": 3.5})");
    ASSERT_TRUE(j);
    EXPECT_EQ(toBytes(*j), QByteArray(R"({"z":1,"a":2.0,"m":3.5})"));
    EXPECT_TRUE((*j)["z"].is_number_integer());
    EXPECT_TRUE((*j)["a"].is_number_float());
}

TEST(BrivoJson, ParseRejectsInvalidInputWithoutThrowing)
{
    for (const char *bad : {"", "{", "nope", "{\"a\":}", "\xff\xfe"})
        EXPECT_FALSE(parseJson(QByteArray(bad))) << bad;
}

TEST(BrivoJson, ParseRefusesNestingDeeperThanTheLimit)
{
    const auto nested = [](int depth, char open, char close, const char *inner) {
        return QByteArray(depth, open) + inner + QByteArray(depth, close);
    };
    EXPECT_TRUE(parseJson(nested(kMaxJsonDepth, '[', ']', "1")));
    EXPECT_FALSE(parseJson(nested(kMaxJsonDepth + 1, '[', ']', "1")));
    EXPECT_FALSE(parseJson(nested(100000, '[', ']', "")));  // would overflow a recursive copy
    // Brackets inside strings, escaped quotes included, do not count.
    const QByteArray inString = "[\"\\\"" + QByteArray(5000, '[') + "\"]";
    ASSERT_TRUE(parseJson(inString));
    EXPECT_EQ((*parseJson(inString))[0].get<std::string>().size(), 5001u);
}

TEST(BrivoJson, AsTextOfEachKind)
{
    struct Row {
        Json value;
        const char *text;
    };
    const Row rows[] = {
        {Json("bonjour"), "bonjour"},
        {Json(42), "42"},
        {Json(42.0), "42.0"},
        {Json(4.7), "4.7"},
        {Json(-0.5), "-0.5"},
        {Json(true), "true"},
        {Json(nullptr), "null"},
        {Json::array({1, "a"}), "[1,\"a\"]"},
        {Json(std::uint64_t(18446744073709551615ull)), "18446744073709551615"},
    };
    for (const auto &row : rows)
        EXPECT_EQ(asText(row.value), QString::fromUtf8(row.text)) << row.value.dump();
}

TEST(BrivoJson, MemberReadersTreatWrongKindsAsAbsent)
{
    const Json obj = Json::parse(
        R"({"s": "é", "i": 7, "f": 4.7, "neg": -4.7, "b": true, "n": null, "bs": "true", "o": {}})");
    EXPECT_EQ(textOf(obj, "s"), QString::fromUtf8("é"));
    EXPECT_FALSE(textOf(obj, "i"));
    EXPECT_EQ(textOrNumberOf(obj, "i"), QStringLiteral("7"));
    EXPECT_FALSE(textOrNumberOf(obj, "n"));
    EXPECT_FALSE(textOrNumberOf(obj, "o"));
    EXPECT_EQ(intOf(obj, "f"), 4);
    EXPECT_EQ(intOf(obj, "neg"), -4);
    EXPECT_FALSE(intOf(obj, "s"));
    EXPECT_EQ(doubleOf(obj, "i"), 7.0);
    EXPECT_EQ(boolOf(obj, "b"), true);
    EXPECT_FALSE(boolOf(obj, "bs"));
    EXPECT_FALSE(textOf(Json::array(), "s"));
    EXPECT_FALSE(truncated(Json(1e300)));
}
