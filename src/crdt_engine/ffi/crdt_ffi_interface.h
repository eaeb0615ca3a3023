#pragma once

// The foreign-function interface of brivo_crdt, shared by the library and by App: function
// numbers, engine names, argument and result kinds, and the content hash both sides compare
// at start-up. Header-only, no Qt.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace brivo::crdt {

// Function numbers: the document's operations in alphabetical order of their engine names,
// then the free functions in alphabetical order; functions added since follow, so that no
// number changes.
enum class CrdtFunction : std::int32_t {
    ApplyUpdate = 1,
    ApplyUpdateLocal = 2,
    CanRedo = 3,
    CanUndo = 4,
    ClientId = 5,
    EncodeStateAsUpdate = 6,
    EncodeStateVector = 7,
    MapKeys = 8,
    New = 9,
    ReadMapValue = 10,
    ReadRoot = 11,
    Redo = 12,
    ResolveStickyXml = 13,
    StickyXml = 14,
    TakeLocalUpdates = 15,
    Transact = 16,
    Undo = 17,
    UndoInit = 18,
    UndoStopCapturing = 19,
    DiffUpdate = 20,
    MergeUpdates = 21,
    UpdateEstVide = 22,
    TransactMap = 23,
    ReadMapSince = 24,
};

inline constexpr std::int32_t kFirstCrdtFunction = 1;
inline constexpr std::int32_t kLastCrdtFunction = 24;

// What travels in an argument or a result, each with its own encoding (see crdt_ffi_codec.h).
enum class FfiKind : std::uint8_t {
    Nothing,
    Bool,
    U32,
    U64,
    Bytes,
    Text,
    U32List,
    TextList,
    BytesList,
    OptionalU64,
    OptionalBytes,
    OptionalText,
    OptionalPosition,
    Handle,     // argument: the handle as u64
    NewHandle,  // result: the handle as u64, then an i32 size hint
};

inline constexpr std::array<std::string_view, 15> kFfiKindNames = {
    "nothing",
    "bool",
    "u32",
    "u64",
    "bytes",
    "text",
    "u32_list",
    "text_list",
    "bytes_list",
    "optional_u64",
    "optional_bytes",
    "optional_text",
    "optional_position",
    "handle",
    "new_handle",
};

constexpr std::string_view ffiKindName(FfiKind kind)
{
    return kFfiKindNames[static_cast<std::size_t>(kind)];
}

inline constexpr std::size_t kMaxFfiArguments = 5;

// One row of the function table. `fails` says whether the engine may answer with an error
// text (reply action 1).
struct FfiFunctionSpec {
    CrdtFunction function;
    std::string_view name;
    std::array<FfiKind, kMaxFfiArguments> arguments;
    std::size_t argumentCount;
    FfiKind result;
    bool fails;
};

namespace detail {
using K = FfiKind;
constexpr FfiFunctionSpec row(CrdtFunction f, std::string_view name,
                              std::array<FfiKind, kMaxFfiArguments> args, std::size_t count,
                              FfiKind result, bool fails)
{
    return FfiFunctionSpec{f, name, args, count, result, fails};
}
}  // namespace detail

// The whole interface, in function-number order.
inline constexpr std::array<FfiFunctionSpec, 24> kCrdtFunctions = [] {
    using detail::K;
    using detail::row;
    using F = CrdtFunction;
    constexpr K n = K::Nothing;
    return std::array<FfiFunctionSpec, 24>{
        row(F::ApplyUpdate, "apply_update", {K::Handle, K::Bytes, n, n, n}, 2, K::Nothing, true),
        row(F::ApplyUpdateLocal, "apply_update_local", {K::Handle, K::Bytes, n, n, n}, 2,
            K::Nothing, true),
        row(F::CanRedo, "can_redo", {K::Handle, n, n, n, n}, 1, K::Bool, false),
        row(F::CanUndo, "can_undo", {K::Handle, n, n, n, n}, 1, K::Bool, false),
        row(F::ClientId, "client_id", {K::Handle, n, n, n, n}, 1, K::U64, false),
        row(F::EncodeStateAsUpdate, "encode_state_as_update",
            {K::Handle, K::OptionalBytes, n, n, n}, 2, K::Bytes, true),
        row(F::EncodeStateVector, "encode_state_vector", {K::Handle, n, n, n, n}, 1, K::Bytes,
            false),
        row(F::MapKeys, "map_keys", {K::Handle, K::Text, n, n, n}, 2, K::TextList, false),
        row(F::New, "new", {K::OptionalU64, n, n, n, n}, 1, K::NewHandle, false),
        row(F::ReadMapValue, "read_map_value", {K::Handle, K::Text, K::Text, n, n}, 3,
            K::OptionalText, true),
        row(F::ReadRoot, "read_root", {K::Handle, K::Text, K::Text, n, n}, 3, K::Text, true),
        row(F::Redo, "redo", {K::Handle, n, n, n, n}, 1, K::Bool, false),
        row(F::ResolveStickyXml, "resolve_sticky_xml", {K::Handle, K::Text, K::Text, n, n}, 3,
            K::OptionalPosition, false),
        row(F::StickyXml, "sticky_xml", {K::Handle, K::Text, K::U32List, K::U32, K::Bool}, 5,
            K::Text, true),
        row(F::TakeLocalUpdates, "take_local_updates", {K::Handle, n, n, n, n}, 1, K::BytesList,
            false),
        row(F::Transact, "transact", {K::Handle, K::Text, n, n, n}, 2, K::Nothing, true),
        row(F::Undo, "undo", {K::Handle, n, n, n, n}, 1, K::Bool, false),
        row(F::UndoInit, "undo_init", {K::Handle, K::TextList, K::U64, n, n}, 3, K::Nothing, true),
        row(F::UndoStopCapturing, "undo_stop_capturing", {K::Handle, n, n, n, n}, 1, K::Nothing,
            false),
        row(F::DiffUpdate, "diff_update", {K::Bytes, K::Bytes, n, n, n}, 2, K::Bytes, true),
        row(F::MergeUpdates, "merge_updates", {K::BytesList, n, n, n, n}, 1, K::Bytes, true),
        row(F::UpdateEstVide, "update_est_vide", {K::Bytes, n, n, n, n}, 1, K::Bool, false),
        row(F::TransactMap, "transact_map", {K::Handle, K::Text, K::Bytes, n, n}, 3, K::Nothing,
            true),
        row(F::ReadMapSince, "read_map_since", {K::Handle, K::Text, K::Bytes, n, n}, 3, K::Text,
            true),
    };
}();

