#pragma once

// The byte codec of the brivo_crdt boundary, used on both sides. Values follow one another
// with no tags or padding: bool 1 byte; u32, i32, u64 little-endian; byte arrays and texts as
// an i32 length then the bytes (texts in UTF-8); lists as an i32 count then the elements;
// optional values as a presence bool then the value. The reader never trusts a length: a
// negative or oversized length, truncation or malformed UTF-8 throws FfiDecodeError.

#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace brivo::crdt {

using Bytes = std::vector<std::uint8_t>;

// A handle as a result: the engine's handle value and the size hint of the memory it keeps.
struct FfiHandle {
    std::uint64_t value = 0;
    std::int32_t sizeHint = 0;
    bool operator==(const FfiHandle &) const = default;
};

// A resolved sticky position: root name, path of child indexes, offset.
struct PositionResolue {
    std::string root;
    std::vector<std::uint32_t> path;
    std::uint32_t offset = 0;
    bool operator==(const PositionResolue &) const = default;
};

class FfiDecodeError final : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
constexpr bool isValidUtf8(std::string_view text)
{
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n) {
        // Runs of ASCII, eight bytes at a time, outside constant evaluation.
        if (!std::is_constant_evaluated()) {
            std::uint64_t word = 0;
            while (i + 8 <= n
                   && (std::memcpy(&word, text.data() + i, 8), (word & 0x8080808080808080ULL) == 0))
                i += 8;
            if (i >= n)
                break;
        }
        const auto b0 = static_cast<std::uint8_t>(text[i]);
        if (b0 < 0x80) {
            ++i;
            continue;
        }
        std::size_t len = 0;
        std::uint32_t cp = 0;
        std::uint32_t min = 0;
        if ((b0 & 0xE0) == 0xC0) {
            len = 2, cp = b0 & 0x1Fu, min = 0x80;
        } else if ((b0 & 0xF0) == 0xE0) {
            len = 3, cp = b0 & 0x0Fu, min = 0x800;
        } else if ((b0 & 0xF8) == 0xF0) {
            len = 4, cp = b0 & 0x07u, min = 0x10000;
        } else {
            return false;
        }
        if (n - i < len)
            return false;
        for (std::size_t k = 1; k < len; ++k) {
            const auto b = static_cast<std::uint8_t>(text[i + k]);
            if ((b & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (b & 0x3Fu);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += len;
    }
    return true;
}

class FfiWriter final {
public:
    FfiWriter &writeBool(bool value)
    {
        out_.push_back(value ? 1 : 0);
        return *this;
    }
    FfiWriter &writeU8(std::uint8_t value)
    {
        out_.push_back(value);
        return *this;
    }
    FfiWriter &writeU32(std::uint32_t value) { return writeLe(value, 4); }
    FfiWriter &writeI32(std::int32_t value)
    {
        return writeLe(static_cast<std::uint32_t>(value), 4);
    }
    FfiWriter &writeU64(std::uint64_t value) { return writeLe(value, 8); }

    FfiWriter &writeBytes(std::span<const std::uint8_t> bytes)
    {
        writeLength(bytes.size());
        out_.insert(out_.end(), bytes.begin(), bytes.end());
        return *this;
    }
    // The text must be UTF-8; the reader on the other side rejects anything else.
    FfiWriter &writeText(std::string_view text)
    {
        writeLength(text.size());
        out_.insert(out_.end(), text.begin(), text.end());
        return *this;
    }
    FfiWriter &writeU32List(std::span<const std::uint32_t> values)
    {
        writeLength(values.size());
        for (std::uint32_t v : values)
            writeU32(v);
        return *this;
    }
    FfiWriter &writeTextList(std::span<const std::string> texts)
    {
        writeLength(texts.size());
        for (const std::string &t : texts)
            writeText(t);
        return *this;
    }
    FfiWriter &writeBytesList(std::span<const Bytes> list)
    {
        writeLength(list.size());
        for (const Bytes &b : list)
            writeBytes(b);
        return *this;
    }
    FfiWriter &writeOptionalU64(std::optional<std::uint64_t> value)
    {
        writeBool(value.has_value());
        if (value)
            writeU64(*value);
        return *this;
    }
    FfiWriter &writeOptionalBytes(const std::optional<Bytes> &value)
    {
        writeBool(value.has_value());
        if (value)
            writeBytes(*value);
        return *this;
    }
    FfiWriter &writeOptionalText(const std::optional<std::string> &value)
    {
        writeBool(value.has_value());
        if (value)
            writeText(*value);
        return *this;
    }
    FfiWriter &writeHandle(std::uint64_t handle) { return writeU64(handle); }
    FfiWriter &writeNewHandle(const FfiHandle &handle)
    {
        writeU64(handle.value);
        return writeI32(handle.sizeHint);
    }
    FfiWriter &writePosition(const PositionResolue &position)
    {
        writeText(position.root);
        writeU32List(position.path);
        return writeU32(position.offset);
    }
    FfiWriter &writeOptionalPosition(const std::optional<PositionResolue> &position)
    {
        writeBool(position.has_value());
        if (position)
            writePosition(*position);
        return *this;
    }

    [[nodiscard]] const Bytes &bytes() const { return out_; }
    [[nodiscard]] Bytes take() { return std::move(out_); }
    [[nodiscard]] std::size_t size() const { return out_.size(); }

private:
    FfiWriter &writeLe(std::uint64_t value, int width)
    {
        for (int i = 0; i < width; ++i)
            out_.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
        return *this;
    }
    void writeLength(std::size_t length)
    {
        if (length > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
            throw std::length_error("valeur trop longue pour le codec");
        writeI32(static_cast<std::int32_t>(length));
    }

    Bytes out_;
};

class FfiReader final {
public:
    FfiReader(const std::uint8_t *data, std::size_t size) : data_(data), size_(data ? size : 0) {}
    explicit FfiReader(std::span<const std::uint8_t> bytes) : FfiReader(bytes.data(), bytes.size())
    {
    }
    // Texts of a block that was read through once already are not checked again.
    void skipUtf8Checks() { checkUtf8_ = false; }

    // Any byte other than 0 reads as true.
    bool readBool() { return take(1)[0] != 0; }
    std::uint8_t readU8() { return take(1)[0]; }
    std::uint32_t readU32() { return static_cast<std::uint32_t>(readLe(4)); }
    std::int32_t readI32() { return static_cast<std::int32_t>(readU32()); }
    std::uint64_t readU64() { return readLe(8); }

    // A view into the buffer, valid while the buffer is.
    std::span<const std::uint8_t> readBytesView()
    {
        const std::size_t length = readLength(1);
        return {take(length), length};
    }
    Bytes readBytes()
    {
        const auto view = readBytesView();
        return Bytes(view.begin(), view.end());
    }
    std::string_view readTextView()
    {
        const auto view = readBytesView();
        const std::string_view text(reinterpret_cast<const char *>(view.data()), view.size());
        if (checkUtf8_ && !isValidUtf8(text))
            throw FfiDecodeError("texte UTF-8 invalide");
        return text;
    }
    std::string readText() { return std::string(readTextView()); }

    std::vector<std::uint32_t> readU32List()
    {
        const std::size_t count = readLength(4);
        std::vector<std::uint32_t> values;
        values.reserve(count);
        for (std::size_t i = 0; i < count; ++i)
            values.push_back(readU32());
        return values;
    }
    std::vector<std::string> readTextList()
    {
        const std::size_t count = readLength(4);
        std::vector<std::string> texts;
        texts.reserve(count);
        for (std::size_t i = 0; i < count; ++i)
            texts.push_back(readText());
        return texts;
    }
    std::vector<Bytes> readBytesList()
    {
        const std::size_t count = readLength(4);
        std::vector<Bytes> list;
        list.reserve(count);
        for (std::size_t i = 0; i < count; ++i)
            list.push_back(readBytes());
        return list;
    }

    std::optional<std::uint64_t> readOptionalU64()
    {
        return readBool() ? std::optional(readU64()) : std::nullopt;
    }
    std::optional<Bytes> readOptionalBytes()
    {
        return readBool() ? std::optional(readBytes()) : std::nullopt;
    }
    std::optional<std::string> readOptionalText()
    {
        return readBool() ? std::optional(readText()) : std::nullopt;
    }

    std::uint64_t readHandle() { return readU64(); }
    FfiHandle readNewHandle()
    {
        FfiHandle handle;
        handle.value = readU64();
        handle.sizeHint = readI32();
        return handle;
    }
    PositionResolue readPosition()
    {
        PositionResolue position;
        position.root = readText();
        position.path = readU32List();
        position.offset = readU32();
        return position;
    }
    std::optional<PositionResolue> readOptionalPosition()
    {
        return readBool() ? std::optional(readPosition()) : std::nullopt;
    }

    [[nodiscard]] std::size_t remaining() const { return size_ - pos_; }
    [[nodiscard]] bool atEnd() const { return pos_ == size_; }
    // Every value was read: bytes left over are an error.
    void expectEnd() const
    {
        if (!atEnd())
            throw FfiDecodeError(std::to_string(remaining()) + " octet(s) en trop");
    }

private:
    const std::uint8_t *take(std::size_t count)
    {
        if (count > remaining())
            throw FfiDecodeError("bloc tronqué (" + std::to_string(count) + " octet(s) attendu(s), "
                                 + std::to_string(remaining()) + " restant(s))");
        const std::uint8_t *at = data_ + pos_;
        pos_ += count;
        return at;
    }
    std::uint64_t readLe(int width)
    {
        const std::uint8_t *p = take(static_cast<std::size_t>(width));
        std::uint64_t value = 0;
        for (int i = 0; i < width; ++i)
            value |= static_cast<std::uint64_t>(p[i]) << (8 * i);
        return value;
    }
    // A length or count whose elements take at least `minElement` bytes each: checked
    // against what is left before anything is allocated.
    std::size_t readLength(std::size_t minElement)
    {
        const std::int32_t length = readI32();
        if (length < 0)
            throw FfiDecodeError("longueur négative (" + std::to_string(length) + ")");
        const auto count = static_cast<std::size_t>(length);
        if (count > remaining() / minElement)
            throw FfiDecodeError("longueur " + std::to_string(count) + " au-delà du bloc ("
                                 + std::to_string(remaining()) + " octet(s) restant(s))");
        return count;
    }

    const std::uint8_t *data_;
    std::size_t size_;
    std::size_t pos_ = 0;
    bool checkUtf8_ = true;
};

}  // namespace brivo::crdt
