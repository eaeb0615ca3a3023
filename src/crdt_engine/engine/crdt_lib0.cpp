#include "crdt_engine/engine/crdt_lib0.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

#include <nlohmann/json.hpp>

namespace brivo::crdt {

namespace {

constexpr std::uint64_t kMaxSafeInteger = 9007199254740991ULL;
// The largest magnitude lib0 writes as a varint.
constexpr std::int64_t kMaxInt31 = 2147483647;
constexpr int kMaxAnyDepth = kMaxValueDepth;

void appendUtf8(std::string &out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

void appendJsString(std::string &out, std::string_view s)
{
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    for (char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                out += "\\u00";
                out += kHex[c >> 4];
                out += kHex[c & 15];
            } else {
                out += ch;
            }
        }
    }
    out += '"';
}

void appendJsJson(std::string &out, const Any &value, bool top)
{
    std::visit(
        [&](const auto &v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, Any::Undefined>) {
                out += top ? "undefined" : "null";
            } else if constexpr (std::is_same_v<T, Any::Null>) {
                out += "null";
            } else if constexpr (std::is_same_v<T, bool>) {
                out += v ? "true" : "false";
            } else if constexpr (std::is_same_v<T, std::int64_t>) {
                out += std::to_string(v);
            } else if constexpr (std::is_same_v<T, Any::BigInt>) {
                out += std::to_string(v.value);
            } else if constexpr (std::is_same_v<T, double>) {
                out += std::isfinite(v) ? jsNumber(v) : "null";
            } else if constexpr (std::is_same_v<T, std::string>) {
                appendJsString(out, v);
            } else if constexpr (std::is_same_v<T, ByteString>) {
                // JSON.stringify of a Uint8Array: an object of indexes.
                out += '{';
                for (std::size_t i = 0; i < v.size(); ++i) {
                    if (i)
                        out += ',';
                    out += '"' + std::to_string(i) + "\":" + std::to_string(v[i]);
                }
                out += '}';
            } else if constexpr (std::is_same_v<T, std::shared_ptr<AnyArray>>) {
                out += '[';
                for (std::size_t i = 0; i < v->size(); ++i) {
                    if (i)
                        out += ',';
                    appendJsJson(out, (*v)[i], false);
                }
                out += ']';
            } else {
                out += '{';
                bool first = true;
                for (const auto &[k, item] : *v) {
                    if (item.isUndefined())
                        continue;
                    if (!first)
                        out += ',';
                    first = false;
                    appendJsString(out, k);
                    out += ':';
                    appendJsJson(out, item, false);
                }
                out += '}';
            }
        },
        value.value);
}

Any fromJson(const nlohmann::ordered_json &j)
{
    switch (j.type()) {
    case nlohmann::ordered_json::value_t::null: return Any::null();
    case nlohmann::ordered_json::value_t::boolean: return Any(j.get<bool>());
    case nlohmann::ordered_json::value_t::string: return Any(j.get<std::string>());
    case nlohmann::ordered_json::value_t::number_integer:
    case nlohmann::ordered_json::value_t::number_unsigned:
    case nlohmann::ordered_json::value_t::number_float: {
        const double d = j.get<double>();
        // -0 stays a double: lib0 writes it apart from 0.
        if (std::floor(d) == d && std::fabs(d) <= static_cast<double>(kMaxSafeInteger)
            && !(d == 0 && std::signbit(d)))
            return Any(static_cast<std::int64_t>(d));
        return Any(d);
    }
    case nlohmann::ordered_json::value_t::array: {
        AnyArray items;
        for (const auto &e : j)
            items.push_back(fromJson(e));
        return Any::array(std::move(items));
    }
    case nlohmann::ordered_json::value_t::object: {
        AnyMap entries;
        for (auto it = j.begin(); it != j.end(); ++it)
            entries.emplace_back(it.key(), fromJson(it.value()));
        return Any::map(std::move(entries));
    }
    default: return Any::null();
    }
}

}  // namespace

bool Any::operator==(const Any &other) const
{
    if (value.index() != other.value.index())
        return false;
    if (auto a = std::get_if<std::shared_ptr<AnyArray>>(&value))
        return **a == *std::get<std::shared_ptr<AnyArray>>(other.value);
    if (auto m = std::get_if<std::shared_ptr<AnyMap>>(&value))
        return **m == *std::get<std::shared_ptr<AnyMap>>(other.value);
    return value == other.value;
}

