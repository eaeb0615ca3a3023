#include "features/chat/core/chat_unread_service.h"

#include "core/erreurs/launch.h"
#include "features/chat/core/chat_store.h"

namespace brivo::chat {

ChatUnreadService &ChatUnreadService::instance()
{
    static ChatUnreadService *service = new ChatUnreadService();
    return *service;
}

ChatUnreadService::ChatUnreadService()
{
    connect(&ChatStore::instance(), &ChatStore::unreadTotalChanged, this,
            [this]() { recompute(); });
    recompute();
}

void ChatUnreadService::setAgents(AgentsUnread agents)
{
    agents_ = std::move(agents);
    recompute();
}

void ChatUnreadService::recompute()
{
    const int value = ChatStore::instance().unreadTotal() + (agents_.total ? agents_.total() : 0);
    if (value == total_)
        return;
    total_ = value;
    emit totalChanged(value);
}

void ChatUnreadService::start()
{
    launch(this, ChatStore::instance().start(), [](const BrivoApiError &) {});
    if (agents_.demarrer)
        agents_.demarrer();
}

void ChatUnreadService::stop()
{
    if (agents_.arreter)
        agents_.arreter();
}

QCoro::Task<void> ChatUnreadService::refresh()
{
    co_await ChatStore::instance().refreshList();
    if (agents_.relire)
        co_await agents_.relire();
}

}  // namespace brivo::chat
