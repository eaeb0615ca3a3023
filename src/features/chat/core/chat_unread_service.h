#pragma once

// The badge of the "Messagerie" tab: the chat store's unread total plus the unread items of
// the AI agents in the messaging.

#include <QObject>

#include <qcoro/qcorotask.h>

#include <functional>

namespace brivo::chat {

// The agents' side of the messaging, given by the feature that has them.
struct AgentsUnread {
    std::function<int()> total;
    std::function<void()> demarrer;
    std::function<void()> arreter;
    std::function<QCoro::Task<void>()> relire;
};

class ChatUnreadService final : public QObject {
    Q_OBJECT
public:
    static ChatUnreadService &instance();
    void setAgents(AgentsUnread agents);
    // The agents' count changed.
    void agentsChanged() { recompute(); }

    void start();
    void stop();
    QCoro::Task<void> refresh();
    [[nodiscard]] int total() const { return total_; }

signals:
    void totalChanged(int total);

private:
    ChatUnreadService();
    void recompute();
    AgentsUnread agents_;
    int total_ = 0;
};

}  // namespace brivo::chat
