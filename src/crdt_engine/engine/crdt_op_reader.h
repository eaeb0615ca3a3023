#pragma once

// A lean reader of JSON operation lists: one pass that checks the whole text (syntax, UTF-8,
// nesting) and keeps, per operation, the members the engine reads, decoded where they are
// scalars and as their JSON text where they are values. No document tree is built for the
// common operations, which carry only strings, positions and a path.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brivo::crdt {

// A member's value as written in the operation list (syntax already checked).
struct RawJson {
    std::string_view text;
    [[nodiscard]] bool isString() const { return !text.empty() && text.front() == '"'; }
    [[nodiscard]] bool isArray() const { return !text.empty() && text.front() == '['; }
    [[nodiscard]] bool isObject() const { return !text.empty() && text.front() == '{'; }
    [[nodiscard]] bool isNull() const { return text == "null"; }
};

struct ReadOperation {
    bool isObject = false;
    // Members by name; the last one written wins. Strings are decoded; absent or not a
    // string gives nullopt.
    std::optional<std::string> op;
    std::optional<std::string> root;
    std::optional<std::string> key;
    std::optional<std::string> text;
    // Positions: set only when the member is an integer from 0 to 2^32 - 1.
    std::optional<std::uint32_t> index;
    std::optional<std::uint32_t> len;
    // "path": absent or null gives an empty path; anything but a list of positions is invalid.
    std::vector<std::uint32_t> path;
    bool pathInvalid = false;
    // Values kept as JSON text, absent when the member is.
    std::optional<RawJson> value;
    std::optional<RawJson> values;
    std::optional<RawJson> nodes;
    std::optional<RawJson> attrs;
};

// Deepest nesting of arrays and objects an operation list may have.
inline constexpr int kMaxOperationDepth = 256;

// Throws EngineError "opérations illisibles" with the fault as its cause when the text is no
// JSON, nests deeper than kMaxOperationDepth or is not an array.
[[nodiscard]] std::vector<ReadOperation> readOperations(std::string_view text);

}  // namespace brivo::crdt