std::string utf16ToUtf8(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00
                   && text[i + 1] <= 0xDFFF) {
            appendUtf8(out, 0x10000 + ((char32_t(c) - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            appendUtf8(out, 0xFFFD);
        } else {
            appendUtf8(out, c);
        }
    }
    return out;
}

std::u16string utf8ToUtf16(std::string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    const auto *p = reinterpret_cast<const unsigned char *>(text.data());
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n;) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            out += static_cast<char16_t>(c);
            ++i;
            continue;
        }
        int extra;
        char32_t cp;
        char32_t min;
        if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1F;
            min = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
            min = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07;
            min = 0x10000;
        } else
            throw DecodeError("UTF-8 invalide");
        for (int k = 1; k <= extra; ++k) {
            if (i + k >= n || (p[i + k] & 0xC0) != 0x80)
                throw DecodeError("UTF-8 invalide");
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            throw DecodeError("UTF-8 invalide");
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

std::size_t utf16Length(std::string_view utf8)
{
    std::size_t n = 0;
    for (char ch : utf8) {
        const auto c = static_cast<unsigned char>(ch);
        if ((c & 0xC0) != 0x80)
            n += (c >= 0xF0) ? 2 : 1;
    }
    return n;
}

std::string jsNumber(double value)
{
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value > 0 ? "Infinity" : "-Infinity";
    if (value == 0)
        return "0";
    char buf[64];
    auto res =
        std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific);
    std::string_view sci(buf, static_cast<std::size_t>(res.ptr - buf));
    const auto ePos = sci.find('e');
    std::string digits;
    for (char c : sci.substr(0, ePos))
        if (c != '.')
            digits += c;
    int exponent = 0;
    std::from_chars(sci.data() + ePos + 1 + (sci[ePos + 1] == '+' ? 1 : 0), sci.data() + sci.size(),
                    exponent);
    const int k = static_cast<int>(digits.size());
    const int n = exponent + 1;
    std::string out;
    if (k <= n && n <= 21) {
        out = digits;
        out.append(static_cast<std::size_t>(n - k), '0');
    } else if (0 < n && n <= 21) {
        out = digits;
        out.insert(static_cast<std::size_t>(n), 1, '.');
    } else if (-6 < n && n <= 0) {
        out.assign("0.");
        out.append(static_cast<std::size_t>(-n), '0');
        out.append(digits);
    } else {
        const int e = n - 1;
        out = digits;
        if (k > 1)
            out.insert(1, 1, '.');
        out += e >= 0 ? "e+" : "e-";
        out += std::to_string(std::abs(e));
    }
    if (value < 0)
        out.insert(0, 1, '-');
    return out;
}

std::string anyToJsJson(const Any &value)
{
    std::string out;
    appendJsJson(out, value, true);
    return out;
}

int jsonNesting(std::string_view text, int limit)
{
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > deepest && (deepest = depth) > limit)
                return deepest;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

Any jsJsonToAny(std::string_view text)
{
    if (text == "undefined")
        return Any::undefined();
    if (jsonNesting(text, kMaxValueDepth) > kMaxValueDepth)
        throw DecodeError("valeur trop imbriquée");
    try {
        return fromJson(nlohmann::ordered_json::parse(text));
    } catch (const nlohmann::json::exception &e) {
        throw DecodeError(std::string("JSON illisible : ") + e.what());
    }
}

// ---- encoder

void Lib0Encoder::writeVarUint(std::uint64_t v)
{
    while (v > 0x7F) {
        out_.push_back(static_cast<std::uint8_t>(0x80 | (v & 0x7F)));
        v >>= 7;
    }
    out_.push_back(static_cast<std::uint8_t>(v));
}

