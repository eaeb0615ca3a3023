#pragma once

#include <QString>

#include "core/session/user_model.h"

namespace brivo {

// A superuser, or a user holding the staff permission of key.
[[nodiscard]] bool peut(const UserModel &user, const QString &cle);

}  // namespace brivo
