#include "core/notifications/notification_focus.h"

#include "core/json/brivo_json.h"
#include "core/realtime/realtime_hub.h"

namespace brivo {

namespace {
// The window is shown at start, before any lifecycle change is reported.
bool enFront_ = true;
}  // namespace

std::optional<std::pair<QString, std::int64_t>> NotificationFocus::conversationRegardee;

void NotificationFocus::premierPlan(bool enFront)
{
    if (enFront == enFront_)
        return;
    enFront_ = enFront;
    signaler();
}

bool NotificationFocus::enFront() { return enFront_; }

std::optional<QString> NotificationFocus::filCourant()
{
    if (!conversationRegardee)
        return std::nullopt;
    const auto &[genre, id] = *conversationRegardee;
    if (genre == QLatin1String("dm"))
        return QStringLiteral("chat-dm-%1").arg(id);
    if (genre == QLatin1String("group"))
        return QStringLiteral("chat-groupe-%1").arg(id);
    return std::nullopt;
}

bool NotificationFocus::regarde(const std::optional<QString> &fil)
{
    return enFront_ && fil && !fil->isEmpty() && fil == filCourant();
}

void NotificationFocus::ouvrir(const QString &genre, std::int64_t id)
{
    conversationRegardee = std::make_pair(genre, id);
    signaler();
}

void NotificationFocus::sortir(const QString &genre, std::int64_t id)
{
    if (!conversationRegardee || conversationRegardee->first != genre
        || conversationRegardee->second != id)
        return;
    conversationRegardee.reset();
    signaler();
}

void NotificationFocus::signaler()
{
    Json frame = {{"type", "set_active_conversation"},
                  {"conversation_type", nullptr},
                  {"conversation_id", nullptr}};
    if (enFront_ && conversationRegardee) {
        frame["conversation_type"] = ss(conversationRegardee->first);
        frame["conversation_id"] = conversationRegardee->second;
    }
    try {
        RealtimeHub::instance().send(std::move(frame));
    } catch (...) {
    }
}

void NotificationFocus::reinitialiser()
{
    enFront_ = true;
    conversationRegardee.reset();
}

}  // namespace brivo
