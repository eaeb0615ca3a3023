#pragma once

#include "local_module_context.h"

namespace brivo::local {

// The drive routes the chat sends files through.
void addChatDriveRoutes(ModuleContext &context);

}  // namespace brivo::local