namespace detail {
constexpr bool tableIsConsistent()
{
    for (std::size_t i = 0; i < kCrdtFunctions.size(); ++i) {
        const FfiFunctionSpec &spec = kCrdtFunctions[i];
        if (static_cast<std::size_t>(spec.function) != i + 1 || spec.name.empty()
            || spec.argumentCount > kMaxFfiArguments)
            return false;
        for (std::size_t a = 0; a < spec.argumentCount; ++a) {
            const FfiKind k = spec.arguments[a];
            if (k == FfiKind::Nothing || k == FfiKind::NewHandle || k == FfiKind::OptionalPosition)
                return false;
        }
    }
    return true;
}
}  // namespace detail
static_assert(detail::tableIsConsistent(), "the function table must follow the numbering");

constexpr bool isCrdtFunction(std::int32_t number)
{
    return number >= kFirstCrdtFunction && number <= kLastCrdtFunction;
}

// The row of a function number; only valid when isCrdtFunction(number).
constexpr const FfiFunctionSpec &crdtFunctionSpec(std::int32_t number)
{
    return kCrdtFunctions[static_cast<std::size_t>(number - kFirstCrdtFunction)];
}

// The engine name of a function number, empty for a number outside the table.
constexpr std::string_view crdtFunctionName(std::int32_t number)
{
    return isCrdtFunction(number) ? crdtFunctionSpec(number).name : std::string_view{};
}

constexpr std::string_view crdtFunctionName(CrdtFunction function)
{
    return crdtFunctionName(static_cast<std::int32_t>(function));
}

namespace detail {
template <typename Sink>
constexpr void appendNumber(Sink &sink, std::uint64_t value)
{
    char digits[20] = {};
    std::size_t n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (n > 0) {
        const char digit = digits[--n];
        sink(std::string_view(&digit, 1));
    }
}

// The description, piece by piece, to a sink taking string views: a string being built or a
// running hash (which needs no std::string at compile time, where clang cannot build one
// against libstdc++ 12).
template <typename Sink>
constexpr void describeInterface(Sink &sink, std::string_view salt)
{
    sink("brivo_crdt ffi v1\n");
    for (const FfiFunctionSpec &spec : kCrdtFunctions) {
        appendNumber(sink, static_cast<std::uint64_t>(spec.function));
        sink(" ");
        sink(spec.name);
        sink("(");
        for (std::size_t i = 0; i < spec.argumentCount; ++i) {
            if (i > 0)
                sink(",");
            sink(ffiKindName(spec.arguments[i]));
        }
        sink(") -> ");
        sink(ffiKindName(spec.result));
        if (spec.fails)
            sink(" fails");
        sink("\n");
    }
    if (!salt.empty()) {
        sink(salt);
        sink("\n");
    }
}

// 32-bit FNV-1a over the pieces it is given.
struct Fnv1a32 {
    std::uint32_t hash = 2166136261u;
    constexpr void operator()(std::string_view text)
    {
        for (char c : text) {
            hash ^= static_cast<std::uint8_t>(c);
            hash *= 16777619u;
        }
    }
};
}  // namespace detail

// The text both sides hash: one line per function, "<no> <name>(<kinds>) -> <kind>[ fails]".
// `salt` is appended as a last line; the shipped library and App leave it empty.
constexpr std::string crdtInterfaceDescription(std::string_view salt = {})
{
    std::string text;
    auto sink = [&text](std::string_view piece) { text += piece; };
    detail::describeInterface(sink, salt);
    return text;
}

// 32-bit FNV-1a.
constexpr std::uint32_t fnv1a32(std::string_view text)
{
    detail::Fnv1a32 hash;
    hash(text);
    return hash.hash;
}

// The hash of the description, computed without building it.
constexpr std::uint32_t crdtInterfaceHash(std::string_view salt = {})
{
    detail::Fnv1a32 hash;
    detail::describeInterface(hash, salt);
    return hash.hash;
}

// The hash App is built with; the library exports its own through brivo_crdt_interface_hash.
inline constexpr std::uint32_t kCrdtInterfaceHash = crdtInterfaceHash();

}  // namespace brivo::crdt
