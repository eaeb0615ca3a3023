#include "local_chat_hooks.h"

#include <map>
#include <vector>

namespace brivo::local {

namespace {

std::map<const ModuleContext *, std::vector<ChatReadHook>> &hooks()
{
    static std::map<const ModuleContext *, std::vector<ChatReadHook>> all;
    return all;
}

}  // namespace

void onChatRead(ModuleContext &context, ChatReadHook hook)
{
    hooks()[&context].push_back(std::move(hook));
}

void clearChatReadHooks(ModuleContext &context) { hooks().erase(&context); }

void runChatReadHooks(ModuleContext &context, std::int64_t userId)
{
    const auto it = hooks().find(&context);
    if (it == hooks().end())
        return;
    for (const ChatReadHook &hook : it->second)
        hook(userId);
}

}  // namespace brivo::local
