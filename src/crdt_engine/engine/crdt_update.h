#pragma once

// Version 1 update encoding: writing blocks and state vectors, decoding updates, applying
// them with pending parts, and merging and diffing updates as bytes.

#include <map>
#include <memory>
#include <span>
#include <vector>

#include "crdt_engine/engine/crdt_model.h"

namespace brivo::crdt {

// A decoded update: blocks per client in clock order, then its delete set.
struct DecodedUpdate {
    std::map<std::uint64_t, std::vector<BlockPtr>> clients;
    DeleteSet deleteSet;
};

void writeBlock(Lib0Encoder &encoder, const Block &block, std::uint64_t offset);
// The blocks of `store` beyond `sv`, clients in descending order.
void writeClientsStructs(Lib0Encoder &encoder, const BlockStore &store, const StateVector &sv);

[[nodiscard]] ByteString encodeStateVector(const StateVector &sv);
// Throws DecodeError.
[[nodiscard]] StateVector decodeStateVector(std::span<const std::uint8_t> bytes);
// Throws DecodeError; reads the whole update, nothing is applied.
[[nodiscard]] DecodedUpdate decodeUpdate(std::span<const std::uint8_t> bytes);

// Throws DecodeError when an item names as its parent an item, known already or carried by
// the same update, that holds no shared type.
void checkParents(const DecodedUpdate &update, BlockStore &store);

// Integrates a decoded update in `tr`, holding back what lacks dependencies.
void applyDecodedUpdate(Transaction &tr, DecodedUpdate update);

[[nodiscard]] ByteString encodeStateAsUpdate(Doc &doc, const StateVector &sv);

// Throw DecodeError on the first malformed input.
[[nodiscard]] ByteString mergeUpdates(const std::vector<std::span<const std::uint8_t>> &updates);
[[nodiscard]] ByteString diffUpdate(std::span<const std::uint8_t> update,
                                    std::span<const std::uint8_t> sv);

}  // namespace brivo::crdt
