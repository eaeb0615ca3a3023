#include "core/theme/user_model.h"

namespace brivo {

std::optional<UserModel> UserModel::fromJson(const Json &json)
{
    const Json *id = member(json, "id");
    if (!id || !id->is_number_integer()) return std::nullopt;
    UserModel user;
    user.id = id->get<std::int64_t>();
    user.isStaff = boolOf(json, "is_staff").value_or(false);
    user.json = json;
    return user;
}

}  // namespace brivo
