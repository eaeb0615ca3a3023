#include "features/chat/core/chat_store.h"

#include "core/storage/active_server_state.h"

#include "core/api/api_client.h"
#include "core/api/api_endpoints.h"
#include "core/api/shared_pending.h"
#include "core/crypto/e2ee_helper.h"
#include "core/crypto/e2ee_key_service.h"
#include "core/erreurs/launch.h"
#include "core/realtime/realtime_hub.h"
#include "core/session/app_session.h"
#include "core/storage/secure_storage.h"
#include "features/chat/core/blob_store.h"
#include "features/chat/core/chat_http.h"
#include "features/chat/core/chat_native.h"
#include "features/chat/core/chat_room.h"
#include "features/chat/core/chat_store_json.h"
#include "features/chat/core/system_text.h"
#include "features/chat/core/wallpaper_service.h"

#include <QLoggingCategory>

#include <algorithm>

Q_LOGGING_CATEGORY(lcChatStore, "brivo.chat.store")

namespace brivo::chat {

using lecture::dateIn;
using lecture::exactlyTrue;
using lecture::numberOf;
using lecture::present;
using lecture::textIn;

ChatStore &ChatStore::instance()
{
    static ChatStore *store = new ChatStore();
    return *store;
}

ChatStore::ChatStore() : crypto(ChatCrypto::instance())
{
    // Group data keys go to the native host as they are learned.
    crypto.setNativeHandoff(
        [this](const QString &name, const QString &value, const std::optional<QString> &host) {
            startQuietly(ChatNative::partager(name, value, host));
        });
}

ChatStore::~ChatStore() = default;

void ChatStore::startQuietly(QCoro::Task<void> task)
{
    launch(this, std::move(task), [](const BrivoApiError &e) {
        qCDebug(lcChatStore) << "background chat work ended:" << e.display();
    });
}

std::int64_t ChatStore::myId() const
{
    if (myId_)
        return *myId_;
    const auto &user = AppSession::instance().user();
    return user ? user->id : 0;
}

std::optional<QString> ChatStore::_detail(std::exception_ptr failure)
{
    return chatDetail(failure);
}

void ChatStore::bumpList()
{
    ++listVersion_;
    emit listVersionChanged(listVersion_);
}

// --- lifecycle ---

QCoro::Task<void> ChatStore::start()
{
    const auto &user = AppSession::instance().user();
    if (!user)
        co_return;
    const std::int64_t uid = user->id;
    const auto &server = ApiClient::instance().activeServer();
    const std::optional<QString> sid = server ? std::optional<QString>(server->id) : std::nullopt;
    if (started_ && myId_ == uid && serverId_ == sid)
        co_return;
    if (started_)
        co_await stop();
    started_ = true;
    myId_ = uid;
    serverId_ = sid;
    if (!wipeHooked_) {
        wipeHooked_ = true;
        SecureStorage::addClearTokensCallback([]() { return ChatStore::instance().wipe(); });
    }
    _partagerCle();
    QPointer<ChatStore> self(this);
    db = co_await ChatDb::instance();
    if (!self)
        co_return;
    crypto.setHooks(
        [self](QString k, std::optional<QString> v) -> QCoro::Task<void> {
            if (self && self->db)
                co_await self->db->set(k, v);
        },
        [self](QString k) -> QCoro::Task<std::optional<QString>> {
            std::optional<QString> value;
            if (self && self->db)
                value = co_await self->db->get(k);
            co_return value;
        });
    co_await _chargerListeLocale();
    eventsSub_ = connect(&RealtimeHub::instance(), &RealtimeHub::evenement, this,
                         [this](const Json &frame) { startQuietly(_onEvent(frame)); });
    unlockListener_.emplace(E2eeKeyService::unlockedNotifier().addNotifier([this]() {
        if (E2eeKeyService::unlockedNotifier().value())
            startQuietly(_auDeverrouillage());
    }));
    connectedHook_ = RealtimeHub::instance().onConnected([this]() { _onConnected(); });
    workspaceSub_ = connect(&ActiveServerState::instance(), &ActiveServerState::workspaceChanged,
                            this, [this]() { startQuietly(_auChangementDeProjet()); });
    startQuietly(RealtimeHub::instance().start());
    startQuietly(refreshList());
    startQuietly(_chargerConfidentialite());
}

QCoro::Task<void> ChatStore::_auChangementDeProjet()
{
    if (!started_)
        co_return;
    // After the reload in flight, so that the list always follows the new workspace.
    if (auto pending = refreshing_)
        co_await pending->wait();
    if (started_)
        co_await refreshList();
}

QCoro::Task<void> ChatStore::stop()
{
    unlockListener_.reset();
    ++syncGeneration_;  // a synchronisation in flight stops at its next step
    disconnect(workspaceSub_);
    disconnect(eventsSub_);
    if (connectedHook_) {
        auto hook = std::move(connectedHook_);
        connectedHook_ = nullptr;
        hook();
    }
    for (auto &entry : rooms_)
        entry.second->dispose();
    rooms_.clear();
    conversations_.clear();
    order_.clear();
    draftsLoaded_.clear();
    outbox_.clear();
    crypto.reset();
    db.reset();
    started_ = false;
    myId_.reset();
    serverId_.reset();
    bumpList();
    unreadTotal_ = 0;
    emit unreadTotalChanged(0);
    co_return;
}

QCoro::Task<void> ChatStore::wipe()
{
    startQuietly(ChatNative::effacerPartage());
    co_await stop();
    co_await ChatDb::wipeAll();
    co_await BlobStore::instance().wipeAll();
    WallpaperService::instance().wipe();
}

void ChatStore::_partagerCle()
{
    // Handed to the native host in memory (a host without the channel drops it); never logged.
    const auto priv = E2eeKeyService::privateKey();
    if (!priv)
        return;
    startQuietly(ChatNative::partager(
        QStringLiteral("priv"),
        QString::fromLatin1(QByteArray(priv->view().data(), priv->view().size()).toBase64())));
}

QCoro::Task<void> ChatStore::_auDeverrouillage()
{
    _partagerCle();
    _entretenirGenerauxEnAttente();
    std::vector<MsgPtr> failed;
    for (const SummaryPtr &s : order_)
        if (s->lastMessage && s->lastMessage->content->type() == ContentType::error)
            failed.push_back(s->lastMessage);
    for (auto &entry : rooms_)
        for (const MsgPtr &m : entry.second->messages)
            if (m->content->type() == ContentType::error)
                failed.push_back(m);
    co_await decryptAll(failed);
    for (const MsgPtr &m : failed)
        m->notify();
    for (const SummaryPtr &s : order_)
        s->notify();
}

// --- list ---

SummaryPtr ChatStore::summary(ConvKey key, QString title)
{
    if (SummaryPtr s = conversations_.value(key))
        return s;
    auto s = std::make_shared<ConvSummary>(key, std::move(title));
    conversations_.insert(key, s);
    order_.push_back(s);
    return s;
}

QCoro::Task<void> ChatStore::refreshList()
{
    if (refreshing_) {
        auto pending = refreshing_;
        co_await pending->wait();
        co_return;
    }
    auto pending = SharedPending<bool>::create();
    refreshing_ = pending;
    try {
        co_await _refreshList();
    } catch (...) {
        qCDebug(lcChatStore) << "list reload failed";
    }
    if (refreshing_ == pending)
        refreshing_.reset();
    pending->complete(true);
}

QCoro::Task<void> ChatStore::_refreshList()
{
    auto users = chatGet(QStringLiteral("/chat/users/"));
    auto groups = chatGet(QStringLiteral("/chat/groups/"));
    Json u = co_await std::move(users);
    Json g = co_await std::move(groups);
    if (!started_ || !u.is_array() || !g.is_array())
        co_return;  // stopped meanwhile: the list of a signed-out user is not brought back
    Json list = Json::object();
    list["users"] = std::move(u);
    list["groups"] = std::move(g);
    co_await _appliquerListe(list, false);
    if (db)
        co_await db->set(QStringLiteral("liste"), qs(list.dump()));
    _partagerNoms();
}

MsgPtr ChatStore::_msgListe(ConvKey key, const Json &object, ConvSummary &summary)
{
    const auto id =
        numberOf(object, "id") ? numberOf(object, "id") : numberOf(object, "message_id");
    MsgPtr m;
    if (id)
        if (auto r = roomIfOpen(key))
            m = r->byId(*id);
    if (!m)
        m = Msg::fromServer(key, object);
    summary.lastMessage = m;
    return m;
}

void ChatStore::_appliquerGroupe(ConvSummary &s, const Json &g)
{
    if (const auto name = textIn(g, "name"))
        s.title = *name;
    s.description = textIn(g, "description").value_or(QString());
    s.photo = textIn(g, "avatar_url");
    if (const auto n = numberOf(g, "member_count"))
        s.memberCount = *n;
    s.onlyAdminsSend = exactlyTrue(g, "only_admins_send");
    s.onlyAdminsEdit = exactlyTrue(g, "only_admins_edit");
    s.ephemeralSeconds = numberOf(g, "ephemeral_seconds").value_or(0);
    if (g.contains("kind"))
        s.kind = textIn(g, "kind").value_or(QString());
    if (g.contains("general"))
        s.general = GeneralInfo::fromJson(g["general"]);
    if (const Json *members = present(g, "members"); members && members->is_array()) {
        std::vector<Member> list;
        for (const Json &m : *members)
            list.push_back(Member::fromJson(m));
        s.members = std::move(list);
        s.memberCount = std::int64_t(s.members.size());
    }
}

QCoro::Task<void> ChatStore::_appliquerListe(Json list, bool local)
{
    std::vector<MsgPtr> toDecrypt;
    QSet<ConvKey> seen;
    const std::int64_t me = myId();
    if (const Json *users = present(list, "users"); users && users->is_array()) {
        for (const Json &u : *users) {
            const auto id = numberOf(u, "id");
            if (!id || *id == me)
                continue;
            const ConvKey key = ConvKey::dm(*id);
            seen.insert(key);
            SummaryPtr s = summary(key);
            s->title = textIn(u, "display_name").value_or(textIn(u, "email").value_or(QString()));
            s->email = textIn(u, "email").value_or(QString());
            s->photo = textIn(u, "profile_photo");
            const Json *hc = present(u, "has_crypto");
            s->hasCrypto = !(hc && hc->is_boolean() && !hc->get<bool>());
            s->lastMessageTime = dateIn(u, "last_message_time");
            s->unreadCount = numberOf(u, "unread_count").value_or(0);
            s->ephemeralSeconds = numberOf(u, "ephemeral_seconds").value_or(0);
            s->lastSeenAt = dateIn(u, "last_seen_at");
            s->applyState(present(u, "state"));
            if (const Json *last = present(u, "last_message"); last && last->is_object())
                toDecrypt.push_back(_msgListe(key, *last, *s));
        }
    }
    if (const Json *groups = present(list, "groups"); groups && groups->is_array()) {
        for (const Json &g : *groups) {
            const auto id = numberOf(g, "id");
            if (!id)
                continue;
            const ConvKey key = ConvKey::group(*id);
            seen.insert(key);
            SummaryPtr s = summary(key);
            try {
                _appliquerGroupe(*s, g);
            } catch (const std::exception &) {
                continue;  // a malformed group keeps its previous summary
            }
            s->lastMessageTime = dateIn(g, "last_message_time");
            s->unreadCount = numberOf(g, "unread_count").value_or(0);
            s->applyState(present(g, "state"));
            if (const Json *last = present(g, "last_message"); last && last->is_object())
                toDecrypt.push_back(_msgListe(key, *last, *s));
        }
    }
    if (!local) {
        std::vector<SummaryPtr> kept;
        for (const SummaryPtr &s : order_) {
            if (seen.contains(s->key))
                kept.push_back(s);
            else
                conversations_.remove(s->key);
        }
        order_ = std::move(kept);
    }
    QPointer<ChatStore> self(this);
    co_await decryptAll(toDecrypt);
    if (!self)
        co_return;
    for (const MsgPtr &m : toDecrypt)
        if (SummaryPtr s = conversations_.value(m->conversation))
            s->notify();
    _recompter();
    bumpList();
    if (!local)
        _entretenirGenerauxEnAttente();
}

QCoro::Task<void> ChatStore::_chargerListeLocale()
{
    if (!db)
        co_return;
    const auto text = co_await db->get(QStringLiteral("liste"));
    if (!text)
        co_return;
    const auto list = parseJson(text->toUtf8());
    if (!list || !list->is_object())
        co_return;
    co_await _appliquerListe(*list, true);
}

QCoro::Task<void> ChatStore::refreshGroup(std::int64_t groupId)
{
    try {
        const Json g = co_await chatGet(ApiEndpoints::chatGroupDetail(groupId));
        if (!g.is_object())
            co_return;
        SummaryPtr s = summary(ConvKey::group(groupId));
        _appliquerGroupe(*s, g);
        s->notify();
    } catch (...) {
    }
}

void ChatStore::_partagerNoms()
{
    // The names go to the native notification extension, after 2 s of quiet.
    if (namesTimer_)
        Clock::instance().cancel(namesTimer_);
    namesTimer_ = Clock::instance().schedule(kNamesDelayMs, [this]() {
        namesTimer_ = 0;
        QMap<QString, QString> names;
        if (const auto user = AppSession::instance().user()) {
            QString name =
                (user->firstName.value_or(QString()) + u' ' + user->lastName.value_or(QString()))
                    .trimmed();
            names.insert(QString::number(user->id), name.isEmpty() ? user->email : name);
        }
        for (const SummaryPtr &s : order_) {
            if (!s->key.isGroup()) {
                names.insert(QString::number(s->key.id), s->title);
                continue;
            }
            for (const Member &m : s->members)
                if (!names.contains(QString::number(m.userId)))
                    names.insert(QString::number(m.userId), m.name);
        }
        startQuietly(ChatNative::partagerNoms(std::move(names)));
    });
}

void ChatStore::_recompter()
{
    int total = 0;
    for (const SummaryPtr &s : order_) {
        if (s->muted() || s->archived)
            continue;
        if (s->unreadCount > 0)
            total += int(s->unreadCount);
        else if (s->markedUnread)
            total += 1;
    }
    if (total != unreadTotal_) {
        unreadTotal_ = total;
        emit unreadTotalChanged(total);
    }
}

std::vector<SummaryPtr> ChatStore::ordered(bool archived) const
{
    std::vector<SummaryPtr> out;
    for (const SummaryPtr &s : order_)
        if (s->archived == archived)
            out.push_back(s);
    const ChatTime floor =
        ChatTime::fromDateTime(QDateTime(QDate(2000, 1, 1), QTime(0, 0), Qt::LocalTime));
    std::stable_sort(out.begin(), out.end(), [&floor](const SummaryPtr &a, const SummaryPtr &b) {
        if (a->pinnedAt.has_value() != b->pinnedAt.has_value())
            return a->pinnedAt.has_value();
        if (a->pinnedAt && b->pinnedAt)
            return *a->pinnedAt > *b->pinnedAt;
        return a->lastMessageTime.value_or(floor) > b->lastMessageTime.value_or(floor);
    });
    return out;
}

QString ChatStore::displayName(std::int64_t userId, const ConvSummary *s) const
{
    if (userId == myId())
        return chat_texts::kToi;
    if (s)
        if (const Member *m = s->member(userId))
            return m->name;
    if (const SummaryPtr dm = conversations_.value(ConvKey::dm(userId)); dm && !dm->title.isEmpty())
        return dm->title;
    if (!s || s->key.isGroup())
        return chat_texts::kAncienMembre;
    return s->title;
}

QCoro::Task<std::optional<QString>> ChatStore::setState(ConvKey key, Json state)
{
    SummaryPtr s = summary(key);
    Json answer;
    try {
        answer = co_await chatSend(
            "PUT", QStringLiteral("/chat/conversations/%1/%2/state/").arg(key.genre()).arg(key.id),
            std::move(state));
    } catch (...) {
        co_return _detail(std::current_exception()).value_or(chat_texts::kActionImpossible);
    }
    s->applyState(&answer);
    s->notify();
    _recompter();
    bumpList();
    co_return std::nullopt;
}

QCoro::Task<void> ChatStore::setPrivacy(QString flag, bool value)
{
    privacy_[flag] = value;
    emit privacyChanged();
    try {
        Json body = Json::object();
        body[ss(flag)] = value;
        co_await chatSend("PUT", QStringLiteral("/chat/settings/"), std::move(body));
    } catch (...) {
    }
}

QCoro::Task<std::optional<QString>> ChatStore::changerConfidentialite(QString flag, bool value)
{
    const std::optional<bool> avant =
        privacy_.contains(flag) ? std::optional(privacy_.value(flag)) : std::nullopt;
    privacy_[flag] = value;
    emit privacyChanged();
    QPointer<ChatStore> self(this);
    std::exception_ptr echec;
    try {
        Json body = Json::object();
        body[ss(flag)] = value;
        co_await chatSend("PUT", QStringLiteral("/chat/settings/"), std::move(body));
    } catch (...) {
        echec = std::current_exception();
    }
    if (!echec || !self)
        co_return std::nullopt;
    if (avant)
        privacy_[flag] = *avant;
    else
        privacy_.remove(flag);
    emit privacyChanged();
    co_return _detail(echec).value_or(chat_texts::kActionImpossible);
}

QCoro::Task<void> ChatStore::_chargerConfidentialite()
{
    try {
        const Json answer = co_await chatGet(QStringLiteral("/chat/settings/"));
        if (!answer.is_object())
            co_return;
        QMap<QString, bool> flags;
        for (auto it = answer.begin(); it != answer.end(); ++it)
            flags[qs(it.key())] = it->is_boolean() && it->get<bool>();
        privacy_ = flags;
        emit privacyChanged();
    } catch (...) {
    }
}

// --- drafts ---

QCoro::Task<void> ChatStore::saveDraft(ConvKey key, QString text)
{
    SummaryPtr s = summary(key);
    const std::optional<QString> draft =
        text.trimmed().isEmpty() ? std::nullopt : std::optional<QString>(text);
    const bool differed = draft != s->draft;
    draftsLoaded_.insert(key);
    s->draft = draft;
    if (differed)
        s->notify();
    const QString name = QStringLiteral("draft:") + key.tag();
    if (!draft) {
        if (db)
            co_await db->set(name, std::nullopt);
        co_return;
    }
    const auto dmk = E2eeKeyService::dmk();
    if (!differed || !dmk || !db)
        co_return;
    const SealedText sealed = ChatCrypto::seal(dmk->view(), *draft);
    const Json record{{"ct", ss(sealed.ct)}, {"nonce", ss(sealed.nonce)}};
    co_await db->set(name, qs(record.dump()));
}

QCoro::Task<std::optional<QString>> ChatStore::loadDraft(ConvKey key)
{
    SummaryPtr s = summary(key);
    // co_return moves from what it names: hand back copies of the summary's draft.
    if (draftsLoaded_.contains(key) || !E2eeKeyService::dmk() || !db) {
        std::optional<QString> draft = s->draft;
        co_return draft;
    }
    const auto stored = co_await db->get(QStringLiteral("draft:") + key.tag());
    if (draftsLoaded_.contains(key)) {
        std::optional<QString> draft = s->draft;
        co_return draft;
    }
    draftsLoaded_.insert(key);
    s->draft.reset();
    if (stored) {
        const auto record = parseJson(stored->toUtf8());
        const auto dmk = E2eeKeyService::dmk();
        if (record && record->is_object() && dmk)
            s->draft = ChatCrypto::open(dmk->view(), textIn(*record, "ct").value_or(QString()),
                                        textIn(*record, "nonce").value_or(QString()));
    }
    std::optional<QString> draft = s->draft;
    co_return draft;
}

QCoro::Task<void> ChatStore::loadAllDrafts()
{
    const std::vector<SummaryPtr> all = order_;
    for (const SummaryPtr &s : all) {
        const auto before = s->draft;
        co_await loadDraft(s->key);
        if (before != s->draft)
            s->notify();
    }
}

QCoro::Task<void> ChatStore::markConversationRead(ConvKey key)
{
    SummaryPtr s = conversations_.value(key);
    if (!s)
        co_return;
    if (s->lastMessage && s->lastMessage->id > 0) {
        const std::int64_t last = s->lastMessage->id;
        const Json frame =
            key.isGroup() ? Json{{"type", "group_read"}, {"group_id", key.id}, {"up_to_id", last}}
                          : Json{{"type", "read"}, {"peer_id", key.id}, {"up_to_id", last}};
        if (!RealtimeHub::instance().trySend(frame)) {
            Json read = key.isGroup() ? Json{{"group_id", key.id}, {"up_to_id", last}}
                                      : Json{{"peer_id", key.id}, {"up_to_id", last}};
            try {
                Json body = Json::object();
                body["read"] = read;
                co_await chatPost(QStringLiteral("/chat/receipts/"), std::move(body));
            } catch (...) {
            }
        }
    }
    if (s->markedUnread) {
        Json state = Json::object();
        state["marked_unread"] = false;
        co_await setState(key, std::move(state));
    }
    s->unreadCount = 0;
    s->markedUnread = false;
    s->notify();
    _recompter();
    bumpList();
}

// --- rooms ---

std::shared_ptr<ChatRoom> ChatStore::room(ConvKey key)
{
    if (auto r = roomIfOpen(key))
        return r;
    auto r = std::make_shared<ChatRoom>(*this, key);
    rooms_.emplace_back(key, r);
    return r;
}

std::shared_ptr<ChatRoom> ChatStore::roomIfOpen(ConvKey key) const
{
    for (const auto &entry : rooms_)
        if (entry.first == key)
            return entry.second;
    return nullptr;
}

void ChatStore::releaseRoom()
{
    if (int(rooms_.size()) <= kMaxRooms)
        return;
    int toRelease = int(rooms_.size()) - kMaxRooms;
    for (auto it = rooms_.begin(); it != rooms_.end() && toRelease > 0;) {
        if (it->second->visible) {
            ++it;
            continue;
        }
        it->second->dispose();
        it = rooms_.erase(it);
        --toRelease;
    }
}

// --- outbox ---

QCoro::Task<void> ChatStore::enqueue(MsgPtr message, Json frame)
{
    const QString clientId = textIn(frame, "client_id").value_or(QString());
    message->clientId = clientId;
    message->outboxFrame = frame;
    message->local = LocalState::queued;
    outbox_[clientId] = message;
    if (db)
        co_await db->outboxPut(clientId, message->conversation, frame);
    RealtimeHub::instance().trySend(frame);
    message->notify();
}

QCoro::Task<std::vector<MsgPtr>> ChatStore::pendingFor(ConvKey key)
{
    std::vector<MsgPtr> out;
    if (!db)
        co_return out;
    const auto rows = co_await db->outboxAll();
    for (const OutboxRow &row : rows) {
        if (row.conv != key)
            continue;
        MsgPtr m;
        if (const auto it = outbox_.find(row.clientId); it != outbox_.end())
            m = it->second;
        if (!m) {
            m = std::make_shared<Msg>(
                key, -row.created.ms(), myId(), row.created, row.clientId, nullptr,
                textIn(row.frame, "encrypted_content").value_or(QString()),
                numberOf(row.frame, "key_version").value_or(1), LocalState::queued,
                textIn(row.frame, "nonce").value_or(QString()));
            m->outboxFrame = row.frame;
            if (!key.isGroup())
                m->recipientId = key.id;
            outbox_[row.clientId] = m;
        }
        out.push_back(m);
    }
    co_await decryptAll(out);
    co_return out;
}

QCoro::Task<void> ChatStore::resend(MsgPtr message)
{
    if (!message->outboxFrame || !message->clientId)
        co_return;
    message->local = LocalState::queued;
    message->localError.reset();
    message->notify();
    outbox_[*message->clientId] = message;
    if (db)
        co_await db->outboxPut(*message->clientId, message->conversation, *message->outboxFrame);
    RealtimeHub::instance().trySend(*message->outboxFrame);
}

QCoro::Task<void> ChatStore::discardPending(MsgPtr message)
{
    if (message->clientId) {
        outbox_.erase(*message->clientId);
        if (db)
            co_await db->outboxRemove(*message->clientId);
    }
    if (auto r = roomIfOpen(message->conversation))
        r->removeLocal(message);
}

// --- "Général" channels ---

void ChatStore::_entretenirGenerauxEnAttente()
{
    if (!E2eeKeyService::isUnlocked())
        return;
    for (const SummaryPtr &s : order_)
        if (s->key.isGroup() && s->isGeneral() && s->general && s->general->clesEnAttente)
            startQuietly(entretenirGeneral(s->key.id));
}

QCoro::Task<void> ChatStore::entretenirGeneral(std::int64_t groupId)
{
    const std::int64_t previous = crypto.currentVersion(groupId);
    co_await crypto.distribuerGeneral(groupId, myId());
    co_await _apresClesGeneral(groupId, previous);
}

QCoro::Task<void> ChatStore::_apresClesGeneral(std::int64_t groupId, std::int64_t previous,
                                               bool toujours)
{
    const ConvKey key = ConvKey::group(groupId);
    const std::int64_t current = crypto.currentVersion(groupId);
    SummaryPtr s = conversations_.value(key);
    if (s && s->isGeneral()) {
        const bool waiting = current == 0;
        if (waiting != s->waitingForKey) {
            s->waitingForKey = waiting;
            s->notify();
        }
    }
    if (current == 0 || (!toujours && current == previous))
        co_return;
    std::vector<MsgPtr> failed;
    if (s && s->lastMessage && s->lastMessage->content->type() == ContentType::error)
        failed.push_back(s->lastMessage);
    if (auto r = roomIfOpen(key))
        for (const MsgPtr &m : r->messages)
            if (m->content->type() == ContentType::error)
                failed.push_back(m);
    if (failed.empty())
        co_return;
    co_await decryptAll(failed, false);
    for (const MsgPtr &m : failed)
        m->notify();
    if (s)
        s->notify();
}

// --- decryption ---

ContentPtr ChatStore::_contenuSansChiffre(const Msg &m) const
{
    if (m.deletedAt)
        return DeletedContent::constant();
    if (m.kind == QLatin1String("system"))
        return std::make_shared<SystemContent>(systemText(m.meta, myId()));
    if (m.kind == QLatin1String("call")) {
        auto c = std::make_shared<CallContent>();
        c->video = exactlyTrue(m.meta, "video");
        c->status = textIn(m.meta, "status").value_or(QStringLiteral("ended"));
        c->duration = numberOf(m.meta, "duration").value_or(0);
        c->groupCall = exactlyTrue(m.meta, "group_call");
        c->callId = textIn(m.meta, "call_id");
        c->participants = numberOf(m.meta, "participants").value_or(0);
        return c;
    }
    if (m.viewOnce && m.viewedAt)
        return ViewedOnceContent::constant();
    return nullptr;
}

QCoro::Task<void> ChatStore::decryptAll(std::vector<MsgPtr> messages, bool retry)
{
    if (messages.empty())
        co_return;
    QPointer<ChatStore> self(this);
    // Direct keys first, once per peer: the rest of the pass needs no wait.
    std::map<std::int64_t, std::optional<QByteArray>> direct;
    for (const MsgPtr &m : messages)
        if (!m->conversation.isGroup() && !direct.count(m->conversation.id))
            direct[m->conversation.id] = std::nullopt;
    for (auto &entry : direct) {
        const std::int64_t peer = entry.first;
        std::optional<QByteArray> key = co_await crypto.sharedKey(peer);
        if (!self)
            co_return;
        direct[peer] = key;
    }
    struct Job {
        MsgPtr message;
        bool quote;
        std::int64_t version;
    };
    std::vector<Job> jobs;
    std::vector<OpenJob> open;
    std::set<std::int64_t> missing;
    auto keyFor = [this, &missing, &direct](const ConvKey &k, std::int64_t version) {
        if (!k.isGroup())
            return direct[k.id];
        auto key = crypto.gdk(k.id, version);
        if (!key)
            missing.insert(k.id);
        return key;
    };
    for (const MsgPtr &m : messages) {
        if (ContentPtr clear = _contenuSansChiffre(*m)) {
            m->content = clear;
            m->plaintext.reset();
        } else {
            jobs.push_back({m, false, m->keyVersion});
            open.push_back({keyFor(m->conversation, m->keyVersion), m->encryptedContent, m->nonce});
        }
        if (m->replyTo && !m->quotedContent) {
            const Json &q = *m->replyTo;
            if (exactlyTrue(q, "deleted")) {
                m->quotedContent = DeletedContent::constant();
            } else if (const auto kind = textIn(q, "kind");
                       kind && *kind != QLatin1String("user")) {
                m->quotedContent = std::make_shared<SystemContent>(chat_texts::kEvenement);
            } else {
                const std::int64_t v = numberOf(q, "key_version").value_or(1);
                jobs.push_back({m, true, v});
                open.push_back({keyFor(m->conversation, v),
                                textIn(q, "encrypted_content").value_or(QString()),
                                textIn(q, "nonce").value_or(QString())});
            }
        }
    }
    if (!missing.empty() && retry) {
        for (std::int64_t g : missing) {
            co_await crypto.loadGroupKeys(g, true);
            if (!self)
                co_return;
        }
        for (std::size_t i = 0; i < jobs.size(); ++i)
            if (!open[i].key && jobs[i].message->conversation.isGroup())
                open[i].key = crypto.gdk(jobs[i].message->conversation.id, jobs[i].version);
    }
    std::vector<std::optional<QString>> texts = co_await ChatCrypto::openBatch(std::move(open));
    for (std::size_t i = 0; i < jobs.size() && i < texts.size(); ++i) {
        const Job &j = jobs[i];
        if (j.quote) {
            j.message->quotedContent = parseChatContent(texts[i]);
        } else {
            j.message->plaintext = texts[i];
            j.message->content = parseChatContent(texts[i]);
        }
    }
    co_await _dechiffrerVotes(std::move(messages));
}

QCoro::Task<void> ChatStore::_dechiffrerVotes(std::vector<MsgPtr> messages)
{
    for (const MsgPtr &m : messages) {
        if (m->content->type() != ContentType::poll)
            continue;
        for (PollVote &v : m->pollVotes) {
            if (v.choices)
                continue;
            std::optional<QByteArray> key;
            if (m->conversation.isGroup())
                key = crypto.gdk(m->conversation.id, v.keyVersion);
            else
                key = co_await crypto.sharedKey(m->conversation.id);
            std::vector<int> chosen;
            if (key)
                if (const auto text = ChatCrypto::open(*key, v.encryptedChoice, v.nonce))
                    if (const auto list = parseJson(text->toUtf8()); list && list->is_array()) {
                        bool ok = true;
                        for (const Json &e : *list)
                            ok = ok && e.is_number();
                        if (ok)
                            for (const Json &e : *list)
                                chosen.push_back(int(e.get<double>()));
                    }
            v.choices = chosen;
        }
    }
}

void ChatStore::applyReaction(Msg &m, std::int64_t userId, const QString &emoji,
                              const QString &action)
{
    const bool mine = userId == myId();
    auto it = std::find_if(m.reactions.begin(), m.reactions.end(),
                           [&emoji](const Reaction &r) { return r.emoji == emoji; });
    if (action != QLatin1String("remove")) {
        if (it == m.reactions.end()) {
            Reaction r;
            r.emoji = emoji;
            r.userIds = {userId};
            r.me = mine;
            m.reactions.push_back(r);
        } else {
            it->add(userId);
            if (mine)
                it->me = true;
        }
    } else if (it != m.reactions.end()) {
        it->remove(userId);
        if (mine)
            it->me = false;
        if (it->userIds.empty())
            m.reactions.erase(it);
    }
    m.notify();
}

void ChatStore::storeJson(const MsgPtr &m)
{
    m->liveSeq = ++liveSeq_;
    if (db && m->id > 0)
        startQuietly(db->upsertMessages(m->conversation, {m->toServerJson()}));
}

}  // namespace brivo::chat
