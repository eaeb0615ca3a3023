#include "core/channels/channel_value.h"

#include <gtest/gtest.h>

namespace brivo {
namespace {

TEST(ChannelValue, LiteralsBuildTheExpectedKinds)
{
    using K = ChannelValue::Kind;
    EXPECT_EQ(ChannelValue().kind(), K::Null);
    EXPECT_EQ(ChannelValue(nullptr).kind(), K::Null);
    EXPECT_EQ(ChannelValue(false).kind(), K::Bool);
    EXPECT_EQ(ChannelValue(7).kind(), K::Int);
    EXPECT_EQ(ChannelValue(7u).kind(), K::Int);
    EXPECT_EQ(ChannelValue(qint64(1) << 40).toInt(), qint64(1) << 40);
    EXPECT_EQ(ChannelValue(2.5f).kind(), K::Double);
    EXPECT_EQ(ChannelValue("é").toString(), QStringLiteral("é"));
    EXPECT_EQ(ChannelValue(QByteArray("\x01", 1)).kind(), K::Bytes);
    EXPECT_EQ(ChannelValue::list({1, "a"}).toList().size(), 2u);
    EXPECT_EQ(ChannelValue::map({{"x", 1}})["x"], ChannelValue(1));
}

TEST(ChannelValue, AccessorsOfAnotherKindGiveTheFallback)
{
    const ChannelValue values[] = {
        ChannelValue(),
        true,
        3,
        2.5,
        "t",
        QByteArray("b"),
        ChannelValue::list({1}),
        ChannelValue::map({{"k", 1}}),
    };
    for (const ChannelValue &v : values) {
        SCOPED_TRACE(v.toDebugString().toStdString());
        const auto kind = v.kind();
        if (kind != ChannelValue::Kind::Bool) {
            EXPECT_TRUE(v.toBool(true));
            EXPECT_FALSE(v.toBool());
        }
        if (kind != ChannelValue::Kind::Int) {
            EXPECT_EQ(v.toInt(-9), -9);
        }
        if (!v.isNumber()) {
            EXPECT_EQ(v.toDouble(-1.5), -1.5);
        }
        if (kind != ChannelValue::Kind::String) {
            EXPECT_EQ(v.toString(QStringLiteral("f")), QStringLiteral("f"));
        }
        if (kind != ChannelValue::Kind::Bytes) {
            EXPECT_TRUE(v.toBytes().isEmpty());
        }
        if (kind != ChannelValue::Kind::List) {
            EXPECT_TRUE(v.toList().empty());
            EXPECT_TRUE(v.at(0).isNull());
        }
        if (kind != ChannelValue::Kind::Map) {
            EXPECT_TRUE(v.toMap().isEmpty());
            EXPECT_TRUE(v["k"].isNull());
        }
    }
    // Integers widen to doubles, never the other way.
    EXPECT_EQ(ChannelValue(3).toDouble(), 3.0);
    EXPECT_EQ(ChannelValue(3.0).toInt(-1), -1);
    EXPECT_TRUE(ChannelValue::list({1}).at(1).isNull());
    EXPECT_TRUE(ChannelValue::list({1}).at(-1).isNull());
}

TEST(ChannelValue, EqualityAndMapOrder)
{
    EXPECT_NE(ChannelValue(1), ChannelValue(1.0));
    EXPECT_NE(ChannelValue("1"), ChannelValue(QByteArray("1")));
    EXPECT_NE(ChannelValue(), ChannelValue(false));

    ChannelMap map{{"b", 1}, {"a", 2}};
    map.insert(QStringLiteral("b"), 3);  // replaced in place
    map.insert(QStringLiteral("c"), 4);
    QStringList keys;
    for (const auto &[key, value] : map)
        keys << key;
    EXPECT_EQ(keys, QStringList({"b", "a", "c"}));
    EXPECT_EQ(map.value(QStringLiteral("b")), ChannelValue(3));
    // Same entries in another order: equal values.
    EXPECT_EQ(ChannelValue(map), ChannelValue::map({{"c", 4}, {"a", 2}, {"b", 3}}));
    EXPECT_NE(ChannelValue(map), ChannelValue::map({{"c", 4}, {"a", 2}, {"b", 4}}));
    EXPECT_TRUE(map.remove(QStringLiteral("a")));
    EXPECT_FALSE(map.contains(QStringLiteral("a")));
}

TEST(ChannelValue, DebugString)
{
    const ChannelValue v = ChannelValue::map({
        {"port", "/dev/cu.usb"},
        {"n", ChannelValue::list({1, 2.0, -0.5, nullptr, false})},
        {"octets", QByteArray::fromHex("0aff00")},
        {"texte", "a\"b\n"},
    });
    EXPECT_EQ(v.toDebugString(),
              QStringLiteral(R"({"port": "/dev/cu.usb", "n": [1, 2.0, -0.5, null, false], )"
                             R"("octets": bytes(3:0aff00), "texte": "a\"b\n"})"));
}

}  // namespace
}  // namespace brivo
