#pragma once

// lib0 binary encoding as the Yjs wire format uses it (varints, strings, Any values) and the
// plain value type `Any`. Pure C++, no Qt.

#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace brivo::crdt {

using ByteString = std::vector<std::uint8_t>;

// A fault in encoded input; the message describes it.
class DecodeError final : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Any;
using AnyArray = std::vector<Any>;
// Entries in the order they were written (the wire order).
using AnyMap = std::vector<std::pair<std::string, Any>>;

// A plain value of the Yjs model. Integers are kept apart from floats, as JSON reads show them;
// both are written as lib0 writes a JavaScript number of that value.
struct Any {
    struct Undefined {
        bool operator==(const Undefined &) const = default;
    };
    struct Null {
        bool operator==(const Null &) const = default;
    };
    struct BigInt {
        std::int64_t value = 0;
        bool operator==(const BigInt &) const = default;
    };
    using Value = std::variant<Undefined, Null, bool, std::int64_t, double, BigInt, std::string,
                               ByteString, std::shared_ptr<AnyArray>, std::shared_ptr<AnyMap>>;
    Value value = Null{};

    Any() = default;
    Any(Value v) : value(std::move(v)) {}
    Any(bool v) : value(v) {}
    Any(std::int64_t v) : value(v) {}
    Any(double v) : value(v) {}
    Any(std::string v) : value(std::move(v)) {}
    Any(ByteString v) : value(std::move(v)) {}
    static Any undefined()
    {
        Any a;
        a.value.emplace<Undefined>();
        return a;
    }
    static Any null() { return Any(); }
    static Any array(AnyArray items)
    {
        Any a;
        a.value.emplace<std::shared_ptr<AnyArray>>(std::make_shared<AnyArray>(std::move(items)));
        return a;
    }
    static Any map(AnyMap entries)
    {
        Any a;
        a.value.emplace<std::shared_ptr<AnyMap>>(std::make_shared<AnyMap>(std::move(entries)));
        return a;
    }

    [[nodiscard]] bool isNull() const { return std::holds_alternative<Null>(value); }
    [[nodiscard]] bool isUndefined() const { return std::holds_alternative<Undefined>(value); }
    [[nodiscard]] bool operator==(const Any &other) const;
};

// Text conversions. Lone surrogates become U+FFFD in UTF-8, as TextEncoder does.
[[nodiscard]] std::string utf16ToUtf8(std::u16string_view text);
// Throws DecodeError on malformed UTF-8.
[[nodiscard]] std::u16string utf8ToUtf16(std::string_view text);
[[nodiscard]] std::size_t utf16Length(std::string_view utf8);

// Nesting of arrays and objects a plain value may have, wherever it comes from: what the
// engine accepts it can also encode, and decode again.
inline constexpr int kMaxValueDepth = 200;
// Nesting of arrays and objects in a JSON text, counted without parsing it; stops counting
// past `limit`.
[[nodiscard]] int jsonNesting(std::string_view text, int limit);

// JSON.stringify of a value (undefined gives "undefined" at the top level, null inside).
[[nodiscard]] std::string anyToJsJson(const Any &value);
// JSON.parse into a value; integral numbers within 2^53 become integers. Throws DecodeError
// on malformed text and on nesting deeper than kMaxValueDepth.
[[nodiscard]] Any jsJsonToAny(std::string_view text);
// Number formatting of JavaScript's Number.prototype.toString.
[[nodiscard]] std::string jsNumber(double value);

class Lib0Encoder final {
public:
    void writeU8(std::uint8_t v) { out_.push_back(v); }
    void writeVarUint(std::uint64_t v);
    void writeVarInt(std::int64_t v, bool negativeZero = false);
    void writeVarString(std::string_view utf8);
    void writeVarBytes(std::span<const std::uint8_t> bytes);
    void writeRaw(std::span<const std::uint8_t> bytes)
    {
        out_.insert(out_.end(), bytes.begin(), bytes.end());
    }
    void writeFloat32(float v);
    void writeFloat64(double v);
    void writeBigInt64(std::int64_t v);
    // A JavaScript number as lib0's writeAny writes it: integers within 31 bits (-0 included)
    // as varints, then float32 when exact, else float64.
    void writeNumber(double v);
    void writeAny(const Any &value);

    void reserve(std::size_t size) { out_.reserve(size); }
    [[nodiscard]] const ByteString &bytes() const { return out_; }
    [[nodiscard]] ByteString take() { return std::move(out_); }

private:
    ByteString out_;
};

class Lib0Decoder final {
public:
    explicit Lib0Decoder(std::span<const std::uint8_t> data) : data_(data) {}

    std::uint8_t readU8();
    std::uint64_t readVarUint();
    // Values beyond 53 bits are refused, as lib0 does.
    std::uint32_t readVarUint32();
    std::int64_t readVarInt(bool *negativeZero = nullptr);
    std::string readVarString();
    std::span<const std::uint8_t> readVarBytes();
    double readFloat32();
    double readFloat64();
    std::int64_t readBigInt64();
    Any readAny(int depth = 0);

    [[nodiscard]] bool atEnd() const { return pos_ >= data_.size(); }
    [[nodiscard]] std::size_t position() const { return pos_; }
    [[nodiscard]] std::size_t remaining() const { return data_.size() - pos_; }

private:
    std::span<const std::uint8_t> take(std::size_t n);

    std::span<const std::uint8_t> data_;
    std::size_t pos_ = 0;
};

}  // namespace brivo::crdt
