#pragma once

// The sentence of a group's system message, from the signed-in user's point of view.

#include "core/json/brivo_json.h"

#include <QString>

#include <cstdint>

namespace brivo::chat {

[[nodiscard]] QString systemText(const Json &meta, std::int64_t myId);
[[nodiscard]] QString ephemeralLabel(std::int64_t seconds);

}  // namespace brivo::chat
