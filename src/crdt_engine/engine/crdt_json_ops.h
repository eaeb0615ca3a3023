#pragma once

// Conversions shared by the JSON operations and their readers.

#include <nlohmann/json.hpp>

#include "crdt_engine/engine/crdt_types.h"

namespace brivo::crdt {

// A JSON value as a plain value: integral numbers within 2^53 - 1 become integers.
[[nodiscard]] Any jsonToAny(const nlohmann::ordered_json &value);
// A formatting object; anything else counts as empty.
[[nodiscard]] Attributes attrsDe(const nlohmann::ordered_json *value);
// The XML node at `index` of a fragment or element, or null when the child is none.
[[nodiscard]] AbstractType *xmlChildAt(AbstractType *parent, std::uint32_t index);

}  // namespace brivo::crdt
