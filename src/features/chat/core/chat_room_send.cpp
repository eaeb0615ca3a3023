// The operations of ChatRoom that change a conversation: sending with an immediate local
// entry, edits, reactions, votes, typing, scheduled messages, retries, deletions and stars.

#include "features/chat/core/chat_room.h"

#include "core/erreurs/launch.h"
#include "core/realtime/realtime_hub.h"
#include "features/chat/core/chat_http.h"
#include "features/chat/core/chat_store.h"

#include <QPointer>
#include <QUuid>

namespace brivo::chat {

namespace {

QString newClientId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

void quietly(QObject *owner, QCoro::Task<void> task)
{
    launch(owner, std::move(task), [](const BrivoApiError &) {});
}

}  // namespace

QCoro::Task<std::optional<QByteArray>> ChatRoom::_cle()
{
    if (!key.isGroup()) {
        std::optional<QByteArray> direct = co_await store.crypto.sharedKey(key.id);
        co_return direct;
    }
    co_await store.crypto.loadGroupKeys(key.id);
    const std::int64_t v = store.crypto.currentVersion(key.id);
    if (v == 0)
        co_return std::nullopt;
    co_return store.crypto.gdk(key.id, v);
}

std::int64_t ChatRoom::_version() const
{
    return key.isGroup() ? store.crypto.currentVersion(key.id) : 1;
}

MsgPtr ChatRoom::_optimiste(const QString &payload, std::optional<std::int64_t> replyTo)
{
    const ChatTime now = ChatTime::now();
    auto m = std::make_shared<Msg>(key, ChatTime::localId(), store.myId(), now, std::nullopt,
                                   parseChatContent(payload), QString(), 1, LocalState::queued);
    m->plaintext = payload;
    m->replyToId = replyTo;
    if (!key.isGroup())
        m->recipientId = key.id;
    if (replyTo)
        if (MsgPtr quoted = byId(*replyTo)) {
            m->quotedContent = quoted->content;
            m->replyTo = Json{{"id", quoted->id}, {"sender_id", quoted->senderId}};
        }
    return m;
}

QCoro::Task<MsgPtr> ChatRoom::sendPayload(QString payload, SendOptions options)
{
    QPointer<ChatRoom> self(this);
    const auto k = co_await _cle();
    if (!self)
        co_return MsgPtr();
    if (!k) {
        const auto s = summary();
        emit store.errors(key.isGroup()
                              ? (s->isGeneral() ? chat_texts::kAttenteCle : chat_texts::kCleGroupe)
                              : chat_texts::kCleCollegue);
        if (options.reuse) {
            options.reuse->local = LocalState::failed;
            options.reuse->localError = chat_texts::kCleIndisponible;
            options.reuse->notify();
        }
        co_return MsgPtr();
    }
    const SealedText sealed = ChatCrypto::seal(*k, payload);
    const QString clientId = newClientId();
    Json frame = Json::object();
    frame["type"] = key.isGroup() ? "group_message" : "message";
    if (key.isGroup())
        frame["group_id"] = key.id;
    else
        frame["recipient_id"] = key.id;
    frame["encrypted_content"] = ss(sealed.ct);
    frame["nonce"] = ss(sealed.nonce);
    if (key.isGroup())
        frame["key_version"] = _version();
    frame["client_id"] = ss(clientId);
    if (options.replyTo)
        frame["reply_to_id"] = *options.replyTo;
    if (!options.attachments.isEmpty()) {
        Json list = Json::array();
        for (const QString &a : options.attachments)
            list.push_back(ss(a));
        frame["attachments"] = list;
    }
    if (!options.mentions.empty())
        frame["mentions"] = options.mentions;
    if (options.silent)
        frame["silent"] = true;
    if (options.viewOnce)
        frame["view_once"] = true;
    if (options.viewOnce && options.viewReplay)
        frame["view_replay"] = true;

    const bool isNew = !options.reuse;
    MsgPtr m = options.reuse ? options.reuse : _optimiste(payload, options.replyTo);
    m->encryptedContent = sealed.ct;
    m->nonce = sealed.nonce;
    m->keyVersion = _version();
    m->plaintext = payload;
    m->content = parseChatContent(payload);
    m->silent = options.silent;
    m->viewOnce = options.viewOnce;
    m->viewReplay = options.viewOnce && options.viewReplay;
    m->attachments = options.attachments;
    if (isNew)
        _ajouter({m});
    co_await store.enqueue(m, frame);
    if (!self)
        co_return m;
    auto s = summary();
    s->lastMessage = m;
    s->lastMessageTime = m->timestamp;
    s->notify();
    store.bumpList();
    co_return m;
}

QCoro::Task<MsgPtr> ChatRoom::sendText(QString text, std::vector<Json> mentions,
                                       std::optional<LinkPreview> preview,
                                       std::optional<std::int64_t> replyTo, bool silent)
{
    SendOptions o;
    o.mentions = std::move(mentions);
    o.replyTo = replyTo;
    o.silent = silent;
    auto result = co_await sendPayload(buildTextPayload(text, preview), std::move(o));
    co_return result;
}

QCoro::Task<void> ChatRoom::edit(MsgPtr m, QString text)
{
    QPointer<ChatRoom> self(this);
    const auto k = co_await _cle();
    if (!self || !k)
        co_return;
    QString payload;
    const ChatContent &c = *m->content;
    if (const auto *t = c.as<TextContent>())
        payload = buildTextPayload(text, std::nullopt, t->forwardedFrom());
    else if (const auto *media = c.as<MediaContent>())
        payload = buildMediaPayload(media->item, text, media->forwardedFrom());
    else if (const auto *album = c.as<AlbumContent>())
        payload = buildAlbumPayload(album->items, text, album->forwardedFrom());
    else
        co_return;
    const SealedText sealed = ChatCrypto::seal(*k, payload);
    m->encryptedContent = sealed.ct;
    m->nonce = sealed.nonce;
    m->keyVersion = _version();
    m->plaintext = payload;
    m->content = parseChatContent(payload);
    m->editedAt = ChatTime::now();
    m->notify();
    Json frame = {{"type", key.isGroup() ? "group_message_edit" : "message_edit"},
                  {"message_id", m->id},
                  {"encrypted_content", ss(sealed.ct)},
                  {"nonce", ss(sealed.nonce)}};
    if (key.isGroup())
        frame["key_version"] = m->keyVersion;
    if (!RealtimeHub::instance().trySend(frame)) {
        const QString path =
            key.isGroup()
                ? QStringLiteral("/chat/groups/%1/messages/%2/edit/").arg(key.id).arg(m->id)
                : QStringLiteral("/chat/messages/%1/edit/").arg(m->id);
        bool failed = false;
        try {
            co_await chatPost(path, frame);
        } catch (...) {
            failed = true;
        }
        if (failed)
            emit store.errors(chat_texts::kModificationImpossible);
    }
    if (store.db && m->id > 0)
        quietly(&store, store.db->upsertMessages(key, {m->toServerJson()}));
}

void ChatRoom::_envoyerReaction(const MsgPtr &m, const QString &emoji, const QString &action)
{
    const Json frame = {{"type", key.isGroup() ? "group_reaction" : "reaction"},
                        {"message_id", m->id},
                        {"emoji", ss(emoji)},
                        {"action", ss(action)}};
    if (RealtimeHub::instance().trySend(frame))
        return;
    const QString path =
        key.isGroup() ? QStringLiteral("/chat/groups/%1/messages/%2/react/").arg(key.id).arg(m->id)
                      : QStringLiteral("/chat/messages/%1/react/").arg(m->id);
    quietly(this, [](QString p, Json body) -> QCoro::Task<void> {
        co_await chatPost(std::move(p), std::move(body));
    }(path, Json{{"emoji", ss(emoji)}, {"action", ss(action)}}));
}

QCoro::Task<void> ChatRoom::react(MsgPtr m, QString emoji)
{
    const std::int64_t me = store.myId();
    bool mine = false;
    QStringList others;
    for (const Reaction &r : m->reactions) {
        if (!r.has(me))
            continue;
        if (r.emoji == emoji)
            mine = true;
        else
            others << r.emoji;
    }
    for (const QString &e : others) {
        store.applyReaction(*m, me, e, QStringLiteral("remove"));
        _envoyerReaction(m, e, QStringLiteral("remove"));
    }
    const QString action = mine ? QStringLiteral("remove") : QStringLiteral("add");
    store.applyReaction(*m, me, emoji, action);
    _envoyerReaction(m, emoji, action);
    if (store.db && m->id > 0)
        quietly(&store, store.db->upsertMessages(key, {m->toServerJson()}));
    co_return;
}

QCoro::Task<void> ChatRoom::vote(MsgPtr m, std::vector<int> choices)
{
    QPointer<ChatRoom> self(this);
    std::optional<QByteArray> k;
    if (key.isGroup())
        k = store.crypto.gdk(key.id, store.crypto.currentVersion(key.id));
    else
        k = co_await _cle();
    if (!self || !k)
        co_return;
    const SealedText sealed = ChatCrypto::seal(*k, payloadText(Json(choices)));
    const std::int64_t me = store.myId();
    std::erase_if(m->pollVotes, [me](const PollVote &v) { return v.userId == me; });
    PollVote v;
    v.userId = me;
    v.encryptedChoice = sealed.ct;
    v.nonce = sealed.nonce;
    v.keyVersion = _version();
    v.choices = choices;
    m->pollVotes.push_back(v);
    m->notify();
    Json body = Json::object();
    body["encrypted_choice"] = ss(sealed.ct);
    body["nonce"] = ss(sealed.nonce);
    body["key_version"] = v.keyVersion;
    co_await _action(m, QStringLiteral("vote"), std::move(body));
}

void ChatRoom::typing(const QString &state)
{
    const ChatTime now = ChatTime::now();
    if (state == typingState_ && state != QLatin1String("stop") && typingSentAt_
        && now.us - typingSentAt_->us < kTypingThrottleUs)
        return;
    if (state == QLatin1String("stop") && typingState_ == QLatin1String("stop"))
        return;
    typingSentAt_ = now;
    typingState_ = state;
    const Json frame =
        key.isGroup() ? Json{{"type", "group_typing"}, {"group_id", key.id}, {"state", ss(state)}}
                      : Json{{"type", "typing"}, {"recipient_id", key.id}, {"state", ss(state)}};
    RealtimeHub::instance().trySend(frame);
}

QCoro::Task<std::optional<QString>> ChatRoom::schedule(QString payload, ChatTime at,
                                                       std::vector<Json> mentions,
                                                       std::optional<std::int64_t> replyTo)
{
    QPointer<ChatRoom> self(this);
    const auto k = co_await _cle();
    if (!self || !k)
        co_return chat_texts::kCleChiffrement;
    const SealedText sealed = ChatCrypto::seal(*k, payload);
    Json body = Json::object();
    body[key.isGroup() ? "group_id" : "recipient_id"] = key.id;
    body["encrypted_content"] = ss(sealed.ct);
    body["nonce"] = ss(sealed.nonce);
    body["key_version"] = _version();
    body["send_at"] = ss(at.iso());
    body["client_id"] = ss(newClientId());
    if (replyTo)
        body["reply_to_id"] = *replyTo;
    if (!mentions.empty())
        body["mentions"] = mentions;
    try {
        co_await chatPost(QStringLiteral("/chat/scheduled/"), std::move(body));
    } catch (...) {
        co_return ChatStore::_detail(std::current_exception()).value_or(chat_texts::kProgrammation);
    }
    co_return std::nullopt;
}

QCoro::Task<void> ChatRoom::cancelScheduled(std::int64_t id)
{
    try {
        co_await chatSend("DELETE", QStringLiteral("/chat/scheduled/%1/").arg(id), Json::object());
    } catch (...) {
    }
}

QCoro::Task<void> ChatRoom::sendScheduledNow(std::int64_t id)
{
    try {
        Json body = Json::object();
        body["now"] = true;
        co_await chatPost(QStringLiteral("/chat/scheduled/%1/").arg(id), std::move(body));
    } catch (...) {
    }
}

QCoro::Task<void> ChatRoom::retry(MsgPtr m)
{
    if (m->retryAction) {
        m->retryAction();
        co_return;
    }
    co_await store.resend(m);
}

QCoro::Task<std::optional<QString>> ChatRoom::deleteForMe(std::vector<MsgPtr> list)
{
    QPointer<ChatRoom> self(this);
    std::optional<QString> lastFailure;
    for (const MsgPtr &m : list) {
        if (m->id < 0 || m->local != LocalState::none) {
            co_await store.discardPending(m);
        } else {
            const auto failure = co_await _action(m, QStringLiteral("hide"));
            if (!self)
                co_return lastFailure;
            if (failure) {
                lastFailure = failure;
            } else {
                removeById(m->id);
                if (store.db)
                    quietly(&store, store.db->deleteMessages(key, {m->id}));
            }
        }
        if (!self)
            co_return lastFailure;
    }
    co_return lastFailure;
}

QCoro::Task<std::optional<QString>> ChatRoom::deleteForAll(MsgPtr m)
{
    if (m->id < 0 || m->local != LocalState::none) {
        co_await store.discardPending(m);
        co_return std::nullopt;
    }
    QPointer<ChatRoom> self(this);
    const auto failure = co_await _action(m, QStringLiteral("delete"));
    if (!self || failure)
        co_return failure;
    m->deletedAt = ChatTime::now();
    m->content = DeletedContent::constant();
    m->plaintext.reset();
    m->reactions.clear();
    m->pinned = false;
    m->notify();
    refreshPinned();
    if (store.db)
        quietly(&store, store.db->upsertMessages(key, {m->toServerJson()}));
    co_return std::nullopt;
}

void ChatRoom::removeLocal(const MsgPtr &m)
{
    const auto before = messages.size();
    std::erase(messages, m);
    if (messages.size() != before)
        bump();
}

QCoro::Task<void> ChatRoom::toggleStar(std::vector<MsgPtr> list, std::optional<bool> to)
{
    for (const MsgPtr &m : list) {
        if (m->id < 0 || m->local != LocalState::none)
            continue;
        m->starred = to.value_or(!m->starred);
        m->notify();
        quietly(this, [](ChatRoom *room, MsgPtr msg, QString action) -> QCoro::Task<void> {
            co_await room->_action(msg, action);
        }(this, m, m->starred ? QStringLiteral("star") : QStringLiteral("unstar")));
        if (store.db)
            quietly(&store, store.db->upsertMessages(key, {m->toServerJson()}));
    }
    co_return;
}

QCoro::Task<std::optional<QString>> ChatRoom::_action(MsgPtr m, QString action, Json body)
{
    const QString path =
        QStringLiteral("/chat/m/%1/%2/%3/").arg(key.genre()).arg(m->id).arg(action);
    try {
        co_await chatPost(path, std::move(body));
    } catch (...) {
        co_return ChatStore::_detail(std::current_exception())
            .value_or(chat_texts::kActionImpossible);
    }
    co_return std::nullopt;
}

}  // namespace brivo::chat
