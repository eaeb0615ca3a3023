#include "core/channels/standard_codec.h"

#include <QStringDecoder>
#include <QtEndian>
#include <bit>
#include <cstring>
#include <limits>

namespace brivo {

namespace {

enum Type : quint8 {
    kNull = 0,
    kTrue = 1,
    kFalse = 2,
    kInt32 = 3,
    kInt64 = 4,
    kFloat64 = 6,
    kString = 7,
    kBytes = 8,
    kInt32List = 9,
    kInt64List = 10,
    kFloat64List = 11,
    kList = 12,
    kMap = 13,
    kFloat32List = 14,
};

constexpr quint8 kEnvelopeSuccess = 0;
constexpr quint8 kEnvelopeError = 1;

// ---- Writing ------------------------------------------------------------------------------

class Writer final {
public:
    explicit Writer(QByteArray &out) : out_(out) {}

    void byte(quint8 b) { out_.append(char(b)); }

    template <typename T>
    void little(T v)
    {
        const T le = qToLittleEndian(v);
        out_.append(reinterpret_cast<const char *>(&le), sizeof le);
    }

    void size(qsizetype n)
    {
        if (n < 0 || quint64(n) > std::numeric_limits<quint32>::max())
            throw ChannelException(QStringLiteral("value too large for the codec"));
        if (n < 254) {
            byte(quint8(n));
        } else if (n <= 0xFFFF) {
            byte(254);
            little(quint16(n));
        } else {
            byte(255);
            little(quint32(n));
        }
    }

    void align(qsizetype alignment)
    {
        const qsizetype pad = (alignment - out_.size() % alignment) % alignment;
        out_.append(pad, '\0');
    }

    void string(const QString &s)
    {
        byte(kString);
        const QByteArray utf8 = s.toUtf8();
        size(utf8.size());
        out_.append(utf8);
    }

    void value(const ChannelValue &v)
    {
        switch (v.kind()) {
        case ChannelValue::Kind::Null: byte(kNull); break;
        case ChannelValue::Kind::Bool: byte(v.toBool() ? kTrue : kFalse); break;
        case ChannelValue::Kind::Int: {
            const qint64 i = v.toInt();
            if (i >= std::numeric_limits<qint32>::min()
                && i <= std::numeric_limits<qint32>::max()) {
                byte(kInt32);
                little(qint32(i));
            } else {
                byte(kInt64);
                little(i);
            }
            break;
        }
        case ChannelValue::Kind::Double:
            byte(kFloat64);
            align(8);
            little(std::bit_cast<quint64>(v.toDouble()));
            break;
        case ChannelValue::Kind::String: string(v.toString()); break;
        case ChannelValue::Kind::Bytes: {
            const QByteArray bytes = v.toBytes();
            byte(kBytes);
            size(bytes.size());
            out_.append(bytes);
            break;
        }
        case ChannelValue::Kind::List:
            byte(kList);
            size(qsizetype(v.toList().size()));
            for (const ChannelValue &item : v.toList())
                value(item);
            break;
        case ChannelValue::Kind::Map:
            byte(kMap);
            size(v.toMap().size());
            for (const auto &[key, item] : v.toMap()) {
                string(key);
                value(item);
            }
            break;
        }
    }

private:
    QByteArray &out_;
};

// ---- Reading ------------------------------------------------------------------------------

[[noreturn]] void fail(const QString &what, qsizetype offset)
{
    throw ChannelDecodeError(QStringLiteral("%1 at byte %2").arg(what).arg(offset));
}

class Reader final {
public:
    explicit Reader(QByteArrayView bytes) : bytes_(bytes) {}

    [[nodiscard]] bool atEnd() const { return pos_ == bytes_.size(); }

    void expectEnd() const
    {
        if (!atEnd())
            fail(QStringLiteral("unexpected bytes after the message"), pos_);
    }

    void need(qsizetype n) const
    {
        if (n < 0 || n > bytes_.size() - pos_)
            fail(QStringLiteral("truncated message"), pos_);
    }

    quint8 byte()
    {
        need(1);
        return quint8(bytes_[pos_++]);
    }

    template <typename T>
    T little()
    {
        need(sizeof(T));
        T v;
        std::memcpy(&v, bytes_.data() + pos_, sizeof(T));
        pos_ += sizeof(T);
        return qFromLittleEndian(v);
    }

    qsizetype size()
    {
        const quint8 first = byte();
        if (first < 254)
            return first;
        if (first == 254)
            return little<quint16>();
        return qsizetype(little<quint32>());
    }

    void align(qsizetype alignment)
    {
        const qsizetype pad = (alignment - pos_ % alignment) % alignment;
        need(pad);
        pos_ += pad;
    }

