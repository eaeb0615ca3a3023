#pragma once

// Readers of the chat store's server answers and frames: a key that is absent or null reads as
// nothing, a value of another type too.

#include "core/json/brivo_json.h"
#include "features/chat/core/msg.h"

#include <cstdint>
#include <optional>

namespace brivo::chat::lecture {

inline const Json *present(const Json &o, const char *key)
{
    if (!o.is_object())
        return nullptr;
    const auto it = o.find(key);
    if (it == o.end() || it->is_null())
        return nullptr;
    return &*it;
}

// A JSON number, truncated.
inline std::optional<std::int64_t> numberOf(const Json &o, const char *key)
{
    const Json *v = present(o, key);
    if (!v || !v->is_number())
        return std::nullopt;
    return v->is_number_integer() ? v->get<std::int64_t>() : std::int64_t(v->get<double>());
}

inline std::optional<QString> textIn(const Json &o, const char *key)
{
    const Json *v = present(o, key);
    if (v && v->is_string())
        return qs(v->get<std::string>());
    return std::nullopt;
}

inline bool exactlyTrue(const Json &o, const char *key)
{
    const Json *v = present(o, key);
    return v && v->is_boolean() && v->get<bool>();
}

inline std::optional<ChatTime> dateIn(const Json &o, const char *key)
{
    const Json *v = present(o, key);
    return v ? chatDate(*v) : std::nullopt;
}

}  // namespace brivo::chat::lecture
