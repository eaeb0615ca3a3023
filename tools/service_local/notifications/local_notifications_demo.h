#pragma once

#include "core/json/brivo_json.h"

#include <QDateTime>

namespace brivo::local {

// The demo user's notifications (newest first), settings, scheduled sends and devices.
[[nodiscard]] Json notificationsDemo(const QDateTime &now);
[[nodiscard]] Json reglagesDemo();
[[nodiscard]] Json envoisPlanifiesDemo(const QDateTime &now);

}  // namespace brivo::local