    QString string()
    {
        const qsizetype n = size();
        need(n);
        const qsizetype start = pos_;
        QStringDecoder decoder(
            QStringConverter::Utf8,
            QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
        QString text = decoder.decode(bytes_.sliced(pos_, n));
        if (decoder.hasError())
            fail(QStringLiteral("invalid UTF-8 in string"), start);
        pos_ += n;
        return text;
    }

    ChannelValue value(int depth)
    {
        if (depth > StandardCodec::kMaxDepth)
            fail(QStringLiteral("nesting too deep"), pos_);
        const qsizetype typeOffset = pos_;
        const quint8 type = byte();
        switch (type) {
        case kNull: return {};
        case kTrue: return true;
        case kFalse: return false;
        case kInt32: return little<qint32>();
        case kInt64: return little<qint64>();
        case kFloat64: align(8); return std::bit_cast<double>(little<quint64>());
        case kString: return string();
        case kBytes: {
            const qsizetype n = size();
            need(n);
            QByteArray bytes(bytes_.data() + pos_, n);
            pos_ += n;
            return bytes;
        }
        case kInt32List: return typedList<qint32>(4);
        case kInt64List: return typedList<qint64>(8);
        case kFloat64List: return typedList<quint64>(8);
        case kFloat32List: return typedList<quint32>(4);
        case kList: {
            const qsizetype n = size();
            need(n);  // every item takes at least one byte: no allocation past the input
            ChannelList list;
            list.reserve(std::size_t(n));
            for (qsizetype i = 0; i < n; ++i)
                list.push_back(value(depth + 1));
            return list;
        }
        case kMap: {
            const qsizetype n = size();
            if (n > (bytes_.size() - pos_) / 2)
                fail(QStringLiteral("truncated message"), pos_);
            ChannelMap map;
            for (qsizetype i = 0; i < n; ++i) {
                const qsizetype keyOffset = pos_;
                if (byte() != kString)
                    fail(QStringLiteral("map key is not a string"), keyOffset);
                QString key = string();
                map.insert(std::move(key), value(depth + 1));
            }
            return map;
        }
        default: fail(QStringLiteral("unknown type %1").arg(type), typeOffset);
        }
    }

private:
    // Raw is the unsigned or signed integer of the element's width; floats come back as doubles.
    template <typename Raw>
    ChannelValue typedList(qsizetype width)
    {
        const qsizetype n = size();
        align(width);
        if (n > (bytes_.size() - pos_) / width)
            fail(QStringLiteral("truncated message"), pos_);
        ChannelList list;
        list.reserve(std::size_t(n));
        for (qsizetype i = 0; i < n; ++i) {
            const Raw raw = little<Raw>();
            if constexpr (std::is_same_v<Raw, quint64>)
                list.emplace_back(std::bit_cast<double>(raw));
            else if constexpr (std::is_same_v<Raw, quint32>)
                list.emplace_back(double(std::bit_cast<float>(raw)));
            else
                list.emplace_back(raw);
        }
        return list;
    }

    QByteArrayView bytes_;
    qsizetype pos_ = 0;
};

}  // namespace

QByteArray StandardCodec::encodeValue(const ChannelValue &value)
{
    QByteArray out;
    Writer(out).value(value);
    return out;
}

ChannelValue StandardCodec::decodeValue(QByteArrayView bytes)
{
    Reader reader(bytes);
    ChannelValue value = reader.value(0);
    reader.expectEnd();
    return value;
}

QByteArray StandardCodec::encodeMethodCall(const MethodCall &call)
{
    QByteArray out;
    Writer writer(out);
    writer.string(call.method);
    writer.value(call.arguments);
    return out;
}

MethodCall StandardCodec::decodeMethodCall(QByteArrayView bytes)
{
    Reader reader(bytes);
    ChannelValue method = reader.value(0);
    if (!method.isString())
        fail(QStringLiteral("method name is not a string"), 0);
    MethodCall call{method.toString(), reader.value(0)};
    reader.expectEnd();
    return call;
}

QByteArray StandardCodec::encodeResult(const MethodResult &result)
{
    QByteArray out;
    Writer writer(out);
    switch (result.kind()) {
    case MethodResult::Kind::Success:
        writer.byte(kEnvelopeSuccess);
        writer.value(result.value());
        break;
    case MethodResult::Kind::Error:
        writer.byte(kEnvelopeError);
        writer.string(result.code());
        writer.value(result.message() ? ChannelValue(*result.message()) : ChannelValue());
        writer.value(result.details());
        break;
    case MethodResult::Kind::NotImplemented: break;
    }
    return out;
}

MethodResult StandardCodec::decodeResult(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return MethodResult::notImplemented();
    Reader reader(bytes);
    const quint8 tag = reader.byte();
    if (tag == kEnvelopeSuccess) {
        MethodResult result = MethodResult::success(reader.value(0));
        reader.expectEnd();
        return result;
    }
    if (tag != kEnvelopeError)
        fail(QStringLiteral("unknown reply envelope %1").arg(tag), 0);
    const ChannelValue code = reader.value(0);
    if (!code.isString())
        fail(QStringLiteral("error code is not a string"), 1);
    const ChannelValue message = reader.value(0);
    if (!message.isString() && !message.isNull())
        fail(QStringLiteral("error message is neither a string nor null"), 1);
    ChannelValue details = reader.value(0);
    reader.expectEnd();
    return MethodResult::error(code.toString(),
                               message.isNull() ? std::nullopt : std::optional(message.toString()),
                               std::move(details));
}

}  // namespace brivo
