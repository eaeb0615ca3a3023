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

std::map<const ModuleContext *, bool> &quiet()
{
    static std::map<const ModuleContext *, bool> all;
    return all;
}

}  // namespace

void setChatQuiet(ModuleContext &context, bool on) { quiet()[&context] = on; }

bool chatQuiet(const ModuleContext &context)
{
    const auto it = quiet().find(&context);
    return it != quiet().end() && it->second;
}

void onChatRead(ModuleContext &context, ChatReadHook hook)
{
    hooks()[&context].push_back(std::move(hook));
}

void clearChatReadHooks(ModuleContext &context)
{
    hooks().erase(&context);
    quiet().erase(&context);
}

void runChatReadHooks(ModuleContext &context, std::int64_t userId)
{
    const auto it = hooks().find(&context);
    if (it == hooks().end())
        return;
    for (const ChatReadHook &hook : it->second)
        hook(userId);
}

}  // namespace brivo::local