void Lib0Encoder::writeVarInt(std::int64_t v, bool negativeZero)
{
    const bool negative = v < 0 || (v == 0 && negativeZero);
    std::uint64_t n =
        negative ? static_cast<std::uint64_t>(-(v + 1)) + 1 : static_cast<std::uint64_t>(v);
    if (v == 0)
        n = 0;
    out_.push_back(
        static_cast<std::uint8_t>((n > 0x3F ? 0x80 : 0) | (negative ? 0x40 : 0) | (n & 0x3F)));
    n >>= 6;
    while (n > 0) {
        out_.push_back(static_cast<std::uint8_t>((n > 0x7F ? 0x80 : 0) | (n & 0x7F)));
        n >>= 7;
    }
}

void Lib0Encoder::writeVarString(std::string_view utf8)
{
    writeVarUint(utf8.size());
    out_.insert(out_.end(), utf8.begin(), utf8.end());
}

void Lib0Encoder::writeVarBytes(std::span<const std::uint8_t> bytes)
{
    writeVarUint(bytes.size());
    writeRaw(bytes);
}

void Lib0Encoder::writeFloat32(float v)
{
    const auto bits = std::bit_cast<std::uint32_t>(v);
    for (int s = 24; s >= 0; s -= 8)
        out_.push_back(static_cast<std::uint8_t>(bits >> s));
}

void Lib0Encoder::writeFloat64(double v)
{
    const auto bits = std::bit_cast<std::uint64_t>(v);
    for (int s = 56; s >= 0; s -= 8)
        out_.push_back(static_cast<std::uint8_t>(bits >> s));
}

void Lib0Encoder::writeBigInt64(std::int64_t v)
{
    const auto bits = static_cast<std::uint64_t>(v);
    for (int s = 56; s >= 0; s -= 8)
        out_.push_back(static_cast<std::uint8_t>(bits >> s));
}

void Lib0Encoder::writeNumber(double v)
{
    if (std::floor(v) == v && std::fabs(v) <= static_cast<double>(kMaxInt31)) {
        writeU8(125);
        writeVarInt(static_cast<std::int64_t>(v), std::signbit(v));
        return;
    }
    const auto f = static_cast<float>(v);
    if (static_cast<double>(f) == v) {
        writeU8(124);
        writeFloat32(f);
    } else {
        writeU8(123);
        writeFloat64(v);
    }
}

void Lib0Encoder::writeAny(const Any &value)
{
    std::visit(
        [&](const auto &v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, Any::Undefined>) {
                writeU8(127);
            } else if constexpr (std::is_same_v<T, Any::Null>) {
                writeU8(126);
            } else if constexpr (std::is_same_v<T, bool>) {
                writeU8(v ? 120 : 121);
            } else if constexpr (std::is_same_v<T, std::int64_t>) {
                if (v >= -kMaxInt31 && v <= kMaxInt31) {
                    writeU8(125);
                    writeVarInt(v);
                } else {
                    writeNumber(static_cast<double>(v));
                }
            } else if constexpr (std::is_same_v<T, double>) {
                writeNumber(v);
            } else if constexpr (std::is_same_v<T, Any::BigInt>) {
                writeU8(122);
                writeBigInt64(v.value);
            } else if constexpr (std::is_same_v<T, std::string>) {
                writeU8(119);
                writeVarString(v);
            } else if constexpr (std::is_same_v<T, ByteString>) {
                writeU8(116);
                writeVarBytes(v);
            } else if constexpr (std::is_same_v<T, std::shared_ptr<AnyArray>>) {
                writeU8(117);
                writeVarUint(v->size());
                for (const Any &item : *v)
                    writeAny(item);
            } else {
                writeU8(118);
                writeVarUint(v->size());
                for (const auto &[k, item] : *v) {
                    writeVarString(k);
                    writeAny(item);
                }
            }
        },
        value.value);
}

// ---- decoder

std::span<const std::uint8_t> Lib0Decoder::take(std::size_t n)
{
    if (n > data_.size() - pos_)
        throw DecodeError("fin des données inattendue");
    auto view = data_.subspan(pos_, n);
    pos_ += n;
    return view;
}

std::uint8_t Lib0Decoder::readU8() { return take(1)[0]; }

std::uint64_t Lib0Decoder::readVarUint()
{
    std::uint64_t num = 0;
    int shift = 0;
    while (true) {
        const std::uint8_t r = readU8();
        if (shift > 49)
            throw DecodeError("entier hors limites");
        num |= static_cast<std::uint64_t>(r & 0x7F) << shift;
        shift += 7;
        if (r < 0x80)
            break;
    }
    if (num > kMaxSafeInteger)
        throw DecodeError("entier hors limites");
    return num;
}

