#pragma once

// The engine side of one dispatcher call: decodes the argument block against the function
// table, holds the handle arguments for the length of the call and encodes the reply.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "crdt_engine/ffi/crdt_ffi_codec.h"

namespace brivo::crdt {

class HandleTable;

// "brivo_crdt : fonction <n> (<name>) non implémentée".
[[nodiscard]] std::string notImplementedText(std::int32_t function);

// A reply with action 3 and the text; invalid UTF-8 in the text is replaced by '?'.
[[nodiscard]] Bytes panicReply(std::string_view text);

// Answers one call. Every failure becomes a panic reply; only running out of memory while
// building that reply can throw. Each handle argument arrives with a holder unit the caller
// added for the call; it is given back before this returns, whatever the outcome.
[[nodiscard]] Bytes dispatchCall(HandleTable &table, std::int32_t function,
                                 std::span<const std::uint8_t> arguments);

}  // namespace brivo::crdt
