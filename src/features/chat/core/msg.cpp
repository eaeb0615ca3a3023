#include "features/chat/core/msg.h"

#include <algorithm>

namespace brivo::chat {

namespace {

const Json *present(const Json &o, const char *key)
{
    const auto it = o.find(key);
    if (it == o.end() || it->is_null())
        return nullptr;
    return &*it;
}

std::optional<std::int64_t> num(const Json &o, const char *key)
{
    const Json *v = present(o, key);
    if (!v || !v->is_number())
        return std::nullopt;
    return v->is_number_integer() ? v->get<std::int64_t>() : std::int64_t(v->get<double>());
}

bool isTrue(const Json &o, const char *key)
{
    const auto it = o.find(key);
    return it != o.end() && it->is_boolean() && it->get<bool>();
}

QString textOr(const Json &o, const char *key, const QString &fallback = {})
{
    const Json *v = present(o, key);
    if (v && v->is_string())
        return qs(v->get<std::string>());
    return fallback;
}

std::optional<ChatTime> dateOf(const Json &o, const char *key)
{
    const Json *v = present(o, key);
    return v ? chatDate(*v) : std::nullopt;
}

Json timeJson(const std::optional<ChatTime> &t) { return t ? Json(ss(t->iso())) : Json(nullptr); }

}  // namespace

std::optional<ChatTime> chatDate(const Json &value)
{
    if (!value.is_string())
        return std::nullopt;
    return ChatTime::parse(qs(value.get<std::string>()));
}

std::optional<Reaction> Reaction::fromJson(const Json &object)
{
    if (!object.is_object())
        return std::nullopt;
    const Json *emoji = present(object, "emoji");
    if (!emoji || !emoji->is_string())
        return std::nullopt;
    Reaction r;
    r.emoji = qs(emoji->get<std::string>());
    if (const Json *ids = present(object, "user_ids"); ids && ids->is_array())
        for (const Json &e : *ids)
            if (e.is_number())
                r.add(e.is_number_integer() ? e.get<std::int64_t>()
                                            : std::int64_t(e.get<double>()));
    r.me = isTrue(object, "me");
    return r;
}

void Reaction::add(std::int64_t user)
{
    if (!has(user))
        userIds.push_back(user);
}

bool Reaction::remove(std::int64_t user)
{
    const auto it = std::find(userIds.begin(), userIds.end(), user);
    if (it == userIds.end())
        return false;
    userIds.erase(it);
    return true;
}

bool Reaction::has(std::int64_t user) const
{
    return std::find(userIds.begin(), userIds.end(), user) != userIds.end();
}

Msg::Msg(ConvKey conversation_, std::int64_t id_, std::int64_t senderId_, ChatTime timestamp_,
         std::optional<QString> clientId_, ContentPtr content_, QString encryptedContent_,
         std::int64_t keyVersion_, LocalState local_, QString nonce_)
    : conversation(conversation_),
      id(id_),
      clientId(std::move(clientId_)),
      senderId(senderId_),
      timestamp(timestamp_),
      encryptedContent(std::move(encryptedContent_)),
      nonce(std::move(nonce_)),
      keyVersion(keyVersion_),
      local(local_),
      content(content_ ? std::move(content_) : ErrorContent::constant())
{
}

std::shared_ptr<Msg> Msg::fromServer(ConvKey conversation, const Json &o)
{
    const std::int64_t id = num(o, "id").value_or(num(o, "message_id").value_or(0));
    const std::int64_t sender = num(o, "sender_id").value_or(0);
    const ChatTime ts = dateOf(o, "timestamp").value_or(ChatTime::now());
    auto m = std::make_shared<Msg>(conversation, id, sender, ts);
    m->applyServer(o);
    return m;
}

bool Msg::applyServer(const Json &o)
{
    const QString ct = textOr(o, "encrypted_content");
    const QString nn = textOr(o, "nonce");
    const std::int64_t kv = num(o, "key_version").value_or(1);
    const bool same = ct == encryptedContent && nn == nonce && kv == keyVersion;

    if (const auto v = num(o, "id"))
        id = *v;
    else if (const auto w = num(o, "message_id"))
        id = *w;
    if (const Json *c = present(o, "client_id"); c && c->is_string())
        clientId = qs(c->get<std::string>());
    if (const auto r = num(o, "recipient_id"))
        recipientId = *r;
    kind = textOr(o, "kind", QStringLiteral("user"));
    encryptedContent = ct;
    nonce = nn;
    keyVersion = kv;

    if (const auto t = dateOf(o, "timestamp"))
        timestamp = *t;
    if (const auto t = dateOf(o, "updated_at"))
        updatedAt = *t;

    const Json *quote = present(o, "reply_to");
    if (const auto r = num(o, "reply_to_id"))
        replyToId = *r;
    else if (quote && quote->is_object() && num(*quote, "id"))
        replyToId = num(*quote, "id");
    else
        replyToId.reset();

    if (quote && quote->is_object()) {
        const bool changedQuote =
            !replyTo || textOr(*replyTo, "encrypted_content") != textOr(*quote, "encrypted_content")
            || isTrue(*replyTo, "deleted") != isTrue(*quote, "deleted");
        replyTo = *quote;
        if (changedQuote)
            quotedContent.reset();
    } else {
        replyTo.reset();
        quotedContent.reset();
    }

    reactions.clear();
    if (const Json *list = present(o, "reactions"); list && list->is_array())
        for (const Json &e : *list)
            if (auto r = Reaction::fromJson(e))
                reactions.push_back(std::move(*r));

    editedAt = dateOf(o, "edited_at");
    pinned = isTrue(o, "is_pinned");
    pinnedAt = pinned ? dateOf(o, "pinned_at") : std::nullopt;
    attachments.clear();
    if (const Json *list = present(o, "attachments"); list && list->is_array())
        for (const Json &e : *list)
            attachments << (e.is_string() ? qs(e.get<std::string>()) : asText(e));
    silent = isTrue(o, "silent");
    viewOnce = isTrue(o, "view_once");
    viewedAt = dateOf(o, "viewed_at");
    viewReplay = isTrue(o, "view_replay");
    firstViewedAt = dateOf(o, "first_viewed_at");
    deletedAt = dateOf(o, "deleted_at");
    expiresAt = dateOf(o, "expires_at");
    const Json *m = present(o, "meta");
    meta = m && m->is_object() ? *m : Json::object();
    starred = isTrue(o, "starred");

    std::vector<PollVote> votes;
    if (const Json *list = present(o, "poll_votes"); list && list->is_array()) {
        for (const Json &e : *list) {
            if (!e.is_object())
                continue;
            PollVote v;
            v.userId = num(e, "user_id").value_or(0);
            v.encryptedChoice = textOr(e, "encrypted_choice");
            v.nonce = textOr(e, "nonce");
            v.keyVersion = num(e, "key_version").value_or(1);
            for (const PollVote &old : pollVotes)
                if (old.userId == v.userId && old.encryptedChoice == v.encryptedChoice)
                    v.choices = old.choices;
            votes.push_back(std::move(v));
        }
    }
    pollVotes = std::move(votes);

    if (const Json *s = present(o, "status"); s && s->is_string())
        status = qs(s->get<std::string>());
    if (const auto t = dateOf(o, "delivered_at"))
        deliveredAt = *t;
    readAt = dateOf(o, "read_at");
    playedAt = dateOf(o, "played_at");
    if (const auto v = num(o, "read_count"))
        readCount = *v;
    if (const auto v = num(o, "delivered_count"))
        deliveredCount = *v;
    if (const auto v = num(o, "member_count"))
        memberCount = *v;

    local = LocalState::none;
    localError.reset();
    return !same;
}

Json Msg::toServerJson() const
{
    Json o = Json::object();
    o["id"] = id;
    o["client_id"] = clientId ? Json(ss(*clientId)) : Json(nullptr);
    o["kind"] = ss(kind);
    o["sender_id"] = senderId;
    if (conversation.isGroup())
        o["group_id"] = conversation.id;
    else
        o["recipient_id"] = recipientId ? Json(*recipientId) : Json(nullptr);
    o["encrypted_content"] = ss(encryptedContent);
    o["nonce"] = ss(nonce);
    o["key_version"] = keyVersion;
    o["timestamp"] = ss(timestamp.iso());
    o["updated_at"] = timeJson(updatedAt);
    o["reply_to_id"] = replyToId ? Json(*replyToId) : Json(nullptr);
    o["reply_to"] = replyTo ? *replyTo : Json(nullptr);
    Json rs = Json::array();
    for (const Reaction &r : reactions)
        rs.push_back({{"emoji", ss(r.emoji)},
                      {"count", std::int64_t(r.userIds.size())},
                      {"user_ids", r.userIds},
                      {"me", r.me}});
    o["reactions"] = std::move(rs);
    o["edited_at"] = timeJson(editedAt);
    o["is_pinned"] = pinned;
    o["pinned_at"] = timeJson(pinnedAt);
    Json att = Json::array();
    for (const QString &a : attachments)
        att.push_back(ss(a));
    o["attachments"] = std::move(att);
    o["silent"] = silent;
    o["view_once"] = viewOnce;
    o["viewed_at"] = timeJson(viewedAt);
    o["view_replay"] = viewReplay;
    o["first_viewed_at"] = timeJson(firstViewedAt);
    o["deleted_at"] = timeJson(deletedAt);
    o["expires_at"] = timeJson(expiresAt);
    o["meta"] = meta;
    o["starred"] = starred;
    Json votes = Json::array();
    for (const PollVote &v : pollVotes)
        votes.push_back({{"user_id", v.userId},
                         {"encrypted_choice", ss(v.encryptedChoice)},
                         {"nonce", ss(v.nonce)},
                         {"key_version", v.keyVersion}});
    o["poll_votes"] = std::move(votes);
    o["status"] = ss(status);
    o["delivered_at"] = timeJson(deliveredAt);
    o["read_at"] = timeJson(readAt);
    o["played_at"] = timeJson(playedAt);
    o["read_count"] = readCount;
    o["delivered_count"] = deliveredCount;
    o["member_count"] = memberCount;
    return o;
}

int Msg::statusRank(const QString &s)
{
    if (s == QLatin1String("played"))
        return 4;
    if (s == QLatin1String("read"))
        return 3;
    if (s == QLatin1String("delivered"))
        return 2;
    if (s == QLatin1String("sent"))
        return 1;
    return 0;
}

void Msg::accuser(const QString &newStatus, ChatTime at)
{
    if (statusRank(newStatus) <= statusRank(status))
        return;
    status = newStatus;
    if (newStatus == QLatin1String("delivered")) {
        if (!deliveredAt)
            deliveredAt = at;
    } else if (newStatus == QLatin1String("read")) {
        if (!readAt)
            readAt = at;
        if (!deliveredAt)
            deliveredAt = at;
    } else if (newStatus == QLatin1String("played")) {
        if (!playedAt)
            playedAt = at;
        if (!readAt)
            readAt = at;
    }
    notify();
}

void Msg::setProgress(double value)
{
    progress = value;
    emit progressChanged(value);
}

}  // namespace brivo::chat
