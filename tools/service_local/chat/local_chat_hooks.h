#pragma once

// Work another module runs before the chat answers a user's conversation lists or sync
// (conversations that appear once the user has a key). One list per service.

#include <cstdint>
#include <functional>

#include "local_module_context.h"

namespace brivo::local {

using ChatReadHook = std::function<void(std::int64_t userId)>;

// Adds a hook to the chat of `context`.
void onChatRead(ModuleContext &context, ChatReadHook hook);
// Drops the hooks of `context` (the chat's registration does it first).
void clearChatReadHooks(ModuleContext &context);
// Runs the hooks of `context` for the user about to read.
void runChatReadHooks(ModuleContext &context, std::int64_t userId);
// While quiet, new messages are stored without realtime frames (history written in bulk,
// which the reader gets in the answer it is waiting for).
void setChatQuiet(ModuleContext &context, bool quiet);
[[nodiscard]] bool chatQuiet(const ModuleContext &context);

}  // namespace brivo::local
