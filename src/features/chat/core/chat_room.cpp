#include "features/chat/core/chat_room.h"

#include "core/api/shared_pending.h"
#include "core/erreurs/launch.h"
#include "core/realtime/realtime_hub.h"
#include "features/chat/core/chat_http.h"
#include "features/chat/core/chat_store.h"

#include <QPointer>

#include <algorithm>

namespace brivo::chat {

namespace {

std::optional<std::int64_t> objectId(const Json &o)
{
    for (const char *k : {"id", "message_id"}) {
        const auto it = o.find(k);
        if (it != o.end() && it->is_number())
            return it->is_number_integer() ? it->get<std::int64_t>()
                                           : std::int64_t(it->get<double>());
    }
    return std::nullopt;
}

bool hasMore(const Json &answer)
{
    const auto it = answer.find("has_more");
    return it != answer.end() && it->is_boolean() && it->get<bool>();
}

std::vector<Json> messagesOf(const Json &answer)
{
    std::vector<Json> out;
    if (!answer.is_object())
        return out;
    const auto it = answer.find("messages");
    if (it == answer.end() || !it->is_array())
        return out;
    for (const Json &m : *it)
        if (m.is_object())
            out.push_back(m);
    return out;
}

void quietly(QObject *owner, QCoro::Task<void> task)
{
    launch(owner, std::move(task), [](const BrivoApiError &) {});
}

}  // namespace

ChatRoom::ChatRoom(ChatStore &store_, ConvKey key_) : store(store_), key(key_) {}

ChatRoom::~ChatRoom() { dispose(); }

std::shared_ptr<ConvSummary> ChatRoom::summary() const { return store.summary(key); }

MsgPtr ChatRoom::byId(std::int64_t id) const
{
    const auto it = index_.find(id);
    return it == index_.end() ? nullptr : it->second;
}

void ChatRoom::bump()
{
    ++revision;
    emit revisionChanged(revision);
}

void ChatRoom::setLoading(bool value)
{
    if (loading == value)
        return;
    loading = value;
    emit loadingChanged(value);
}

bool ChatRoom::_ordre(const MsgPtr &a, const MsgPtr &b)
{
    if (a->timestamp != b->timestamp)
        return a->timestamp < b->timestamp;
    if (a->id < 0 && b->id > 0)
        return false;
    if (b->id < 0 && a->id > 0)
        return true;
    return std::llabs(a->id) < std::llabs(b->id);
}

std::optional<std::int64_t> ChatRoom::_idMax(const std::vector<Json> &objects)
{
    std::optional<std::int64_t> best;
    for (const Json &o : objects)
        if (const auto id = objectId(o))
            best = best ? std::max(*best, *id) : *id;
    return best;
}

void ChatRoom::_ajouter(const std::vector<MsgPtr> &list)
{
    const ChatTime now = ChatTime::now();
    bool added = false;
    bool anyPinned = false;
    for (const MsgPtr &m : list) {
        if (m->id > 0 && index_.count(m->id))
            continue;
        if (m->expiresAt && *m->expiresAt < now)
            continue;
        if (std::find(messages.begin(), messages.end(), m) != messages.end())
            continue;
        messages.push_back(m);
        if (m->id > 0)
            index_[m->id] = m;
        added = true;
        anyPinned = anyPinned || m->pinned;
    }
    if (!added)
        return;
    // Live messages usually arrive in order: sort only when the tail is out of place.
    if (!std::is_sorted(messages.begin(), messages.end(), _ordre))
        std::stable_sort(messages.begin(), messages.end(), _ordre);
    bump();
    if (anyPinned)
        refreshPinned();
}

QCoro::Task<void> ChatRoom::_integrer(std::vector<Json> objects,
                                      std::optional<std::uint64_t> depuis)
{
    if (objects.empty())
        co_return;
    QPointer<ChatRoom> self(this);
    // A live change (reaction, edit, pin, receipt…) that came after the page was asked for is
    // newer than the page: it is kept, in memory and in the database.
    const std::uint64_t since = depuis.value_or(store.liveSeq());
    // A message being received by another way (its echo, a live frame) is the same message.
    // My own message still waiting for its echo is the local entry of its client id.
    const auto connu = [this](const Json &o) -> MsgPtr {
        const auto id = objectId(o);
        if (!id)
            return nullptr;
        if (MsgPtr m = byId(*id))
            return m;
        if (MsgPtr m = store._enReception(key, *id))
            return m;
        const Json *client = o.is_object() && o.contains("client_id") ? &o["client_id"] : nullptr;
        if (client && client->is_string())
            if (const auto it = store.outbox_.find(qs(client->get<std::string>()));
                it != store.outbox_.end() && it->second->conversation == key)
                return it->second;
        return nullptr;
    };
    const auto plusRecent = [&connu, since](const Json &o) {
        const MsgPtr existing = connu(o);
        return existing && existing->liveSeq > since;
    };
    std::vector<Json> toStore;
    for (const Json &o : objects)
        if (!plusRecent(o))
            toStore.push_back(o);
    if (store.db && !toStore.empty())
        co_await store.db->upsertMessages(key, toStore);
    if (!self)
        co_return;
    std::vector<MsgPtr> changed;
    std::vector<MsgPtr> fresh;
    for (const Json &o : objects) {
        MsgPtr existing = connu(o);
        if (existing && existing->liveSeq > since) {
            store.storeJson(existing);
            continue;
        }
        if (existing) {
            const bool waiting = existing->id < 0;
            if (existing->applyServer(o))
                changed.push_back(existing);
            if (waiting) {
                // Confirmed by the page before its echo: no longer in the outbox.
                if (existing->clientId) {
                    store.outbox_.erase(*existing->clientId);
                    if (store.db)
                        store.startQuietly(store.db->outboxRemove(*existing->clientId));
                }
                upsert(existing);
            }
            existing->notify();
        } else {
            fresh.push_back(Msg::fromServer(key, o));
        }
    }
    std::vector<MsgPtr> all = fresh;
    all.insert(all.end(), changed.begin(), changed.end());
    co_await store.decryptAll(all);
    if (!self)
        co_return;
    for (const MsgPtr &m : changed)
        m->notify();
    _ajouter(fresh);
    for (auto it = messages.rbegin(); it != messages.rend(); ++it) {
        const MsgPtr &m = *it;
        if (m->id < 0 || m->local != LocalState::none)
            continue;
        auto s = summary();
        if (!s->lastMessage || !(m->timestamp < s->lastMessage->timestamp)) {
            s->lastMessage = m;
            s->lastMessageTime = m->timestamp;
            s->notify();
        }
        break;
    }
}

QCoro::Task<void> ChatRoom::open()
{
    QPointer<ChatRoom> self(this);
    auto s = summary();
    unreadAtOpen = s->unreadCount;
    if (opened) {
        quietly(this, _rattraperReseau());
        _poserSeparateurNonLus();
        co_return;
    }
    opened = true;
    setLoading(true);
    if (key.isGroup()) {
        if (!_joinHook) {
            const std::int64_t gid = key.id;
            _joinHook = RealtimeHub::instance().onConnected([gid]() {
                RealtimeHub::instance().trySend(Json{{"type", "join_group"}, {"group_id", gid}});
            });
        }
        co_await store.crypto.loadGroupKeys(key.id);
        if (!self)
            co_return;
        if (s->isGeneral() && store.crypto.currentVersion(key.id) == 0) {
            s->waitingForKey = true;
            s->notify();
        }
        quietly(this, [](ChatStore *st, std::int64_t gid, bool general) -> QCoro::Task<void> {
            co_await st->refreshGroup(gid);
            if (general)
                co_await st->entretenirGeneral(gid);
        }(&store, key.id, s->isGeneral()));
    } else {
        co_await store.crypto.sharedKey(key.id);
        if (!self)
            co_return;
    }
    if (store.db) {
        auto rows = co_await store.db->latest(key);
        if (!self)
            co_return;
        std::vector<MsgPtr> page;
        for (const Json &row : rows)
            page.push_back(Msg::fromServer(key, row));
        co_await store.decryptAll(page);
        if (!self)
            co_return;
        _ajouter(page);
        hasMoreLocal = rows.size() == std::size_t(ChatDb::kPage);
        auto pending = co_await store.pendingFor(key);
        if (!self)
            co_return;
        _ajouter(pending);
    }
    _poserSeparateurNonLus();
    if (!messages.empty())
        setLoading(false);
    co_await _rattraperReseau();
    if (!self)
        co_return;
    setLoading(false);
    refreshPinned();
    quietly(this, chargerEpingles());
}

void ChatRoom::_poserSeparateurNonLus()
{
    unreadSeparatorId.reset();
    if (unreadAtOpen <= 0)
        return;
    std::int64_t count = 0;
    const std::int64_t me = store.myId();
    for (auto it = messages.rbegin(); it != messages.rend(); ++it) {
        const MsgPtr &m = *it;
        if (m->senderId == me || m->kind == QLatin1String("system") || m->deletedAt)
            continue;
        if (++count == unreadAtOpen) {
            unreadSeparatorId = m->id;
            return;
        }
    }
}

QCoro::Task<void> ChatRoom::rattraper()
{
    if (opened)
        co_await _rattraperReseau();
}

QCoro::Task<void> ChatRoom::_rattraperReseau()
{
    if (catchUp_) {
        catchUpAgain_ = true;
        auto running = catchUp_;
        co_await running->wait();
        co_return;
    }
    QPointer<ChatRoom> self(this);
    auto pending = SharedPending<bool>::create();
    catchUp_ = pending;
    for (;;) {
        try {
            co_await _rattraperUneFois();
        } catch (...) {
        }
        if (!self) {
            pending->complete(true);
            co_return;
        }
        if (!catchUpAgain_)
            break;
        catchUpAgain_ = false;
    }
    catchUp_.reset();
    pending->complete(true);
}

QString ChatRoom::historyPath() const
{
    return key.isGroup() ? QStringLiteral("/chat/groups/%1/messages/").arg(key.id)
                         : QStringLiteral("/chat/history/%1/").arg(key.id);
}

QString ChatRoom::pinnedPath() const
{
    return key.isGroup() ? QStringLiteral("/chat/groups/%1/messages/pinned/").arg(key.id)
                         : QStringLiteral("/chat/history/%1/pinned/").arg(key.id);
}

QCoro::Task<void> ChatRoom::_rattraperUneFois()
{
    QPointer<ChatRoom> self(this);
    auto db = store.db;
    std::optional<std::int64_t> mark;
    if (db)
        mark = co_await db->suivi(key);
    if (!self)
        co_return;
    if (!mark) {
        std::optional<std::int64_t> newest;
        if (db)
            newest = co_await db->maxId(key);
        if (!self)
            co_return;
        ChatQuery query;
        query.append({QStringLiteral("limit"), QString::number(kFirstRemotePage)});
        query.append({QStringLiteral("mark_read"), QStringLiteral("0")});
        const std::uint64_t since = store.liveSeq();
        const Json answer = co_await chatGet(historyPath(), query);
        if (!self)
            co_return;
        const auto page = messagesOf(answer);
        co_await _integrer(page, since);
        if (!self)
            co_return;
        if (!newest) {
            hasMoreRemote = hasMore(answer);
            hasMoreLocal = false;
        }
        if (const auto high = _idMax(page); high && db)
            co_await db->poserSuivi(key, *high);
    } else {
        std::int64_t after = *mark;
        for (int i = 0; i < kCatchUpPages; ++i) {
            ChatQuery query;
            query.append({QStringLiteral("after_id"), QString::number(after)});
            query.append({QStringLiteral("limit"), QString::number(kCatchUpPage)});
            query.append({QStringLiteral("mark_read"), QStringLiteral("0")});
            const std::uint64_t since = store.liveSeq();
            const Json answer = co_await chatGet(historyPath(), query);
            if (!self)
                co_return;
            const auto page = messagesOf(answer);
            co_await _integrer(page, since);
            if (!self)
                co_return;
            const auto high = _idMax(page);
            if (high) {
                after = *high;
                if (db)
                    co_await db->poserSuivi(key, after);
                if (!self)
                    co_return;
            }
            if (!hasMore(answer) || page.empty())
                break;
        }
    }
    if (self)
        markRead();
}

QCoro::Task<void> ChatRoom::loadOlder()
{
    if (loadingOlder || (!hasMoreLocal && !hasMoreRemote))
        co_return;
    QPointer<ChatRoom> self(this);
    loadingOlder = true;
    std::int64_t oldest = kNoOldest;
    for (const MsgPtr &m : messages)
        if (m->id >= 1) {
            oldest = m->id;
            break;
        }
    try {
        if (hasMoreLocal) {
            std::vector<Json> rows;
            if (store.db)
                rows = co_await store.db->latest(key, oldest);
            if (!self)
                co_return;
            if (!rows.empty()) {
                std::vector<MsgPtr> page;
                for (const Json &row : rows)
                    page.push_back(Msg::fromServer(key, row));
                co_await store.decryptAll(page);
                if (!self)
                    co_return;
                _ajouter(page);
                if (rows.size() > std::size_t(ChatDb::kPage - 1)) {
                    loadingOlder = false;
                    co_return;
                }
            }
            hasMoreLocal = false;
        }
        if (hasMoreRemote) {
            ChatQuery query;
            query.append({QStringLiteral("before_id"), QString::number(oldest)});
            query.append({QStringLiteral("limit"), QString::number(kOlderPage)});
            const std::uint64_t since = store.liveSeq();
            const Json answer = co_await chatGet(historyPath(), query);
            if (!self)
                co_return;
            co_await _integrer(messagesOf(answer), since);
            if (!self)
                co_return;
            hasMoreRemote = hasMore(answer);
        }
    } catch (...) {
    }
    if (self)
        loadingOlder = false;
}

QCoro::Task<bool> ChatRoom::ensureLoaded(std::int64_t id)
{
    QPointer<ChatRoom> self(this);
    for (int i = 0; i < kJumpPages; ++i) {
        if (byId(id) || (!hasMoreLocal && !hasMoreRemote))
            break;
        co_await loadOlder();
        if (!self)
            co_return false;
    }
    co_return byId(id) != nullptr;
}

void ChatRoom::upsert(MsgPtr m)
{
    MsgPtr existing = m->id >= 1 ? byId(m->id) : nullptr;
    if (existing && existing != m
        && std::find(messages.begin(), messages.end(), existing) != messages.end()) {
        existing->notify();
        return;
    }
    if (std::find(messages.begin(), messages.end(), m) != messages.end()) {
        if (m->id > 0)
            index_[m->id] = m;
        std::stable_sort(messages.begin(), messages.end(), _ordre);
        bump();
    } else {
        if (existing)
            index_.erase(m->id);
        _ajouter({m});
    }
    if (m->pinned)
        refreshPinned();
}

void ChatRoom::removeById(std::int64_t id)
{
    pinnedFromServer_.erase(id);
    const auto it = index_.find(id);
    if (it == index_.end())
        return;
    const MsgPtr m = it->second;
    index_.erase(it);
    std::erase(messages, m);
    bump();
    refreshPinned();
}

void ChatRoom::refreshPinned()
{
    std::map<std::int64_t, MsgPtr> candidates;
    for (const auto &entry : pinnedFromServer_)
        if (!byId(entry.first))
            candidates[entry.first] = entry.second;
    for (const MsgPtr &m : messages)
        if (m->pinned)
            candidates[m->id] = m;
    std::vector<MsgPtr> out;
    for (const auto &entry : candidates)
        if (entry.second->pinned && !entry.second->deletedAt)
            out.push_back(entry.second);
    std::stable_sort(out.begin(), out.end(), [](const MsgPtr &a, const MsgPtr &b) {
        return a->pinnedAt.value_or(a->timestamp) > b->pinnedAt.value_or(b->timestamp);
    });
    pinned = out;
    emit pinnedChanged();
}

QCoro::Task<void> ChatRoom::chargerEpingles()
{
    QPointer<ChatRoom> self(this);
    try {
        const Json answer = co_await chatGet(pinnedPath());
        if (!self)
            co_return;
        std::vector<MsgPtr> list;
        for (const Json &o : messagesOf(answer))
            list.push_back(Msg::fromServer(key, o));
        co_await store.decryptAll(list);
        if (!self)
            co_return;
        pinnedFromServer_.clear();
        for (const MsgPtr &m : list)
            pinnedFromServer_[m->id] = m;
        refreshPinned();
    } catch (...) {
    }
}

QCoro::Task<void> ChatRoom::togglePin(MsgPtr m)
{
    const QString action = m->pinned ? QStringLiteral("unpin") : QStringLiteral("pin");
    m->pinned = !m->pinned;
    m->pinnedAt = m->pinned ? std::optional<ChatTime>(ChatTime::now()) : std::nullopt;
    pinnedFromServer_.erase(m->id);
    m->notify();
    refreshPinned();
    const Json frame = {{"type", key.isGroup() ? "group_pin" : "pin"},
                        {"message_id", m->id},
                        {"action", ss(action)}};
    if (!RealtimeHub::instance().trySend(frame)) {
        const QString path =
            key.isGroup()
                ? QStringLiteral("/chat/groups/%1/messages/%2/pin/").arg(key.id).arg(m->id)
                : QStringLiteral("/chat/messages/%1/pin/").arg(m->id);
        try {
            Json body = Json::object();
            body["action"] = ss(action);
            co_await chatPost(path, std::move(body));
        } catch (...) {
        }
    }
}

void ChatRoom::oublierEpingle(std::int64_t id)
{
    if (pinnedFromServer_.erase(id))
        refreshPinned();
}

QCoro::Task<std::vector<ScheduledItem>> ChatRoom::scheduled()
{
    std::vector<ScheduledItem> out;
    try {
        ChatQuery query;
        query.append({key.isGroup() ? QStringLiteral("group_id") : QStringLiteral("peer_id"),
                      QString::number(key.id)});
        const Json answer = co_await chatGet(QStringLiteral("/chat/scheduled/"), query);
        std::optional<QByteArray> direct;
        if (!key.isGroup())
            direct = co_await store.crypto.sharedKey(key.id);
        const auto list =
            answer.is_object() && answer.contains("scheduled") && answer["scheduled"].is_array()
                ? answer["scheduled"]
                : Json::array();
        for (const Json &item : list) {
            if (!item.is_object())
                continue;
            const std::int64_t version =
                item.value("key_version", Json(1)).is_number_integer()
                    ? item.value("key_version", Json(1)).get<std::int64_t>()
                    : 1;
            const auto keyBytes = key.isGroup() ? store.crypto.gdk(key.id, version) : direct;
            std::optional<QString> text;
            if (keyBytes)
                text = ChatCrypto::open(*keyBytes, qs(item.value("encrypted_content", "")),
                                        qs(item.value("nonce", "")));
            ScheduledItem s;
            s.at = item.contains("send_at") ? chatDate(item["send_at"]) : std::nullopt;
            s.failed = item.value("status", Json("")) == "failed";
            s.id = item.value("id", Json(0)).is_number() ? item["id"].get<std::int64_t>() : 0;
            s.text = text ? previewOfContent(*parseChatContent(text))
                                .value_or(QStringLiteral("Message chiffré"))
                          : QStringLiteral("Message chiffré");
            out.push_back(s);
        }
    } catch (...) {
        out.clear();
    }
    co_return out;
}

void ChatRoom::markRead()
{
    if (!visible)
        return;
    const std::int64_t me = store.myId();
    std::int64_t newest = 0;
    for (const MsgPtr &m : messages)
        if (m->senderId != me)
            newest = std::max(newest, m->id);
    auto s = summary();
    if (lastReadSentId >= newest && s->unreadCount == 0 && !s->markedUnread)
        return;
    if (newest > 0 && newest > lastReadSentId) {
        lastReadSentId = newest;
        const Json frame =
            key.isGroup() ? Json{{"type", "group_read"}, {"group_id", key.id}, {"up_to_id", newest}}
                          : Json{{"type", "read"}, {"peer_id", key.id}, {"up_to_id", newest}};
        if (!RealtimeHub::instance().trySend(frame)) {
            Json read = key.isGroup() ? Json{{"group_id", key.id}, {"up_to_id", newest}}
                                      : Json{{"peer_id", key.id}, {"up_to_id", newest}};
            quietly(this, [](Json body) -> QCoro::Task<void> {
                co_await chatPost(QStringLiteral("/chat/receipts/"), std::move(body));
            }(Json{{"read", read}}));
        }
    }
    if (s->unreadCount == 0 && !s->markedUnread)
        return;
    s->unreadCount = 0;
    s->markedUnread = false;
    s->notify();
    store._recompter();
    store.bumpList();
}

QCoro::Task<void> ChatRoom::markViewed(MsgPtr m)
{
    if (!m->viewOnce || m->senderId == store.myId() || m->viewedAt)
        co_return;
    QPointer<ChatRoom> self(this);
    co_await _action(m, QStringLiteral("viewed"));
    if (!self)
        co_return;
    if (m->viewReplay && !m->firstViewedAt) {
        m->firstViewedAt = ChatTime::now();
        m->notify();
    }
}

void ChatRoom::markPlayed(MsgPtr m)
{
    if (m->senderId == store.myId() || m->playedAt)
        return;
    m->playedAt = ChatTime::now();
    RealtimeHub::instance().trySend(
        Json{{"type", key.isGroup() ? "group_played" : "played"}, {"message_id", m->id}});
}

void ChatRoom::purgeExpired()
{
    const ChatTime now = ChatTime::now();
    std::vector<std::int64_t> ids;
    std::vector<MsgPtr> gone;
    for (const MsgPtr &m : messages)
        if (m->expiresAt && *m->expiresAt < now)
            gone.push_back(m);
    if (gone.empty())
        return;
    for (const MsgPtr &m : gone) {
        std::erase(messages, m);
        index_.erase(m->id);
        if (m->id > 0)
            ids.push_back(m->id);
    }
    if (store.db && !ids.empty())
        quietly(this, store.db->deleteMessages(key, ids));
    bump();
}

void ChatRoom::dispose()
{
    if (_joinHook) {
        auto hook = std::move(_joinHook);
        _joinHook = nullptr;
        hook();
    }
    disposed_ = true;
}

}  // namespace brivo::chat
