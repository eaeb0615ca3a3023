#pragma once

// The engine functions behind the dispatcher: decodes the arguments of one call, runs it on
// the engine and encodes the reply.

#include <cstdint>
#include <optional>
#include <span>

#include "crdt_engine/ffi/crdt_ffi_codec.h"

namespace brivo::crdt {

class HandleTable;

// The reply of a function the engine implements, or nullopt for one it does not yet.
// Engine refusals become error replies; a handle of another kind of object throws. The
// arguments must have been checked against the function table (texts are not checked again).
[[nodiscard]] std::optional<Bytes> callEngineFunction(HandleTable &table, std::int32_t function,
                                                      std::span<const std::uint8_t> arguments);

}  // namespace brivo::crdt
