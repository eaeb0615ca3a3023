#include "core/channels/standard_codec.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <cmath>
#include <limits>

namespace brivo {
namespace {

QByteArray hex(const char *text) { return QByteArray::fromHex(text); }

struct GoldenCase {
    const char *name;
    ChannelValue value;
    QByteArray bytes;
};

TEST(StandardCodec, EncodesEachKindToGoldenBytes)
{
    const GoldenCase cases[] = {
        {"null", ChannelValue(), hex("00")},
        {"true", true, hex("01")},
        {"false", false, hex("02")},
        {"zero", 0, hex("03 00000000")},
        {"minus one", -1, hex("03 ffffffff")},
        {"int32 max", std::numeric_limits<qint32>::max(), hex("03 ffffff7f")},
        {"int32 min", std::numeric_limits<qint32>::min(), hex("03 00000080")},
        {"just past int32", qint64(1) << 31, hex("04 0000008000000000")},
        {"int64 min", std::numeric_limits<qint64>::min(), hex("04 0000000000000080")},
        // The type byte sits at offset 0, so 7 bytes of padding put the payload at offset 8.
        {"double", 1.5, hex("06 00000000000000 000000000000f83f")},
        {"empty string", "", hex("07 00")},
        {"accented", "é", hex("07 02 c3a9")},
        {"emoji", "😀", hex("07 04 f09f9880")},
        {"bytes", QByteArray::fromHex("0aff00"), hex("08 03 0aff00")},
        {"double already aligned in list", ChannelValue::list({1, 1.5}),
         hex("0c 02 03 01000000 06 000000000000f83f")},
        {"double padded in list", ChannelValue::list({"a", 2.0}),
         hex("0c 02 07 01 61 06 0000 0000000000000040")},
        {"map keeps insertion order", ChannelValue::map({{"b", true}, {"a", nullptr}}),
         hex("0d 02 07 01 62 01 07 01 61 00")},
    };
    for (const GoldenCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(StandardCodec::encodeValue(c.value).toHex(' '), c.bytes.toHex(' '));
        EXPECT_EQ(StandardCodec::decodeValue(c.bytes), c.value);
    }
}

TEST(StandardCodec, WritesSizesWithTheTwoEscapes)
{
    struct SizeCase {
        qsizetype length;
        QByteArray header;
    };
    const SizeCase cases[] = {
        {253, hex("07 fd")},
        {254, hex("07 fe fe00")},
        {0xFFFF, hex("07 fe ffff")},
        {0x10000, hex("07 ff 00000100")},
    };
    for (const SizeCase &c : cases) {
        SCOPED_TRACE(c.length);
        const ChannelValue text(QString(c.length, u'x'));
        const QByteArray bytes = StandardCodec::encodeValue(text);
        EXPECT_EQ(bytes.left(c.header.size()).toHex(' '), c.header.toHex(' '));
        EXPECT_EQ(bytes.size(), c.header.size() + c.length);
        EXPECT_EQ(StandardCodec::decodeValue(bytes), text);
    }
    ChannelList nulls(300);
    const QByteArray list = StandardCodec::encodeValue(nulls);
    EXPECT_EQ(list.left(4).toHex(' '), hex("0c fe 2c01").toHex(' '));
    EXPECT_EQ(StandardCodec::decodeValue(list), ChannelValue(nulls));
}

TEST(StandardCodec, EncodesCallsAndEnvelopesAlignedFromTheMessageStart)
{
    EXPECT_EQ(StandardCodec::encodeMethodCall({"jeton", {}}).toHex(' '),
              hex("07 05 6a65746f6e 00").toHex(' '));
    // The name takes 3 bytes and the type byte a fourth: 4 bytes of padding, not 7.
    const QByteArray call = hex("07 01 61 06 00000000 000000000000f03f");
    EXPECT_EQ(StandardCodec::encodeMethodCall({"a", 1.0}).toHex(' '), call.toHex(' '));
    EXPECT_EQ(StandardCodec::decodeMethodCall(call), (MethodCall{"a", 1.0}));

    struct EnvelopeCase {
        const char *name;
        MethodResult result;
        QByteArray bytes;
    };
    const EnvelopeCase cases[] = {
        {"success", 42, hex("00 03 2a000000")},
        {"success double", 1.0, hex("00 06 000000000000 000000000000f03f")},
        {"error", MethodResult::error("apns", QStringLiteral("échec"), 7),
         hex("01 07 04 61706e73 07 06 c3a963686563 03 07000000")},
        {"error without message", MethodResult::error("apns"), hex("01 07 04 61706e73 00 00")},
        {"not implemented", MethodResult::notImplemented(), QByteArray()},
    };
    for (const EnvelopeCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(StandardCodec::encodeResult(c.result).toHex(' '), c.bytes.toHex(' '));
        EXPECT_EQ(StandardCodec::decodeResult(c.bytes), c.result);
    }
}

TEST(StandardCodec, DecodesTypedListsIntoPlainLists)
{
    const GoldenCase cases[] = {
        {"int32 list", ChannelValue::list({1, -2}), hex("09 02 0000 01000000 feffffff")},
        {"int64 list", ChannelValue::list({qint64(1) << 40}),
         hex("0a 01 000000000000 0000000000010000")},
        {"float64 list", ChannelValue::list({0.5, -2.0}),
         hex("0b 02 000000000000 000000000000e03f 00000000000000c0")},
        {"float32 list", ChannelValue::list({1.5}), hex("0e 01 0000 0000c03f")},
        {"empty float64 list", ChannelValue(ChannelList()), hex("0b 00 000000000000")},
        // Nested: the size byte ends at offset 4, already aligned for 4-byte elements.
        {"int32 list inside a list", ChannelValue::list({ChannelValue::list({7})}),
         hex("0c 01 09 01 07000000")},
    };
    for (const GoldenCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(StandardCodec::decodeValue(c.bytes), c.value);
    }
}

// Random values of every kind, nested, so that doubles land at every offset modulo 8.
ChannelValue randomValue(QRandomGenerator &rng, int depth)
{
    const int kind = int(rng.bounded(depth > 3 ? 6 : 8));
    switch (kind) {
    case 0: return rng.bounded(2) ? ChannelValue() : ChannelValue(bool(rng.bounded(2)));
    case 1: return qint64(rng.generate64()) >> rng.bounded(64);
    case 2: return std::ldexp(rng.generateDouble() - 0.5, int(rng.bounded(200)) - 100);
    case 3: {
        QString s;
        const char16_t pool[] = u"aZ é€\u00a0«»’\n\"\\";
        for (quint32 i = rng.bounded(12); i > 0; --i)
            s += QChar(pool[rng.bounded(quint32(std::size(pool) - 1))]);
        return s;
    }
    case 4: return QByteArray(int(rng.bounded(20)), char(rng.bounded(256)));
    case 5: return QString(QChar(0xFEFF)) + QStringLiteral("😀");  // a leading BOM is kept
    case 6: {
        ChannelList list;
        for (quint32 i = rng.bounded(6); i > 0; --i)
            list.push_back(randomValue(rng, depth + 1));
        return list;
    }
    default: {
        ChannelMap map;
        for (quint32 i = rng.bounded(6); i > 0; --i)
            map.insert(QStringLiteral("k%1").arg(rng.bounded(10)), randomValue(rng, depth + 1));
        return map;
    }
    }
}

TEST(StandardCodec, RoundTripsRandomValuesCallsAndResults)
{
    const quint32 seed = QRandomGenerator::global()->generate();
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    QRandomGenerator rng(seed);
    for (int i = 0; i < 300; ++i) {
        const ChannelValue value = randomValue(rng, 0);
        const QString name = QString(int(rng.bounded(5)), u'm');
        ASSERT_EQ(StandardCodec::decodeValue(StandardCodec::encodeValue(value)), value);
        ASSERT_EQ(StandardCodec::decodeMethodCall(StandardCodec::encodeMethodCall({name, value})),
                  (MethodCall{name, value}));
        const MethodResult error = MethodResult::error(name, name, value);
        ASSERT_EQ(StandardCodec::decodeResult(StandardCodec::encodeResult(error)), error);
        ASSERT_EQ(StandardCodec::decodeResult(StandardCodec::encodeResult(value)),
                  MethodResult(value));
    }
    const ChannelValue extremes = ChannelValue::list(
        {std::numeric_limits<double>::infinity(), -0.0, std::numeric_limits<double>::denorm_min(),
         std::numeric_limits<qint64>::max(), QByteArray(70000, '\x7f')});
    EXPECT_EQ(StandardCodec::decodeValue(StandardCodec::encodeValue(extremes)), extremes);
    EXPECT_TRUE(
        std::signbit(StandardCodec::decodeValue(StandardCodec::encodeValue(-0.0)).toDouble()));
}

QByteArray nested(int depth)
{
    return QByteArray("\x0c\x01").repeated(depth) + QByteArray(1, '\0');
}

TEST(StandardCodec, AcceptsNestingUpToTheLimit)
{
    ChannelValue value;
    for (int i = 0; i < StandardCodec::kMaxDepth; ++i)
        value = ChannelList{value};
    EXPECT_EQ(StandardCodec::decodeValue(nested(StandardCodec::kMaxDepth)), value);
}

enum class Target { Value, Call, Reply };

struct MalformedCase {
    const char *name;
    Target target;
    QByteArray bytes;
};

TEST(StandardCodec, RejectsMalformedInput)
{
    const MalformedCase cases[] = {
        {"empty value", Target::Value, QByteArray()},
        {"unknown type 5", Target::Value, hex("05")},
        {"unknown type 15", Target::Value, hex("0f")},
        {"unknown type 255", Target::Value, hex("ff")},
        {"truncated int32", Target::Value, hex("03 0100")},
        {"truncated int64", Target::Value, hex("04 01020304")},
        {"double without padding", Target::Value, hex("06")},
        {"truncated double", Target::Value, hex("06 00000000000000 0000")},
        {"string past the end", Target::Value, hex("07 05 6162")},
        {"truncated 16-bit size", Target::Value, hex("07 fe 01")},
        {"truncated 32-bit size", Target::Value, hex("07 ff 0100")},
        {"forged string size", Target::Value, hex("07 ff ffffffff 61")},
        {"forged bytes size", Target::Value, hex("08 ff ffffff7f 00")},
        {"forged list size", Target::Value, hex("0c ff ffffff7f 00")},
        {"forged map size", Target::Value, hex("0d ff ffffff7f 07 01 61 00")},
        {"forged int32 list size", Target::Value, hex("09 ff ffffff7f 0000 01000000")},
        {"forged float64 list size", Target::Value, hex("0b fe ffff 000000 0000000000000000")},
        {"typed list past the end", Target::Value, hex("09 02 0000 01000000")},
        {"map key not a string", Target::Value, hex("0d 01 03 00000000 00")},
        {"map key as bytes", Target::Value, hex("0d 01 08 01 61 00")},
        {"map value missing", Target::Value, hex("0d 01 07 01 61")},
        {"list item missing", Target::Value, hex("0c 02 00")},
        {"lone continuation byte", Target::Value, hex("07 01 80")},
        {"byte ff in text", Target::Value, hex("07 01 ff")},
        {"overlong encoding", Target::Value, hex("07 02 c080")},
        {"encoded surrogate", Target::Value, hex("07 03 eda080")},
        {"cut multibyte sequence", Target::Value, hex("07 01 c3")},
        {"invalid map key", Target::Value, hex("0d 01 07 01 ff 00")},
        {"trailing garbage", Target::Value, hex("00 00")},
        {"trailing garbage after list", Target::Value, hex("0c 00 01")},
        {"nesting past the limit", Target::Value, nested(StandardCodec::kMaxDepth + 1)},
        {"very deep nesting", Target::Value, nested(200000)},
        {"empty call", Target::Call, QByteArray()},
        {"method name not a string", Target::Call, hex("03 01000000 00")},
        {"call without arguments", Target::Call, hex("07 01 61")},
        {"call with trailing garbage", Target::Call, hex("07 01 61 00 00")},
        {"unknown envelope", Target::Reply, hex("02 00")},
        {"success without value", Target::Reply, hex("00")},
        {"success with trailing garbage", Target::Reply, hex("00 00 00")},
        {"error code not a string", Target::Reply, hex("01 00 00 00")},
        {"error message an integer", Target::Reply, hex("01 07 01 61 03 01000000 00")},
        {"error without details", Target::Reply, hex("01 07 01 61 00")},
        {"error with an extra value", Target::Reply, hex("01 07 01 61 00 00 00")},
    };
    for (const MalformedCase &c : cases) {
        SCOPED_TRACE(c.name);
        switch (c.target) {
        case Target::Value:
            EXPECT_THROW((void)StandardCodec::decodeValue(c.bytes), ChannelDecodeError);
            break;
        case Target::Call:
            EXPECT_THROW((void)StandardCodec::decodeMethodCall(c.bytes), ChannelDecodeError);
            break;
        case Target::Reply:
            EXPECT_THROW((void)StandardCodec::decodeResult(c.bytes), ChannelDecodeError);
            break;
        }
    }
}

TEST(StandardCodec, RejectsEveryTruncationOfAValidMessage)
{
    const QByteArray full = StandardCodec::encodeMethodCall(
        {"vignettePdf", ChannelValue::map({{"octets", QByteArray(300, 'p')},
                                           {"taille", 320.0},
                                           {"pages", ChannelValue::list({1, "é", 2.5})}})});
    for (qsizetype n = 0; n < full.size(); ++n)
        EXPECT_THROW((void)StandardCodec::decodeMethodCall(full.left(n)), ChannelDecodeError)
            << "prefix of " << n << " bytes";
}

}  // namespace
}  // namespace brivo
