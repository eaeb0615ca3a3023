#pragma once

// The demo accounts: Camille Durand, manager of the Durand group, and two of her colleagues.

#include "local_accounts_model.h"

namespace brivo::local::demo {

[[nodiscard]] std::vector<Account> accounts();

}  // namespace brivo::local::demo
