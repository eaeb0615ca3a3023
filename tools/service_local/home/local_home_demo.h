#pragma once

// The demo home of a small company: the dashboard payload, to-do items, guided tours and the
// richer dashboard sections of the demo accounts.

#include "core/json/brivo_json.h"

#include <QDate>

namespace brivo::local::home {

// The home payload of an account on a day; `bandeau` asks for the applications banner.
[[nodiscard]] Json dashboard(const Json &profile, const QDate &jour, bool bandeau);
// Everything waiting for the account.
[[nodiscard]] Json aFaire();
// The tour catalogue.
[[nodiscard]] Json visites();
// The dashboard sections of a staff account of the demo company.
[[nodiscard]] Json sections();

}  // namespace brivo::local::home