std::uint32_t Lib0Decoder::readVarUint32()
{
    const std::uint64_t v = readVarUint();
    if (v > 0xFFFFFFFFULL)
        throw DecodeError("entier hors limites");
    return static_cast<std::uint32_t>(v);
}

std::int64_t Lib0Decoder::readVarInt(bool *negativeZero)
{
    std::uint8_t r = readU8();
    std::uint64_t num = r & 0x3F;
    const bool negative = (r & 0x40) != 0;
    int shift = 6;
    while (r & 0x80) {
        r = readU8();
        if (shift > 49)
            throw DecodeError("entier hors limites");
        num |= static_cast<std::uint64_t>(r & 0x7F) << shift;
        shift += 7;
    }
    if (num > kMaxSafeInteger)
        throw DecodeError("entier hors limites");
    if (negativeZero)
        *negativeZero = negative && num == 0;
    return negative ? -static_cast<std::int64_t>(num) : static_cast<std::int64_t>(num);
}

std::span<const std::uint8_t> Lib0Decoder::readVarBytes()
{
    const std::uint64_t n = readVarUint();
    if (n > remaining())
        throw DecodeError("fin des données inattendue");
    return take(static_cast<std::size_t>(n));
}

std::string Lib0Decoder::readVarString()
{
    const auto bytes = readVarBytes();
    std::string s(reinterpret_cast<const char *>(bytes.data()), bytes.size());
    const bool ascii =
        std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b < 0x80; });
    if (!ascii)
        (void)utf8ToUtf16(s);  // validates
    return s;
}

double Lib0Decoder::readFloat32()
{
    std::uint32_t bits = 0;
    for (std::uint8_t b : take(4))
        bits = (bits << 8) | b;
    return static_cast<double>(std::bit_cast<float>(bits));
}

double Lib0Decoder::readFloat64()
{
    std::uint64_t bits = 0;
    for (std::uint8_t b : take(8))
        bits = (bits << 8) | b;
    return std::bit_cast<double>(bits);
}

std::int64_t Lib0Decoder::readBigInt64()
{
    std::uint64_t bits = 0;
    for (std::uint8_t b : take(8))
        bits = (bits << 8) | b;
    return static_cast<std::int64_t>(bits);
}

Any Lib0Decoder::readAny(int depth)
{
    if (depth > kMaxAnyDepth)
        throw DecodeError("valeur trop imbriquée");
    const std::uint8_t tag = readU8();
    switch (tag) {
    case 127: return Any::undefined();
    case 126: return Any::null();
    case 125: {
        bool negZero = false;
        const std::int64_t v = readVarInt(&negZero);
        if (negZero)
            return Any(-0.0);
        return Any(v);
    }
    case 124: return Any(readFloat32());
    case 123: return Any(readFloat64());
    case 122: return Any(Any::BigInt{readBigInt64()});
    case 121: return Any(false);
    case 120: return Any(true);
    case 119: return Any(readVarString());
    case 118: {
        const std::uint64_t n = readVarUint();
        if (n > remaining())
            throw DecodeError("fin des données inattendue");
        AnyMap entries;
        entries.reserve(static_cast<std::size_t>(n));
        for (std::uint64_t i = 0; i < n; ++i) {
            std::string key = readVarString();
            Any item = readAny(depth + 1);
            entries.emplace_back(std::move(key), std::move(item));
        }
        return Any::map(std::move(entries));
    }
    case 117: {
        const std::uint64_t n = readVarUint();
        if (n > remaining())
            throw DecodeError("fin des données inattendue");
        AnyArray items;
        items.reserve(static_cast<std::size_t>(n));
        for (std::uint64_t i = 0; i < n; ++i)
            items.push_back(readAny(depth + 1));
        return Any::array(std::move(items));
    }
    case 116: {
        const auto bytes = readVarBytes();
        return Any(ByteString(bytes.begin(), bytes.end()));
    }
    default: throw DecodeError("étiquette de valeur inconnue (" + std::to_string(tag) + ")");
    }
}

}  // namespace brivo::crdt
