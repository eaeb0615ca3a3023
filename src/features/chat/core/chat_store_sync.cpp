// The second half of ChatStore: the catch-up after each connection and the chat's realtime
// frames.

#include "features/chat/core/chat_store.h"

#include "core/crypto/e2ee_key_service.h"
#include "core/realtime/realtime_hub.h"
#include "features/chat/core/chat_http.h"
#include "features/chat/core/chat_room.h"
#include "features/chat/core/chat_store_json.h"

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcChatStore)

namespace brivo::chat {

using lecture::dateIn;
using lecture::exactlyTrue;
using lecture::numberOf;
using lecture::present;
using lecture::textIn;

namespace {

// A required id: a JSON number, truncated; throws on anything else (the frame is dropped).
std::int64_t idOf(const Json &o, const char *key)
{
    const std::optional<std::int64_t> n = numberOf(o, key);
    if (!n)
        throw std::runtime_error(std::string("champ absent : ") + key);
    return *n;
}

}  // namespace

void ChatStore::_onConnected() { startQuietly(_apresConnexion()); }

QCoro::Task<void> ChatStore::_apresConnexion()
{
    QPointer<ChatStore> self(this);
    try {
        co_await _synchroniser();
    } catch (...) {
    }
    if (!self)
        co_return;
    _rattraperSallesOuvertes();
    co_await _rejouerFile();
}

void ChatStore::_rattraperSallesOuvertes()
{
    for (auto &entry : rooms_)
        if (entry.second->visible)
            startQuietly(entry.second->rattraper());
}

QCoro::Task<void> ChatStore::_rejouerFile()
{
    if (!db || !db->ouverte())
        co_return;
    std::vector<OutboxRow> rows;
    try {
        rows = co_await db->outboxAll();
    } catch (...) {
        co_return;
    }
    for (const OutboxRow &row : rows) {
        const auto it = outbox_.find(row.clientId);
        if (it != outbox_.end() && it->second->local == LocalState::failed)
            continue;
        RealtimeHub::instance().trySend(row.frame);
    }
}

QCoro::Task<void> ChatStore::_synchroniser()
{
    if (!db)
        co_return;
    auto database = db;
    const int generation = ++syncGeneration_;
    QPointer<ChatStore> self(this);
    auto doublee = [this, generation, self]() { return !self || syncGeneration_ != generation; };
    try {
        auto cursor = co_await database->get(QStringLiteral("sync_cursor"));
        if (doublee())
            co_return;
        if (!cursor) {
            const Json first = co_await chatGet(QStringLiteral("/chat/sync/"));
            if (doublee())
                co_return;
            const auto serverTime = textIn(first, "server_time");
            if (!serverTime)
                co_return;
            co_await database->set(QStringLiteral("sync_cursor"), *serverTime);
            if (doublee())
                co_return;
            co_await refreshList();
            co_return;
        }
        const std::int64_t me = myId();
        for (int page = 0; page < kSyncPages; ++page) {
            ChatQuery query;
            query.append({QStringLiteral("since"), *cursor});
            const Json answer = co_await chatGet(QStringLiteral("/chat/sync/"), query);
            if (doublee())
                co_return;
            if (!answer.is_object())
                co_return;
            if (const Json *list = present(answer, "messages"); list && list->is_array()) {
                for (const Json &m : *list) {
                    const std::int64_t sender = numberOf(m, "sender_id").value_or(0);
                    const ConvKey key = ConvKey::dm(
                        sender == me ? numberOf(m, "recipient_id").value_or(0) : sender);
                    co_await _recevoir(key, m, false);
                    if (!self)
                        co_return;
                }
            }
            if (const Json *list = present(answer, "group_messages"); list && list->is_array()) {
                for (const Json &m : *list) {
                    const auto gid =
                        numberOf(m, "group_id") ? numberOf(m, "group_id") : numberOf(m, "group");
                    co_await _recevoir(ConvKey::group(gid.value_or(0)), m, false);
                    if (!self)
                        co_return;
                }
            }
            if (const Json *hidden = present(answer, "hidden"); hidden && hidden->is_object()) {
                for (const char *k : {"messages", "group_messages"})
                    if (const Json *ids = present(*hidden, k); ids && ids->is_array())
                        for (const Json &id : *ids)
                            _marque(Json{{"kind", "hidden"}, {"active", true}, {"message_id", id}});
            }
            if (const Json *states = present(answer, "states"); states && states->is_array())
                for (const Json &s : *states)
                    _etat(s);
            const bool more = exactlyTrue(answer, "has_more");
            const auto next = textIn(answer, more ? "next_since" : "server_time");
            if (doublee() || !next)
                co_return;
            cursor = *next;
            co_await database->set(QStringLiteral("sync_cursor"), *cursor);
            if (!more)
                break;
        }
        if (!doublee())
            co_await refreshList();
    } catch (const std::exception &e) {
        qCDebug(lcChatStore) << "synchronisation ended early:" << e.what();
    } catch (...) {
        qCDebug(lcChatStore) << "synchronisation ended early";
    }
}

namespace {

// Keeps a message findable by id while it is being received, so that a frame about it
// (reaction, edit, receipt…) arriving meanwhile reaches it.
struct Arrivant {
    QPointer<ChatStore> store;
    std::map<std::int64_t, MsgPtr> *arrivants = nullptr;
    std::int64_t id = 0;
    MsgPtr message;
    void poser(std::map<std::int64_t, MsgPtr> &map, MsgPtr m)
    {
        arrivants = &map;
        id = m->id;
        message = std::move(m);
        if (id > 0)
            map[id] = message;
    }
    ~Arrivant()
    {
        if (!store || !arrivants || id <= 0)
            return;
        const auto it = arrivants->find(id);
        if (it != arrivants->end() && it->second == message)
            arrivants->erase(it);
    }
};

}  // namespace

QCoro::Task<void> ChatStore::_recevoir(ConvKey key, Json object, bool live)
{
    QPointer<ChatStore> self(this);
    const std::uint64_t seq0 = liveSeq_;
    Arrivant arrivant{self};
    const auto clientId = textIn(object, "client_id");
    const std::int64_t id =
        numberOf(object, "id").value_or(numberOf(object, "message_id").value_or(0));
    MsgPtr m;
    bool fresh = false;
    if (auto r = roomIfOpen(key); r && id > 0)
        m = r->byId(id);
    // The same message arriving by another way (echo, synchronisation) is the same object.
    if (!m && id > 0)
        m = _enReception(key, id);
    if (!m && clientId) {
        if (const auto it = outbox_.find(*clientId); it != outbox_.end()) {
            m = it->second;
            outbox_.erase(it);
        }
    }
    if (!m) {
        fresh = true;
        m = Msg::fromServer(key, object);
        arrivant.poser(arrivants_, m);
        co_await decryptAll(std::vector<MsgPtr>(1, m));
        if (!self)
            co_return;
    } else {
        const ContentPtr previous = m->content;
        const auto plaintext = m->plaintext;
        const bool changed = m->applyServer(object);
        arrivant.poser(arrivants_, m);
        if (!changed || (clientId && plaintext)) {
            m->content = previous;
            m->plaintext = plaintext;
        } else {
            co_await decryptAll(std::vector<MsgPtr>(1, m));
            if (!self)
                co_return;
        }
        if (m->kind != QLatin1String("user"))
            if (ContentPtr clear = _contenuSansChiffre(*m))
                m->content = clear;
        m->notify();
    }
    if (clientId) {
        outbox_.erase(*clientId);
        if (db)
            startQuietly(db->outboxRemove(*clientId));
    }
    // A live change that reached the message meanwhile is newer than the object.
    // (Named before the wait: this compiler destroys temporaries of an awaited call twice.)
    std::vector<Json> rows(1, m->liveSeq > seq0 ? m->toServerJson() : object);
    if (db)
        co_await db->upsertMessages(key, std::move(rows));
    if (!self)
        co_return;
    auto r = roomIfOpen(key);
    if (r)
        r->upsert(m);
    SummaryPtr s = summary(key);
    if (!s->lastMessage || !(m->timestamp < s->lastMessage->timestamp)) {
        s->lastMessage = m;
        s->lastMessageTime = m->timestamp;
    }
    if (live && fresh && m->senderId != myId()) {
        const bool visible = r && r->visible;
        if (!visible && m->kind == QLatin1String("user"))
            ++s->unreadCount;
        (key.isGroup() ? deliveredGroup_ : deliveredDm_).insert(m->id);
        _programmerAccuses();
        if (visible) {
            r->markRead();
            if (m->kind == QLatin1String("user") && !s->muted() && onReceivedSound)
                onReceivedSound(key);
        }
        s->typing.remove(m->senderId);
    }
    s->notify();
    _recompter();
    bumpList();
}

void ChatStore::_programmerAccuses()
{
    if (receiptsTimer_)
        Clock::instance().cancel(receiptsTimer_);
    receiptsTimer_ = Clock::instance().schedule(kReceiptsDelayMs, [this]() {
        receiptsTimer_ = 0;
        if (deliveredDm_.empty() && deliveredGroup_.empty())
            return;
        const Json frame = {
            {"type", "delivered"},
            {"message_ids",
             Json(std::vector<std::int64_t>(deliveredDm_.begin(), deliveredDm_.end()))},
            {"group_message_ids",
             Json(std::vector<std::int64_t>(deliveredGroup_.begin(), deliveredGroup_.end()))}};
        RealtimeHub::instance().trySend(frame);  // offline receipts are dropped
        deliveredDm_.clear();
        deliveredGroup_.clear();
    });
}

MsgPtr ChatStore::_enReception(ConvKey key, std::int64_t id) const
{
    const auto it = arrivants_.find(id);
    return it != arrivants_.end() && it->second->conversation == key ? it->second : nullptr;
}

MsgPtr ChatStore::_trouver(std::optional<ConvKey> key, std::int64_t id) const
{
    if (key) {
        if (auto r = roomIfOpen(*key))
            if (MsgPtr m = r->byId(id))
                return m;
        if (SummaryPtr s = conversations_.value(*key);
            s && s->lastMessage && s->lastMessage->id == id)
            return s->lastMessage;
        return _enReception(*key, id);
    }
    for (const auto &entry : rooms_)
        if (MsgPtr m = entry.second->byId(id))
            return m;
    for (const SummaryPtr &s : order_)
        if (!s->key.isGroup() && s->lastMessage && s->lastMessage->id == id)
            return s->lastMessage;
    if (const auto it = arrivants_.find(id);
        it != arrivants_.end() && !it->second->conversation.isGroup())
        return it->second;
    return nullptr;
}

ConvKey ChatStore::_dmDe(const Json &frame) const
{
    if (const auto id = numberOf(frame, "message_id")) {
        for (const auto &entry : rooms_)
            if (!entry.first.isGroup() && entry.second->byId(*id))
                return entry.first;
        if (const auto it = arrivants_.find(*id);
            it != arrivants_.end() && !it->second->conversation.isGroup())
            return it->second->conversation;
    }
    const auto sender = numberOf(frame, "sender_id");
    const auto recipient = numberOf(frame, "recipient_id");
    if (sender && recipient)
        return ConvKey::dm(*sender == myId() ? *recipient : *sender);
    return ConvKey::dm(0);
}

QCoro::Task<void> ChatStore::_onEvent(Json f)
{
    const auto type = textIn(f, "type");
    if (!type)
        co_return;
    const QString t = *type;
    const std::int64_t me = myId();
    try {
        if (t == QLatin1String("message")) {
            const std::int64_t sender = idOf(f, "sender_id");
            const ConvKey key = ConvKey::dm(sender == me ? idOf(f, "recipient_id") : sender);
            co_await _recevoir(key, f, true);
        } else if (t == QLatin1String("group_message")) {
            co_await _recevoir(ConvKey::group(idOf(f, "group_id")), f, true);
        } else if (t == QLatin1String("send_error")) {
            _echec(textIn(f, "client_id"), textIn(f, "message").value_or(chat_texts::kEnvoiRefuse));
        } else if (t == QLatin1String("stockage_plein")) {
            emit errors(textIn(f, "message").value_or(chat_texts::kStockagePlein));
        } else if (t == QLatin1String("receipt")) {
            _accuse(ConvKey::dm(idOf(f, "peer_id")), f);
        } else if (t == QLatin1String("group_receipt")) {
            _accuseGroupe(ConvKey::group(idOf(f, "group_id")), f);
        } else if (t == QLatin1String("message_deleted")) {
            _supprime(_dmDe(f), f);
        } else if (t == QLatin1String("group_message_deleted")) {
            _supprime(ConvKey::group(idOf(f, "group_id")), f);
        } else if (t == QLatin1String("message_reaction")) {
            _reaction(std::nullopt, f);
        } else if (t == QLatin1String("group_message_reaction")) {
            _reaction(ConvKey::group(idOf(f, "group_id")), f);
        } else if (t == QLatin1String("message_edited")) {
            co_await _edite(_dmDe(f), f);
        } else if (t == QLatin1String("group_message_edited")) {
            co_await _edite(ConvKey::group(idOf(f, "group_id")), f);
        } else if (t == QLatin1String("message_pinned")) {
            _epingle(std::nullopt, f);
        } else if (t == QLatin1String("group_message_pinned")) {
            _epingle(ConvKey::group(idOf(f, "group_id")), f);
        } else if (t == QLatin1String("message_mark")) {
            _marque(f);
        } else if (t == QLatin1String("poll_vote")) {
            co_await _vote(f);
        } else if (t == QLatin1String("message_viewed")) {
            _vu(f);
        } else if (t == QLatin1String("message_first_viewed")) {
            _premiereVue(f);
        } else if (t == QLatin1String("typing")) {
            _saisie(ConvKey::dm(idOf(f, "from_id")), f);
        } else if (t == QLatin1String("group_typing")) {
            _saisie(ConvKey::group(idOf(f, "group_id")), f);
        } else if (t == QLatin1String("conversation_state")) {
            _etat(f);
        } else if (t == QLatin1String("group_member_added")
                   || t == QLatin1String("group_member_removed")
                   || t == QLatin1String("group_updated")) {
            co_await _groupeChange(f);
        } else if (t == QLatin1String("group_you_added")) {
            co_await refreshList();
        } else if (t == QLatin1String("online_users")) {
            if (const Json *ids = present(f, "user_ids"); ids && ids->is_array()) {
                QSet<std::int64_t> set;
                for (const Json &v : *ids)
                    if (v.is_number())
                        set.insert(v.is_number_integer() ? v.get<std::int64_t>()
                                                         : std::int64_t(v.get<double>()));
                onlineIds_ = set;
            }
            if (const Json *users = present(f, "users"); users && users->is_array()) {
                onlineUsers_.clear();
                for (const Json &u : *users)
                    if (u.is_object())
                        onlineUsers_.push_back(u);
            }
            emit onlineChanged();
        } else if (t == QLatin1String("last_seen")) {
            if (SummaryPtr s = conversations_.value(ConvKey::dm(idOf(f, "user_id")))) {
                s->lastSeenAt = dateIn(f, "at");
                s->notify();
            }
        }
    } catch (const std::exception &e) {
        qCDebug(lcChatStore) << "frame dropped:" << t << e.what();
    }
}

void ChatStore::_echec(std::optional<QString> clientId, QString text)
{
    if (!clientId)
        return;
    const auto it = outbox_.find(*clientId);
    if (it == outbox_.end())
        return;
    MsgPtr m = it->second;
    m->local = LocalState::failed;
    m->localError = text;
    m->notify();
    if (db)
        startQuietly(db->outboxRemove(*clientId));
    emit errors(text);
}

void ChatStore::_accuse(ConvKey key, const Json &f)
{
    const QString status = textIn(f, "status").value_or(QString());
    SummaryPtr s = conversations_.value(key);
    if (status == QLatin1String("read_by_me")) {
        if (s) {
            s->unreadCount = 0;
            s->markedUnread = false;
            s->notify();
            _recompter();
            bumpList();
        }
        return;
    }
    const ChatTime at = dateIn(f, "at").value_or(ChatTime::now());
    std::set<std::int64_t> ids;
    if (const Json *list = present(f, "message_ids"); list && list->is_array())
        for (const Json &v : *list)
            if (v.is_number())
                ids.insert(v.is_number_integer() ? v.get<std::int64_t>()
                                                 : std::int64_t(v.get<double>()));
    std::vector<Json> rows;
    if (auto r = roomIfOpen(key))
        for (std::int64_t id : ids)
            if (MsgPtr m = r->byId(id)) {
                m->accuser(status, at);
                rows.push_back(m->toServerJson());
            }
    if (db && !rows.empty())
        startQuietly(db->upsertMessages(key, rows));
    if (s && s->lastMessage && ids.count(s->lastMessage->id)) {
        s->lastMessage->accuser(status, at);
        s->notify();
    }
}

void ChatStore::_accuseGroupe(ConvKey key, const Json &f)
{
    const QString status = textIn(f, "status").value_or(QString());
    if (status == QLatin1String("read_by_me")) {
        _accuse(key, f);
        return;
    }
    std::vector<Json> rows;
    if (const Json *list = present(f, "message_ids"); list && list->is_array()) {
        for (const Json &v : *list) {
            if (!v.is_number())
                continue;
            MsgPtr m = _trouver(
                key, v.is_number_integer() ? v.get<std::int64_t>() : std::int64_t(v.get<double>()));
            if (!m)
                continue;
            if (status == QLatin1String("read")) {
                ++m->readCount;
                m->deliveredCount = std::max(m->deliveredCount, m->readCount);
            } else if (status == QLatin1String("delivered")) {
                ++m->deliveredCount;
            }
            if (m->memberCount >= 1) {
                QString candidate = m->status;
                if (m->readCount >= m->memberCount)
                    candidate = QStringLiteral("read");
                else if (m->deliveredCount >= m->memberCount)
                    candidate = QStringLiteral("delivered");
                if (Msg::statusRank(candidate) > Msg::statusRank(m->status))
                    m->status = candidate;
            }
            m->notify();
            rows.push_back(m->toServerJson());
        }
    }
    if (db && !rows.empty())
        startQuietly(db->upsertMessages(key, rows));
}

void ChatStore::_supprime(ConvKey key, const Json &f)
{
    const std::int64_t id = idOf(f, "message_id");
    auto r = roomIfOpen(key);
    if (exactlyTrue(f, "expired")) {
        if (r)
            r->removeById(id);
        if (db)
            startQuietly(db->deleteMessages(key, {id}));
    } else if (MsgPtr m = _trouver(key, id)) {
        m->deletedAt = dateIn(f, "deleted_at").value_or(ChatTime::now());
        m->encryptedContent.clear();
        m->nonce.clear();
        m->content = DeletedContent::constant();
        m->plaintext.reset();
        m->reactions.clear();
        m->pinned = false;
        m->notify();
        storeJson(m);
        if (r)
            r->refreshPinned();
    }
    if (!exactlyTrue(f, "expired") && r)
        r->oublierEpingle(id);
    if (SummaryPtr s = conversations_.value(key))
        s->notify();
}

void ChatStore::_reaction(std::optional<ConvKey> key, const Json &f)
{
    MsgPtr m = _trouver(key, idOf(f, "message_id"));
    if (!m || idOf(f, "user_id") == myId())
        return;
    applyReaction(*m, idOf(f, "user_id"), textIn(f, "emoji").value_or(QString()),
                  textIn(f, "action") == QStringLiteral("remove") ? QStringLiteral("remove")
                                                                  : QStringLiteral("add"));
    storeJson(m);
}

QCoro::Task<void> ChatStore::_edite(std::optional<ConvKey> key, Json f)
{
    MsgPtr m = _trouver(key, idOf(f, "message_id"));
    if (!m)
        co_return;
    QPointer<ChatStore> self(this);
    m->encryptedContent = textIn(f, "encrypted_content").value_or(QString());
    m->nonce = textIn(f, "nonce").value_or(QString());
    if (const auto kv = numberOf(f, "key_version"))
        m->keyVersion = *kv;
    m->editedAt = dateIn(f, "edited_at").value_or(ChatTime::now());
    co_await decryptAll(std::vector<MsgPtr>(1, m));
    if (!self)
        co_return;
    m->notify();
    if (SummaryPtr s = conversations_.value(m->conversation))
        s->notify();
    storeJson(m);
}

void ChatStore::_epingle(std::optional<ConvKey> key, const Json &f)
{
    MsgPtr m = _trouver(key, idOf(f, "message_id"));
    if (!m) {
        if (key) {
            if (auto r = roomIfOpen(*key))
                startQuietly(r->chargerEpingles());
        } else {
            for (auto &entry : rooms_)
                if (!entry.first.isGroup())
                    startQuietly(entry.second->chargerEpingles());
        }
        return;
    }
    m->pinned = exactlyTrue(f, "is_pinned");
    m->pinnedAt =
        m->pinned ? dateIn(f, "pinned_at").value_or(ChatTime::now()) : std::optional<ChatTime>();
    m->notify();
    if (auto r = roomIfOpen(m->conversation))
        r->refreshPinned();
    storeJson(m);
}

void ChatStore::_marque(const Json &f)
{
    std::optional<ConvKey> key;
    if (const auto g = numberOf(f, "group_id"))
        key = ConvKey::group(*g);
    const std::int64_t id = idOf(f, "message_id");
    MsgPtr m = _trouver(key, id);
    if (textIn(f, "kind") == QStringLiteral("hidden")) {
        if (exactlyTrue(f, "active") && m) {
            if (auto r = roomIfOpen(m->conversation))
                r->removeById(id);
            if (db)
                startQuietly(db->deleteMessages(m->conversation, {id}));
        }
        return;
    }
    if (!m)
        return;
    m->starred = exactlyTrue(f, "active");
    m->notify();
    storeJson(m);
}

QCoro::Task<void> ChatStore::_vote(Json f)
{
    std::optional<ConvKey> key;
    if (const auto g = numberOf(f, "group_id"))
        key = ConvKey::group(*g);
    MsgPtr m = _trouver(key, idOf(f, "message_id"));
    if (!m)
        co_return;
    const std::int64_t user = idOf(f, "user_id");
    std::erase_if(m->pollVotes, [user](const PollVote &v) { return v.userId == user; });
    PollVote v;
    v.userId = user;
    v.encryptedChoice = textIn(f, "encrypted_choice").value_or(QString());
    v.nonce = textIn(f, "nonce").value_or(QString());
    v.keyVersion = numberOf(f, "key_version").value_or(1);
    m->pollVotes.push_back(v);
    QPointer<ChatStore> self(this);
    co_await _dechiffrerVotes(std::vector<MsgPtr>(1, m));
    if (!self)
        co_return;
    m->notify();
    storeJson(m);
}

void ChatStore::_vu(const Json &f)
{
    std::optional<ConvKey> key;
    if (const auto g = numberOf(f, "group_id"))
        key = ConvKey::group(*g);
    MsgPtr m = _trouver(key, idOf(f, "message_id"));
    if (!m)
        return;
    m->viewedAt = dateIn(f, "viewed_at").value_or(ChatTime::now());
    m->encryptedContent.clear();
    m->nonce.clear();
    m->content = ViewedOnceContent::constant();
    m->plaintext.reset();
    m->notify();
    storeJson(m);
}

void ChatStore::_premiereVue(const Json &f)
{
    std::optional<ConvKey> key;
    if (const auto g = numberOf(f, "group_id"))
        key = ConvKey::group(*g);
    MsgPtr m = _trouver(key, idOf(f, "message_id"));
    if (!m)
        return;
    m->firstViewedAt = dateIn(f, "first_viewed_at").value_or(ChatTime::now());
    m->notify();
    storeJson(m);
}

void ChatStore::_saisie(ConvKey key, const Json &f)
{
    const std::int64_t from = idOf(f, "from_id");
    SummaryPtr s = conversations_.value(key);
    if (from == myId() || !s)
        return;
    const QString state = textIn(f, "state").value_or(QStringLiteral("typing"));
    const QString timerKey = key.tag() + u':' + QString::number(from);
    if (const auto it = typingTimers_.find(timerKey); it != typingTimers_.end()) {
        Clock::instance().cancel(it->second);
        typingTimers_.erase(it);
    }
    if (state == QLatin1String("stop")) {
        s->typing.remove(from);
    } else {
        s->typing[from] = state;
        const std::int64_t delay = state == QLatin1String("recording") ? 8000 : 5000;
        std::weak_ptr<ConvSummary> weak = s;
        typingTimers_[timerKey] = Clock::instance().schedule(delay, [this, weak, from, timerKey]() {
            typingTimers_.erase(timerKey);
            if (auto summary = weak.lock()) {
                summary->typing.remove(from);
                summary->notify();
            }
        });
    }
    s->notify();
}

void ChatStore::_etat(const Json &f)
{
    std::optional<ConvKey> key;
    if (const auto p = numberOf(f, "peer_id"))
        key = ConvKey::dm(*p);
    else if (const auto g = numberOf(f, "group_id"))
        key = ConvKey::group(*g);
    if (!key)
        return;
    if (SummaryPtr s = conversations_.value(*key)) {
        s->applyState(&f);
        s->notify();
        _recompter();
        bumpList();
    }
}

QCoro::Task<void> ChatStore::_groupeChange(Json f)
{
    const std::int64_t gid = idOf(f, "group_id");
    const ConvKey key = ConvKey::group(gid);
    const QString type = textIn(f, "type").value_or(QString());
    if (type == QLatin1String("group_member_removed") && numberOf(f, "user_id") == myId()) {
        if (SummaryPtr s = conversations_.take(key))
            std::erase(order_, s);
        for (auto it = rooms_.begin(); it != rooms_.end(); ++it)
            if (it->first == key) {
                it->second->dispose();
                rooms_.erase(it);
                break;
            }
        if (db)
            startQuietly(db->clearConversation(key));
        bumpList();
        _recompter();
        co_return;
    }
    QPointer<ChatStore> self(this);
    if (type == QLatin1String("group_updated")) {
        if (SummaryPtr s = conversations_.value(key)) {
            if (const auto name = textIn(f, "name"))
                s->title = *name;
            if (const auto d = textIn(f, "description"))
                s->description = *d;
            if (const auto e = numberOf(f, "ephemeral_seconds"))
                s->ephemeralSeconds = *e;
            if (f.contains("only_admins_send"))
                s->onlyAdminsSend = exactlyTrue(f, "only_admins_send");
            if (f.contains("only_admins_edit"))
                s->onlyAdminsEdit = exactlyTrue(f, "only_admins_edit");
            if (const Json *role = present(f, "member_role"); role && role->is_object())
                for (Member &m : s->members)
                    if (numberOf(*role, "user_id") == m.userId)
                        m.role = textIn(*role, "role").value_or(m.role);
            bool forMe = false;
            if (const Json *list = present(f, "keys_for"); list && list->is_array())
                for (const Json &v : *list)
                    forMe = forMe || (v.is_number() && v.get<std::int64_t>() == myId());
            if (forMe)
                startQuietly(_clesRecues(gid));
            else if (present(f, "key_version"))
                startQuietly(crypto.loadGroupKeys(gid, true));
            if (exactlyTrue(f, "keys_needed") && s->isGeneral() && E2eeKeyService::isUnlocked())
                startQuietly(entretenirGeneral(gid));
            s->notify();
        }
    }
    if (type != QLatin1String("group_updated") || exactlyTrue(f, "avatar")) {
        co_await refreshGroup(gid);
        if (!self)
            co_return;
        if (exactlyTrue(f, "avatar"))
            startQuietly(refreshList());
    }
    if (exactlyTrue(f, "general_identite"))
        startQuietly(refreshList());
}

QCoro::Task<void> ChatStore::_clesRecues(std::int64_t groupId)
{
    const std::int64_t previous = crypto.currentVersion(groupId);
    co_await crypto.rechargerCles(groupId);
    co_await _apresClesGeneral(groupId, previous, true);
}

}  // namespace brivo::chat
