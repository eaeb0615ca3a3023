#pragma once

#include <cstdint>
#include <optional>

#include "core/json/brivo_json.h"

namespace brivo {

// The signed-in staff user as read from "/accounts/me/".
struct UserModel {
    std::int64_t id = 0;
    bool isStaff = false;
    Json json = Json::object();  // the whole answer, for the fields read elsewhere

    // nullopt when "id" is not an integer.
    [[nodiscard]] static std::optional<UserModel> fromJson(const Json &json);
    bool operator==(const UserModel &) const = default;
};

}  // namespace brivo
