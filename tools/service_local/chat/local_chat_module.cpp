// The chat: conversations, messages (ciphertext only: the service never sees a key or a
// plaintext), group keys as envelopes, receipts, reactions, edits, pins, the incremental
// sync, blobs and the realtime frames. A message's "client_id" is applied once per sender.

#include <QByteArray>
#include <QDateTime>
#include <QRegularExpression>

#include <set>

#include "core/json/brivo_json.h"
#include "local_accounts_model.h"
#include "local_chat_drive.h"
#include "local_chat_hooks.h"
#include "local_module_context.h"

namespace brivo::local {

namespace {

const QString kMessages = QStringLiteral("chat/messages");
const QString kGroups = QStringLiteral("chat/groups");
const QString kKeys = QStringLiteral("chat/group_keys");
const QString kClients = QStringLiteral("chat/client_ids");
const QString kStates = QStringLiteral("chat/states");
const QString kSettings = QStringLiteral("chat/settings");
const QString kBlobs = QStringLiteral("chat/blobs");
const QString kCounters = QStringLiteral("chat/counters");
const QString kRecords = QStringLiteral("e2ee/records");

constexpr int kMaxCipherChars = 256 * 1024;
constexpr int kMaxHistoryPage = 200;

struct Chat {
    ModuleContext &ctx;

    std::int64_t next(const char *name)
    {
        const QString key = QString::fromLatin1(name);
        const std::int64_t v =
            ctx.store.document(kCounters, key).value_or(Json(0)).get<std::int64_t>() + 1;
        ctx.store.putDocument(kCounters, key, v);
        return v;
    }
    std::int64_t currentSeq() const
    {
        return ctx.store.document(kCounters, QStringLiteral("seq"))
            .value_or(Json(0))
            .get<std::int64_t>();
    }
    QString now() const
    {
        return ctx.clock().now().toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"));
    }
    int syncPage() const
    {
        return ctx.store.document(kCounters, QStringLiteral("sync_page"))
            .value_or(Json(100))
            .get<int>();
    }

    // --- accounts and keys ---
    std::optional<QString> publicKey(std::int64_t user) const
    {
        const auto record = ctx.store.document(kRecords, QString::number(user));
        if (!record)
            return std::nullopt;
        return textOf(*record, "public_key");
    }
    static QString displayName(const Account &a)
    {
        const QString name =
            (qs(a.profile.value("first_name", "")) + u' ' + qs(a.profile.value("last_name", "")))
                .trimmed();
        return name.isEmpty() ? qs(a.profile.value("email", "")) : name;
    }

    // --- groups ---
    std::optional<Json> group(std::int64_t id) const
    {
        return ctx.store.document(kGroups, QString::number(id));
    }
    static bool isMember(const Json &g, std::int64_t user)
    {
        for (const Json &m : g["members"])
            if (m["user_id"].get<std::int64_t>() == user)
                return true;
        return false;
    }
    static std::vector<std::int64_t> memberIds(const Json &g)
    {
        std::vector<std::int64_t> out;
        for (const Json &m : g["members"])
            out.push_back(m["user_id"].get<std::int64_t>());
        return out;
    }
    Json groupView(const Json &g, std::int64_t viewer) const
    {
        Json out = g;
        Json members = Json::array();
        for (const Json &m : g["members"]) {
            Json e = m;
            const std::int64_t uid = m["user_id"].get<std::int64_t>();
            if (const auto acc = findAccount(ctx.store, uid)) {
                e["email"] = acc->profile.value("email", "");
                e["display_name"] = ss(displayName(*acc));
            }
            e["has_crypto"] = publicKey(uid).has_value();
            members.push_back(e);
        }
        out["members"] = members;
        out["member_count"] = members.size();
        const auto last = lastMessage(conversationOf(g["id"].get<std::int64_t>(), true), viewer);
        out["last_message"] = last ? *last : Json(nullptr);
        out["last_message_time"] = last ? (*last)["timestamp"] : Json(nullptr);
        out["unread_count"] = unread(g["id"].get<std::int64_t>(), true, viewer);
        out["state"] = state(viewer, QStringLiteral("group"), g["id"].get<std::int64_t>());
        return out;
    }

    // --- messages ---
    static QString conversationOf(std::int64_t id, bool group)
    {
        return (group ? QStringLiteral("g:") : QStringLiteral("dm:")) + QString::number(id);
    }
    static QString dmConversation(std::int64_t a, std::int64_t b)
    {
        return QStringLiteral("dm:%1-%2").arg(std::min(a, b)).arg(std::max(a, b));
    }
    std::vector<StoredRow> rowsOf(const QString &conv) const
    {
        std::vector<StoredRow> out;
        for (const StoredRow &r : ctx.store.allRows(kMessages))
            if (r.data.value("_conv", "") == conv.toStdString())
                out.push_back(r);
        return out;
    }
    static bool hiddenFor(const Json &m, std::int64_t user)
    {
        if (!m.contains("_hidden"))
            return false;
        for (const Json &u : m["_hidden"])
            if (u.get<std::int64_t>() == user)
                return true;
        return false;
    }
    // The message as a member sees it: internal keys dropped, "me" of reactions and the star.
    static Json view(const StoredRow &r, std::int64_t viewer)
    {
        Json out = Json::object();
        for (auto it = r.data.begin(); it != r.data.end(); ++it)
            if (!it.key().starts_with('_'))
                out[it.key()] = it.value();
        out["id"] = r.id;
        if (out.contains("reactions"))
            for (Json &rx : out["reactions"]) {
                bool me = false;
                for (const Json &u : rx["user_ids"])
                    me = me || u.get<std::int64_t>() == viewer;
                rx["me"] = me;
                rx["count"] = rx["user_ids"].size();
            }
        bool starred = false;
        if (r.data.contains("_starred"))
            for (const Json &u : r.data["_starred"])
                starred = starred || u.get<std::int64_t>() == viewer;
        out["starred"] = starred;
        return out;
    }
    std::optional<Json> lastMessage(const QString &conv, std::int64_t viewer) const
    {
        const auto rows = rowsOf(conv);
        for (auto it = rows.rbegin(); it != rows.rend(); ++it)
            if (!hiddenFor(it->data, viewer))
                return view(*it, viewer);
        return std::nullopt;
    }
    int unread(std::int64_t id, bool isGroup, std::int64_t viewer) const
    {
        const QString conv = isGroup ? conversationOf(id, true) : dmConversation(id, viewer);
        int n = 0;
        for (const StoredRow &r : rowsOf(conv)) {
            if (r.data.value("sender_id", std::int64_t(0)) == viewer || hiddenFor(r.data, viewer))
                continue;
            if (r.data.value("kind", "user") != "user")
                continue;
            bool read = false;
            if (r.data.contains("_read_by"))
                for (const Json &u : r.data["_read_by"])
                    read = read || u.get<std::int64_t>() == viewer;
            if (!read)
                ++n;
        }
        return n;
    }
    Json state(std::int64_t user, const QString &genre, std::int64_t id) const
    {
        return ctx.store.document(kStates, QStringLiteral("%1:%2:%3").arg(user).arg(genre).arg(id))
            .value_or(Json{{"muted_until", nullptr},
                           {"archived", false},
                           {"pinned_at", nullptr},
                           {"marked_unread", false},
                           {"favorite", false},
                           {"notifications", nullptr}});
    }
    // Every user who sees the conversation of a stored message.
    std::vector<std::int64_t> audience(const Json &m) const
    {
        if (m.contains("group_id")) {
            const auto g = group(m["group_id"].get<std::int64_t>());
            return g ? memberIds(*g) : std::vector<std::int64_t>{};
        }
        return {m["sender_id"].get<std::int64_t>(), m["recipient_id"].get<std::int64_t>()};
    }
    bool canSee(const Json &m, std::int64_t user) const
    {
        for (std::int64_t u : audience(m))
            if (u == user)
                return true;
        return false;
    }
    // Stores a change of a message and bumps its sync sequence.
    void save(const StoredRow &r)
    {
        Json data = r.data;
        data["_seq"] = next("seq");
        ctx.store.update(kMessages, r.id, data);
    }
    void toAudience(const Json &m, const Json &frame)
    {
        for (std::int64_t u : audience(m))
            ctx.sendTo(u, frame);
    }

    // A new message from `sender`; the stored row, or an error text.
    std::variant<StoredRow, QString> create(std::int64_t sender, const Json &in)
    {
        const auto ct = textOf(in, "encrypted_content");
        const auto nonce = textOf(in, "nonce");
        if (!ct || !nonce || ct->isEmpty() || nonce->isEmpty() || ct->size() > kMaxCipherChars
            || nonce->size() > 64)
            return QStringLiteral("Message illisible.");
        const auto clientId = textOf(in, "client_id");
        if (clientId && (clientId->isEmpty() || clientId->size() > 64))
            return QStringLiteral("Identifiant de message illisible.");
        Json m = Json::object();
        const auto groupId = intOf(in, "group_id");
        const auto recipient = intOf(in, "recipient_id");
        if (groupId) {
            const auto g = group(*groupId);
            if (!g || !isMember(*g, sender))
                return QStringLiteral("Tu ne fais pas partie de ce groupe.");
        } else if (!recipient || *recipient == sender || !findAccount(ctx.store, *recipient)) {
            return QStringLiteral("Destinataire inconnu.");
        }
        if (clientId) {
            const QString once = QStringLiteral("%1:%2").arg(sender).arg(*clientId);
            if (const auto seen = ctx.store.document(kClients, once))
                if (auto row = ctx.store.row(kMessages, seen->get<std::int64_t>())) {
                    row->data["_repeat"] = true;  // applied once: only echoed again
                    return *row;
                }
        }
        m["client_id"] = clientId ? Json(ss(*clientId)) : Json(nullptr);
        m["kind"] = "user";
        m["sender_id"] = sender;
        if (groupId) {
            m["group_id"] = *groupId;
            m["_conv"] = ss(conversationOf(*groupId, true));
        } else {
            m["recipient_id"] = *recipient;
            m["_conv"] = ss(dmConversation(sender, *recipient));
        }
        m["encrypted_content"] = ss(*ct);
        m["nonce"] = ss(*nonce);
        m["key_version"] = intOf(in, "key_version").value_or(1);
        m["timestamp"] = ss(now());
        m["reply_to_id"] = in.contains("reply_to_id") ? in["reply_to_id"] : Json(nullptr);
        m["reply_to"] = nullptr;
        if (const auto rid = intOf(in, "reply_to_id"))
            if (const auto quoted = ctx.store.row(kMessages, *rid);
                quoted && canSee(quoted->data, sender))
                m["reply_to"] = {{"id", *rid},
                                 {"sender_id", quoted->data["sender_id"]},
                                 {"encrypted_content", quoted->data["encrypted_content"]},
                                 {"nonce", quoted->data["nonce"]},
                                 {"key_version", quoted->data["key_version"]},
                                 {"deleted", !quoted->data["deleted_at"].is_null()},
                                 {"kind", quoted->data.value("kind", "user")}};
        m["reactions"] = Json::array();
        m["edited_at"] = nullptr;
        m["is_pinned"] = false;
        m["pinned_at"] = nullptr;
        Json attachments = Json::array();
        if (const Json *a = member(in, "attachments"); a && a->is_array())
            for (const Json &e : *a)
                if (e.is_string() && e.get<std::string>().size() < 100)
                    attachments.push_back(e);
        m["attachments"] = attachments;
        m["silent"] = in.value("silent", false) == true;
        m["view_once"] = in.value("view_once", false) == true;
        m["view_replay"] = m["view_once"] == true && in.value("view_replay", false) == true;
        m["deleted_at"] = nullptr;
        m["expires_at"] = nullptr;
        m["meta"] = Json::object();
        m["poll_votes"] = Json::array();
        m["status"] = "sent";
        m["_seq"] = next("seq");
        const StoredRow row = ctx.store.insert(kMessages, QString(), m);
        if (clientId)
            ctx.store.putDocument(kClients, QStringLiteral("%1:%2").arg(sender).arg(*clientId),
                                  row.id);
        return row;
    }
    Json messageFrame(const StoredRow &r, std::int64_t viewer) const
    {
        Json f = {{"type", r.data.contains("group_id") ? "group_message" : "message"}};
        const Json seen = view(r, viewer);
        for (auto it = seen.begin(); it != seen.end(); ++it)
            f[it.key()] = it.value();
        return f;
    }
    void announce(const StoredRow &r)
    {
        if (chatQuiet(ctx))
            return;
        for (std::int64_t u : audience(r.data))
            ctx.sendTo(u, messageFrame(r, u));
    }
    void sendFromFrame(std::int64_t sender, const Json &frame)
    {
        auto outcome = create(sender, frame);
        if (auto *error = std::get_if<QString>(&outcome)) {
            ctx.sendTo(sender, {{"type", "send_error"},
                                {"client_id", frame.value("client_id", Json(nullptr))},
                                {"message", ss(*error)}});
            return;
        }
        const StoredRow &row = std::get<StoredRow>(outcome);
        if (row.data.contains("_repeat"))
            ctx.sendTo(sender, messageFrame(row, sender));
        else
            announce(row);
    }

    std::optional<StoredRow> visibleRow(std::int64_t id, std::int64_t user) const
    {
        auto row = ctx.store.row(kMessages, id);
        if (!row || !canSee(row->data, user))
            return std::nullopt;
        return row;
    }

    void react(std::int64_t user, std::int64_t id, const QString &emoji, const QString &action)
    {
        auto row = visibleRow(id, user);
        if (!row || emoji.isEmpty() || emoji.size() > 16)
            return;
        Json reactions = row->data["reactions"];
        Json kept = Json::array();
        bool found = false;
        for (Json rx : reactions) {
            if (rx["emoji"] == ss(emoji)) {
                found = true;
                Json ids = Json::array();
                for (const Json &u : rx["user_ids"])
                    if (u.get<std::int64_t>() != user)
                        ids.push_back(u);
                if (action != QLatin1String("remove"))
                    ids.push_back(user);
                rx["user_ids"] = ids;
            }
            if (!rx["user_ids"].empty())
                kept.push_back(rx);
        }
        if (!found && action != QLatin1String("remove"))
            kept.push_back({{"emoji", ss(emoji)}, {"user_ids", {user}}});
        row->data["reactions"] = kept;
        save(*row);
        Json f = {{"type",
                   row->data.contains("group_id") ? "group_message_reaction" : "message_reaction"},
                  {"message_id", id},
                  {"user_id", user},
                  {"emoji", ss(emoji)},
                  {"action", action == QLatin1String("remove") ? "remove" : "add"}};
        if (row->data.contains("group_id"))
            f["group_id"] = row->data["group_id"];
        toAudience(row->data, f);
    }

    bool edit(std::int64_t user, std::int64_t id, const Json &in)
    {
        auto row = visibleRow(id, user);
        const auto ct = textOf(in, "encrypted_content");
        const auto nonce = textOf(in, "nonce");
        if (!row || row->data["sender_id"].get<std::int64_t>() != user || !ct || !nonce
            || ct->size() > kMaxCipherChars || !row->data["deleted_at"].is_null())
            return false;
        row->data["encrypted_content"] = ss(*ct);
        row->data["nonce"] = ss(*nonce);
        if (const auto kv = intOf(in, "key_version"))
            row->data["key_version"] = *kv;
        row->data["edited_at"] = ss(now());
        save(*row);
        Json f = {
            {"type", row->data.contains("group_id") ? "group_message_edited" : "message_edited"},
            {"message_id", id},
            {"encrypted_content", row->data["encrypted_content"]},
            {"nonce", row->data["nonce"]},
            {"key_version", row->data["key_version"]},
            {"edited_at", row->data["edited_at"]},
            {"sender_id", row->data["sender_id"]}};
        if (row->data.contains("group_id"))
            f["group_id"] = row->data["group_id"];
        else
            f["recipient_id"] = row->data["recipient_id"];
        toAudience(row->data, f);
        return true;
    }

    bool pin(std::int64_t user, std::int64_t id, bool on)
    {
        auto row = visibleRow(id, user);
        if (!row)
            return false;
        row->data["is_pinned"] = on;
        row->data["pinned_at"] = on ? Json(ss(now())) : Json(nullptr);
        save(*row);
        Json f = {
            {"type", row->data.contains("group_id") ? "group_message_pinned" : "message_pinned"},
            {"message_id", id},
            {"is_pinned", on},
            {"pinned_at", row->data["pinned_at"]}};
        if (row->data.contains("group_id"))
            f["group_id"] = row->data["group_id"];
        toAudience(row->data, f);
        return true;
    }

    // Read receipts up to an id; `peer` for a direct conversation, else the group.
    void read(std::int64_t user, std::optional<std::int64_t> peer,
              std::optional<std::int64_t> groupId, std::int64_t upTo)
    {
        const QString conv =
            groupId ? conversationOf(*groupId, true) : dmConversation(user, peer.value_or(0));
        if (groupId) {
            const auto g = group(*groupId);
            if (!g || !isMember(*g, user))
                return;
        } else if (!peer || !findAccount(ctx.store, *peer)) {
            return;
        }
        std::map<std::int64_t, std::vector<std::int64_t>> bySender;
        for (StoredRow r : rowsOf(conv)) {
            if (r.id > upTo || r.data["sender_id"].get<std::int64_t>() == user)
                continue;
            Json readers = r.data.value("_read_by", Json::array());
            bool already = false;
            for (const Json &u : readers)
                already = already || u.get<std::int64_t>() == user;
            if (already)
                continue;
            readers.push_back(user);
            r.data["_read_by"] = readers;
            if (!groupId)
                r.data["status"] = "read";
            ctx.store.update(kMessages, r.id, r.data);
            bySender[r.data["sender_id"].get<std::int64_t>()].push_back(r.id);
        }
        const QString at = now();
        for (const auto &entry : bySender) {
            Json f = groupId ? Json{{"type", "group_receipt"}, {"group_id", *groupId}}
                             : Json{{"type", "receipt"}, {"peer_id", user}};
            f["status"] = "read";
            f["at"] = ss(at);
            f["message_ids"] = entry.second;
            ctx.sendTo(entry.first, f);
        }
        Json mine = groupId ? Json{{"type", "group_receipt"}, {"group_id", *groupId}}
                            : Json{{"type", "receipt"}, {"peer_id", *peer}};
        mine["status"] = "read_by_me";
        mine["message_ids"] = Json::array();
        ctx.sendTo(user, mine);
    }

    void delivered(std::int64_t user, const Json &ids)
    {
        if (!ids.is_array())
            return;
        for (const Json &v : ids) {
            if (!v.is_number_integer())
                continue;
            auto row = visibleRow(v.get<std::int64_t>(), user);
            if (!row || row->data["sender_id"].get<std::int64_t>() == user)
                continue;
            const std::int64_t sender = row->data["sender_id"].get<std::int64_t>();
            Json f = row->data.contains("group_id")
                         ? Json{{"type", "group_receipt"}, {"group_id", row->data["group_id"]}}
                         : Json{{"type", "receipt"}, {"peer_id", user}};
            f["status"] = "delivered";
            f["at"] = ss(now());
            f["message_ids"] = {row->id};
            ctx.sendTo(sender, f);
        }
    }

    void onFrame(std::int64_t user, const Json &f)
    {
        const std::string type = f.value("type", "");
        if (type == "message" || type == "group_message") {
            sendFromFrame(user, f);
        } else if (type == "read" || type == "group_read") {
            if (const auto upTo = intOf(f, "up_to_id"))
                read(user, intOf(f, "peer_id"),
                     type == "group_read" ? intOf(f, "group_id") : std::nullopt, *upTo);
        } else if (type == "delivered") {
            if (const Json *a = member(f, "message_ids"))
                delivered(user, *a);
            if (const Json *b = member(f, "group_message_ids"))
                delivered(user, *b);
        } else if (type == "typing" || type == "group_typing") {
            const std::string state = f.value("state", "typing");
            if (type == "typing") {
                if (const auto to = intOf(f, "recipient_id"))
                    ctx.sendTo(*to, {{"type", "typing"}, {"from_id", user}, {"state", state}});
            } else if (const auto gid = intOf(f, "group_id")) {
                if (const auto g = group(*gid); g && isMember(*g, user))
                    for (std::int64_t u : memberIds(*g))
                        if (u != user)
                            ctx.sendTo(u, {{"type", "group_typing"},
                                           {"group_id", *gid},
                                           {"from_id", user},
                                           {"state", state}});
            }
        } else if (type == "reaction" || type == "group_reaction") {
            if (const auto id = intOf(f, "message_id"))
                react(user, *id, textOf(f, "emoji").value_or(QString()),
                      textOf(f, "action").value_or(QString()));
        } else if (type == "message_edit" || type == "group_message_edit") {
            if (const auto id = intOf(f, "message_id"))
                edit(user, *id, f);
        } else if (type == "pin" || type == "group_pin") {
            if (const auto id = intOf(f, "message_id"))
                pin(user, *id, textOf(f, "action") == QStringLiteral("pin"));
        }
    }

    // --- REST ---
    static std::int64_t me(const Call &call) { return call.caller.account.id(); }

    HttpResponse users(const Call &call) const
    {
        const std::int64_t self = me(call);
        Json out = Json::array();
        for (const Account &a : allAccounts(ctx.store)) {
            const std::int64_t id = a.id();
            if (id == self)
                continue;
            const auto pk = publicKey(id);
            const auto last = lastMessage(dmConversation(self, id), self);
            out.push_back({{"id", id},
                           {"email", a.profile.value("email", "")},
                           {"display_name", ss(displayName(a))},
                           {"profile_photo", nullptr},
                           {"public_key", pk ? Json(ss(*pk)) : Json(nullptr)},
                           {"has_crypto", pk.has_value()},
                           {"last_message_time", last ? (*last)["timestamp"] : Json(nullptr)},
                           {"last_message", last ? *last : Json(nullptr)},
                           {"unread_count", unread(id, false, self)},
                           {"state", state(self, QStringLiteral("dm"), id)}});
        }
        return HttpResponse::json(200, out);
    }

    HttpResponse groups(const Call &call) const
    {
        Json out = Json::array();
        for (const auto &[key, g] : ctx.store.documents(kGroups))
            if (isMember(g, me(call)))
                out.push_back(groupView(g, me(call)));
        return HttpResponse::json(200, out);
    }

    HttpResponse createGroup(const Call &call)
    {
        const auto body = jsonObjectBody(call.request);
        const auto name = body ? textOf(*body, "name") : std::nullopt;
        if (!name || name->trimmed().isEmpty() || name->size() > 120)
            return HttpResponse::json(400, {{"name", {"Ce champ est obligatoire."}}});
        const std::int64_t id = next("group");
        Json members = Json::array({{{"user_id", me(call)}, {"role", "admin"}}});
        std::set<std::int64_t> seen{me(call)};
        if (const Json *ids = member(*body, "member_ids"); ids && ids->is_array())
            for (const Json &v : *ids)
                if (v.is_number_integer() && findAccount(ctx.store, v.get<std::int64_t>())
                    && seen.insert(v.get<std::int64_t>()).second)
                    members.push_back({{"user_id", v}, {"role", "member"}});
        const Json g = {{"id", id},
                        {"name", ss(*name)},
                        {"description", body->value("description", "")},
                        {"avatar_url", nullptr},
                        {"created_by_id", me(call)},
                        {"created_at", ss(now())},
                        {"current_key_version", 0},
                        {"only_admins_send", false},
                        {"only_admins_edit", false},
                        {"ephemeral_seconds", 0},
                        {"members", members}};
        ctx.store.putDocument(kGroups, QString::number(id), g);
        // The group's first line: a system message.
        Json sys = {{"client_id", nullptr},
                    {"kind", "system"},
                    {"sender_id", me(call)},
                    {"group_id", id},
                    {"_conv", ss(conversationOf(id, true))},
                    {"encrypted_content", ""},
                    {"nonce", ""},
                    {"key_version", 1},
                    {"timestamp", ss(now())},
                    {"reactions", Json::array()},
                    {"is_pinned", false},
                    {"deleted_at", nullptr},
                    {"attachments", Json::array()},
                    {"meta",
                     {{"event", "created"},
                      {"actor_id", me(call)},
                      {"actor_name", ss(displayName(call.caller.account))},
                      {"value", ss(*name)}}},
                    {"_seq", next("seq")}};
        const StoredRow row = ctx.store.insert(kMessages, QString(), sys);
        for (std::int64_t u : memberIds(g))
            if (u != me(call))
                ctx.sendTo(u, {{"type", "group_you_added"}, {"group_id", id}});
        announce(row);
        return HttpResponse::json(201, groupView(g, me(call)));
    }

    HttpResponse groupDetail(const Call &call) const
    {
        const auto g = group(call.intParam(QStringLiteral("id")));
        if (!g || !isMember(*g, me(call)))
            return detailError(404, "Groupe introuvable.");
        return HttpResponse::json(200, groupView(*g, me(call)));
    }

    HttpResponse keysGet(const Call &call) const
    {
        const std::int64_t gid = call.intParam(QStringLiteral("id"));
        const auto g = group(gid);
        if (!g || !isMember(*g, me(call)))
            return detailError(404, "Groupe introuvable.");
        Json versions = Json::array();
        for (const auto &[key, e] : ctx.store.documents(kKeys))
            if (e["group_id"] == gid && e["user_id"] == me(call))
                versions.push_back({{"key_version", e["key_version"]},
                                    {"encrypted_group_key", e["encrypted_group_key"]},
                                    {"nonce", e["nonce"]},
                                    {"distributor_public_key", e["distributor_public_key"]}});
        return HttpResponse::json(200, {{"versions", versions}});
    }

    HttpResponse keysPost(const Call &call)
    {
        const std::int64_t gid = call.intParam(QStringLiteral("id"));
        auto g = group(gid);
        if (!g || !isMember(*g, me(call)))
            return detailError(404, "Groupe introuvable.");
        const auto body = jsonObjectBody(call.request);
        const auto version = body ? intOf(*body, "key_version") : std::nullopt;
        const Json *shares = body ? member(*body, "shares") : nullptr;
        if (!version || *version < 1 || !shares || !shares->is_array() || shares->size() > 1000)
            return detailError(400, "Enveloppes attendues.");
        const auto pk = publicKey(me(call));
        Json keysFor = Json::array();
        for (const Json &s : *shares) {
            const auto uid = intOf(s, "user_id");
            const auto sealed = textOf(s, "encrypted_group_key");
            const auto nonce = textOf(s, "nonce");
            if (!uid || !sealed || !nonce || !isMember(*g, *uid) || sealed->size() > 200
                || nonce->size() > 64)
                return detailError(400, "Enveloppe illisible.");
            ctx.store.putDocument(kKeys,
                                  QStringLiteral("%1:%2:%3").arg(gid).arg(*uid).arg(*version),
                                  {{"group_id", gid},
                                   {"user_id", *uid},
                                   {"key_version", *version},
                                   {"encrypted_group_key", ss(*sealed)},
                                   {"nonce", ss(*nonce)},
                                   {"distributor_public_key", pk ? Json(ss(*pk)) : Json(nullptr)}});
            keysFor.push_back(*uid);
        }
        if (*version > (*g)["current_key_version"].get<std::int64_t>()) {
            (*g)["current_key_version"] = *version;
            ctx.store.putDocument(kGroups, QString::number(gid), *g);
        }
        for (std::int64_t u : memberIds(*g))
            ctx.sendTo(u, {{"type", "group_updated"},
                           {"group_id", gid},
                           {"keys_for", keysFor},
                           {"key_version", *version}});
        return HttpResponse::json(201, {{"key_version", *version}, {"count", keysFor.size()}});
    }

    HttpResponse pubkey(const Call &call) const
    {
        const auto pk = publicKey(call.intParam(QStringLiteral("id")));
        return HttpResponse::json(200, {{"public_key", pk ? Json(ss(*pk)) : Json(nullptr)}});
    }

    // History of a conversation, ascending; after_id pages forward, else the newest page
    // (before before_id).
    HttpResponse history(const Call &call, const QString &conv) const
    {
        const std::int64_t self = me(call);
        const QUrlQuery &q = call.request.query;
        const int limit =
            std::clamp(q.queryItemValue(QStringLiteral("limit")).toInt(), 1, kMaxHistoryPage);
        const bool hasAfter = q.hasQueryItem(QStringLiteral("after_id"));
        const std::int64_t after = q.queryItemValue(QStringLiteral("after_id")).toLongLong();
        const bool hasBefore = q.hasQueryItem(QStringLiteral("before_id"));
        const std::int64_t before = q.queryItemValue(QStringLiteral("before_id")).toLongLong();
        std::vector<StoredRow> rows;
        for (const StoredRow &r : rowsOf(conv))
            if (!hiddenFor(r.data, self) && (!hasAfter || r.id > after)
                && (!hasBefore || r.id < before))
                rows.push_back(r);
        Json out = Json::array();
        bool more = false;
        if (hasAfter) {
            more = int(rows.size()) > limit;
            for (int i = 0; i < std::min(int(rows.size()), limit); ++i)
                out.push_back(view(rows[i], self));
        } else {
            more = int(rows.size()) > limit;
            for (std::size_t i = rows.size() > std::size_t(limit) ? rows.size() - limit : 0;
                 i < rows.size(); ++i)
                out.push_back(view(rows[i], self));
        }
        return HttpResponse::json(200, {{"messages", out}, {"has_more", more}});
    }

    HttpResponse pinned(const Call &call, const QString &conv) const
    {
        Json out = Json::array();
        for (const StoredRow &r : rowsOf(conv))
            if (r.data.value("is_pinned", false) && !hiddenFor(r.data, me(call)))
                out.push_back(view(r, me(call)));
        return HttpResponse::json(200, {{"messages", out}});
    }

    HttpResponse sync(const Call &call) const
    {
        const std::int64_t self = me(call);
        const QString server = QStringLiteral("seq:%1").arg(currentSeq());
        if (!call.request.query.hasQueryItem(QStringLiteral("since")))
            return HttpResponse::json(200, {{"server_time", ss(server)}});
        const QString since =
            call.request.query.queryItemValue(QStringLiteral("since"), QUrl::FullyDecoded);
        if (!since.startsWith(QLatin1String("seq:")))
            return detailError(400, "Curseur illisible.");
        const std::int64_t from = since.mid(4).toLongLong();
        std::vector<std::pair<std::int64_t, StoredRow>> changed;
        for (const StoredRow &r : ctx.store.allRows(kMessages)) {
            const std::int64_t seq = r.data.value("_seq", std::int64_t(0));
            if (seq > from && canSee(r.data, self))
                changed.emplace_back(seq, r);
        }
        std::sort(changed.begin(), changed.end(),
                  [](const auto &a, const auto &b) { return a.first < b.first; });
        const int page = syncPage();
        Json dms = Json::array();
        Json groupsOut = Json::array();
        Json hiddenDm = Json::array();
        Json hiddenGroup = Json::array();
        std::int64_t last = from;
        const bool more = int(changed.size()) > page;
        for (int i = 0; i < std::min(int(changed.size()), page); ++i) {
            const StoredRow &r = changed[i].second;
            last = changed[i].first;
            const bool isGroup = r.data.contains("group_id");
            if (hiddenFor(r.data, self))
                (isGroup ? hiddenGroup : hiddenDm).push_back(r.id);
            else
                (isGroup ? groupsOut : dms).push_back(view(r, self));
        }
        Json out = {{"messages", dms},
                    {"group_messages", groupsOut},
                    {"hidden", {{"messages", hiddenDm}, {"group_messages", hiddenGroup}}},
                    {"states", Json::array()},
                    {"has_more", more},
                    {"server_time", ss(server)}};
        if (more)
            out["next_since"] = ss(QStringLiteral("seq:%1").arg(last));
        return HttpResponse::json(200, out);
    }

    HttpResponse action(const Call &call)
    {
        const std::int64_t self = me(call);
        auto row = visibleRow(call.intParam(QStringLiteral("id")), self);
        if (!row)
            return detailError(404, "Message introuvable.");
        const QString act = call.param(QStringLiteral("action"));
        if (act == QLatin1String("hide")) {
            Json hidden = row->data.value("_hidden", Json::array());
            hidden.push_back(self);
            row->data["_hidden"] = hidden;
            save(*row);
        } else if (act == QLatin1String("delete")) {
            if (row->data["sender_id"].get<std::int64_t>() != self)
                return detailError(403, "Seul l’auteur peut supprimer ce message pour tous.");
            row->data["deleted_at"] = ss(now());
            row->data["encrypted_content"] = "";
            row->data["nonce"] = "";
            row->data["reactions"] = Json::array();
            row->data["is_pinned"] = false;
            save(*row);
            Json f = {{"type", row->data.contains("group_id") ? "group_message_deleted"
                                                              : "message_deleted"},
                      {"message_id", row->id},
                      {"deleted_at", row->data["deleted_at"]},
                      {"sender_id", row->data["sender_id"]}};
            if (row->data.contains("group_id"))
                f["group_id"] = row->data["group_id"];
            else
                f["recipient_id"] = row->data["recipient_id"];
            toAudience(row->data, f);
        } else if (act == QLatin1String("star") || act == QLatin1String("unstar")) {
            Json stars = Json::array();
            for (const Json &u : row->data.value("_starred", Json::array()))
                if (u.get<std::int64_t>() != self)
                    stars.push_back(u);
            if (act == QLatin1String("star"))
                stars.push_back(self);
            row->data["_starred"] = stars;
            save(*row);
        } else if (act == QLatin1String("vote")) {
            const auto body = jsonObjectBody(call.request);
            const auto choice = body ? textOf(*body, "encrypted_choice") : std::nullopt;
            const auto nonce = body ? textOf(*body, "nonce") : std::nullopt;
            if (!choice || !nonce || choice->size() > 4096)
                return detailError(400, "Vote illisible.");
            Json votes = Json::array();
            for (const Json &v : row->data.value("poll_votes", Json::array()))
                if (v["user_id"].get<std::int64_t>() != self)
                    votes.push_back(v);
            const Json vote = {{"user_id", self},
                               {"encrypted_choice", ss(*choice)},
                               {"nonce", ss(*nonce)},
                               {"key_version", intOf(*body, "key_version").value_or(1)}};
            votes.push_back(vote);
            row->data["poll_votes"] = votes;
            save(*row);
            Json f = vote;
            f["type"] = "poll_vote";
            f["message_id"] = row->id;
            if (row->data.contains("group_id"))
                f["group_id"] = row->data["group_id"];
            toAudience(row->data, f);
        } else if (act == QLatin1String("viewed")) {
            row->data["viewed_at"] = ss(now());
            save(*row);
        } else {
            return detailError(404, "Action inconnue.");
        }
        return HttpResponse::json(200, {{"ok", true}});
    }

    HttpResponse putState(const Call &call)
    {
        const QString genre = call.param(QStringLiteral("genre"));
        if (genre != QLatin1String("dm") && genre != QLatin1String("group"))
            return detailError(404, "Conversation introuvable.");
        const std::int64_t id = call.intParam(QStringLiteral("id"));
        const auto body = jsonObjectBody(call.request);
        if (!body)
            return detailError(400, "Corps JSON attendu.");
        Json s = state(me(call), genre, id);
        for (const char *k : {"archived", "favorite", "marked_unread"})
            if (body->contains(k))
                s[k] = (*body)[k] == true;
        if (body->contains("pinned"))
            s["pinned_at"] = (*body)["pinned"] == true ? Json(ss(now())) : Json(nullptr);
        if (body->contains("muted_until"))
            s["muted_until"] = (*body)["muted_until"];
        if (body->contains("notifications"))
            s["notifications"] = (*body)["notifications"];
        ctx.store.putDocument(kStates, QStringLiteral("%1:%2:%3").arg(me(call)).arg(genre).arg(id),
                              s);
        Json f = s;
        f["type"] = "conversation_state";
        f[genre == QLatin1String("dm") ? "peer_id" : "group_id"] = id;
        ctx.sendTo(me(call), f);
        return HttpResponse::json(200, s);
    }

    // "/chat/blobs/": multipart "conversation" and "file"; kept as it came (ciphertext).
    HttpResponse blobPost(const Call &call)
    {
        const QByteArray type = call.request.header("content-type");
        const int at = type.indexOf("boundary=");
        if (at < 0)
            return detailError(400, "Formulaire attendu.");
        QByteArray boundary = type.mid(at + 9);
        if (boundary.startsWith('"'))
            boundary = boundary.mid(1, boundary.indexOf('"', 1) - 1);
        const QByteArray sep = "--" + boundary;
        QString conversation;
        std::optional<QByteArray> file;
        const QByteArray &body = call.request.body;
        qsizetype pos = body.indexOf(sep);
        while (pos >= 0) {
            qsizetype start = pos + sep.size();
            if (body.mid(start, 2) == "--")
                break;
            start += 2;  // CRLF
            const qsizetype headersEnd = body.indexOf("\r\n\r\n", start);
            const qsizetype nextSep = body.indexOf("\r\n" + sep, headersEnd);
            if (headersEnd < 0 || nextSep < 0)
                break;
            const QByteArray headers = body.mid(start, headersEnd - start);
            const QByteArray content = body.mid(headersEnd + 4, nextSep - headersEnd - 4);
            if (headers.contains("name=\"conversation\""))
                conversation = QString::fromUtf8(content);
            else if (headers.contains("name=\"file\""))
                file = content;
            pos = nextSep + 2;
        }
        static const QRegularExpression shape(QStringLiteral("^(dm|group):[0-9]{1,18}$"));
        if (!file || !shape.match(conversation).hasMatch())
            return detailError(400, "Formulaire incomplet.");
        const std::int64_t target = conversation.section(u':', 1).toLongLong();
        const bool isGroup = conversation.startsWith(QLatin1String("group"));
        if (isGroup) {
            const auto g = group(target);
            if (!g || !isMember(*g, me(call)))
                return detailError(403, "Conversation interdite.");
        }
        const QString id = QStringLiteral("b%1").arg(next("blob"));
        ctx.store.putDocument(kBlobs, id,
                              {{"conv", ss(isGroup ? conversationOf(target, true)
                                                   : dmConversation(me(call), target))},
                               {"data", file->toBase64().toStdString()}});
        return HttpResponse::json(201, {{"id", ss(id)}});
    }

    HttpResponse blobGet(const Call &call) const
    {
        const auto blob = ctx.store.document(kBlobs, call.param(QStringLiteral("id")));
        if (!blob)
            return detailError(404, "Fichier introuvable.");
        const QString conv = qs((*blob)["conv"].get<std::string>());
        bool allowed = false;
        if (conv.startsWith(QLatin1String("g:"))) {
            const auto g = group(conv.mid(2).toLongLong());
            allowed = g && isMember(*g, me(call));
        } else {
            const QStringList ids = conv.mid(3).split(u'-');
            allowed = ids.contains(QString::number(me(call)));
        }
        if (!allowed)
            return detailError(404, "Fichier introuvable.");
        HttpResponse r;
        r.status = 200;
        r.headers.append(
            qMakePair(QByteArray("Content-Type"), QByteArray("application/octet-stream")));
        r.body =
            QByteArray::fromBase64(QByteArray::fromStdString((*blob)["data"].get<std::string>()));
        return r;
    }
};

}  // namespace

BRIVO_STAND_IN_MODULE(chat)
{
    auto chat = std::make_shared<Chat>(Chat{context});
    clearChatReadHooks(context);
    context.onFrame([chat](std::int64_t user, const Json &frame) { chat->onFrame(user, frame); });
    RouteRegistry &r = context.routes;
    const Access in = Access::SignedIn;
    r.add("GET", QStringLiteral("/chat/users/"), in, [chat](const Call &c) {
        runChatReadHooks(chat->ctx, Chat::me(c));
        return chat->users(c);
    });
    r.add("GET", QStringLiteral("/chat/users/{id:int}/pubkey/"), in,
          [chat](const Call &c) { return chat->pubkey(c); });
    r.add("GET", QStringLiteral("/chat/groups/"), in, [chat](const Call &c) {
        runChatReadHooks(chat->ctx, Chat::me(c));
        return chat->groups(c);
    });
    r.add("POST", QStringLiteral("/chat/groups/"), in,
          [chat](const Call &c) { return chat->createGroup(c); });
    r.add("GET", QStringLiteral("/chat/groups/{id:int}/"), in,
          [chat](const Call &c) { return chat->groupDetail(c); });
    r.add("GET", QStringLiteral("/chat/groups/{id:int}/keys/"), in,
          [chat](const Call &c) { return chat->keysGet(c); });
    r.add("POST", QStringLiteral("/chat/groups/{id:int}/keys/"), in,
          [chat](const Call &c) { return chat->keysPost(c); });
    r.add("GET", QStringLiteral("/chat/history/{id:int}/"), in, [chat](const Call &c) {
        return chat->history(c,
                             Chat::dmConversation(Chat::me(c), c.intParam(QStringLiteral("id"))));
    });
    r.add("GET", QStringLiteral("/chat/groups/{id:int}/messages/"), in, [chat](const Call &c) {
        const auto g = chat->group(c.intParam(QStringLiteral("id")));
        if (!g || !Chat::isMember(*g, Chat::me(c)))
            return detailError(404, "Groupe introuvable.");
        return chat->history(c, Chat::conversationOf(c.intParam(QStringLiteral("id")), true));
    });
    r.add("GET", QStringLiteral("/chat/history/{id:int}/pinned/"), in, [chat](const Call &c) {
        return chat->pinned(c, Chat::dmConversation(Chat::me(c), c.intParam(QStringLiteral("id"))));
    });
    r.add("GET", QStringLiteral("/chat/groups/{id:int}/messages/pinned/"), in,
          [chat](const Call &c) {
              const auto g = chat->group(c.intParam(QStringLiteral("id")));
              if (!g || !Chat::isMember(*g, Chat::me(c)))
                  return detailError(404, "Groupe introuvable.");
              return chat->pinned(c, Chat::conversationOf(c.intParam(QStringLiteral("id")), true));
          });
    r.add("GET", QStringLiteral("/chat/sync/"), in, [chat](const Call &c) {
        runChatReadHooks(chat->ctx, Chat::me(c));
        return chat->sync(c);
    });
    r.add("POST", QStringLiteral("/chat/receipts/"), in, [chat](const Call &c) {
        const auto body = jsonObjectBody(c.request);
        const Json *read = body ? member(*body, "read") : nullptr;
        const auto upTo = read ? intOf(*read, "up_to_id") : std::nullopt;
        if (!read || !upTo)
            return detailError(400, "Accusé illisible.");
        chat->read(Chat::me(c), intOf(*read, "peer_id"), intOf(*read, "group_id"), *upTo);
        return HttpResponse::json(200, {{"ok", true}});
    });
    r.add("POST", QStringLiteral("/chat/m/{genre:word}/{id:int}/{action:word}/"), in,
          [chat](const Call &c) { return chat->action(c); });
    r.add("POST", QStringLiteral("/chat/messages/{id:int}/edit/"), in, [chat](const Call &c) {
        const auto body = jsonObjectBody(c.request);
        if (!body || !chat->edit(Chat::me(c), c.intParam(QStringLiteral("id")), *body))
            return detailError(400, "Modification refusée.");
        return HttpResponse::json(200, {{"ok", true}});
    });
    r.add("POST", QStringLiteral("/chat/groups/{gid:int}/messages/{id:int}/edit/"), in,
          [chat](const Call &c) {
              const auto body = jsonObjectBody(c.request);
              if (!body || !chat->edit(Chat::me(c), c.intParam(QStringLiteral("id")), *body))
                  return detailError(400, "Modification refusée.");
              return HttpResponse::json(200, {{"ok", true}});
          });
    for (const QString &prefix : {QStringLiteral("/chat/messages/{id:int}/"),
                                  QStringLiteral("/chat/groups/{gid:int}/messages/{id:int}/")}) {
        r.add("POST", prefix + QStringLiteral("react/"), in, [chat](const Call &c) {
            const auto body = jsonObjectBody(c.request);
            if (!body)
                return detailError(400, "Corps JSON attendu.");
            chat->react(Chat::me(c), c.intParam(QStringLiteral("id")),
                        textOf(*body, "emoji").value_or(QString()),
                        textOf(*body, "action").value_or(QString()));
            return HttpResponse::json(200, {{"ok", true}});
        });
        r.add("POST", prefix + QStringLiteral("pin/"), in, [chat](const Call &c) {
            const auto body = jsonObjectBody(c.request);
            if (!body
                || !chat->pin(Chat::me(c), c.intParam(QStringLiteral("id")),
                              textOf(*body, "action") == QStringLiteral("pin")))
                return detailError(404, "Message introuvable.");
            return HttpResponse::json(200, {{"ok", true}});
        });
    }
    r.add("PUT", QStringLiteral("/chat/conversations/{genre:word}/{id:int}/state/"), in,
          [chat](const Call &c) { return chat->putState(c); });
    r.add("GET", QStringLiteral("/chat/settings/"), in, [chat](const Call &c) {
        return HttpResponse::json(
            200, chat->ctx.store.document(kSettings, QString::number(Chat::me(c)))
                     .value_or(Json{{"hide_last_seen", false}, {"hide_read_receipts", false}}));
    });
    r.add("PUT", QStringLiteral("/chat/settings/"), in, [chat](const Call &c) {
        const auto body = jsonObjectBody(c.request);
        if (!body)
            return detailError(400, "Corps JSON attendu.");
        Json s = chat->ctx.store.document(kSettings, QString::number(Chat::me(c)))
                     .value_or(Json{{"hide_last_seen", false}, {"hide_read_receipts", false}});
        for (const char *k : {"hide_last_seen", "hide_read_receipts"})
            if (body->contains(k))
                s[k] = (*body)[k] == true;
        chat->ctx.store.putDocument(kSettings, QString::number(Chat::me(c)), s);
        return HttpResponse::json(200, s);
    });
    r.add("POST", QStringLiteral("/chat/send/"), in, [chat](const Call &c) {
        const auto body = jsonObjectBody(c.request);
        if (!body)
            return detailError(400, "Corps JSON attendu.");
        auto outcome = chat->create(Chat::me(c), *body);
        if (auto *error = std::get_if<QString>(&outcome))
            return HttpResponse::json(400, {{"detail", ss(*error)}});
        const StoredRow &row = std::get<StoredRow>(outcome);
        if (!row.data.contains("_repeat"))
            chat->announce(row);
        return HttpResponse::json(row.data.contains("_repeat") ? 200 : 201,
                                  Chat::view(row, Chat::me(c)));
    });
    r.add("POST", QStringLiteral("/chat/blobs/"), in,
          [chat](const Call &c) { return chat->blobPost(c); });
    r.add("GET", QStringLiteral("/chat/blobs/{id:slug}/"), in,
          [chat](const Call &c) { return chat->blobGet(c); });
    // Wallpapers: {"image_url", "uploaded_at"}; the image itself is served to the members.
    auto wallpaperKey = [](const Call &c, bool group) {
        const std::int64_t id = c.intParam(QStringLiteral("id"));
        return group ? QStringLiteral("g:%1").arg(id) : Chat::dmConversation(Chat::me(c), id);
    };
    for (const bool group : {false, true}) {
        const QString base = group ? QStringLiteral("/chat/groups/{id:int}/wallpaper/")
                                   : QStringLiteral("/chat/wallpaper/{id:int}/");
        r.add("GET", base, in, [chat, wallpaperKey, group](const Call &c) {
            const auto w =
                chat->ctx.store.document(QStringLiteral("chat/wallpapers"), wallpaperKey(c, group));
            if (!w)
                return detailError(404, "Aucun fond d’écran.");
            return HttpResponse::json(
                200, {{"image_url", (*w)["image_url"]}, {"uploaded_at", (*w)["uploaded_at"]}});
        });
        r.add("GET", base + QStringLiteral("image/"), in,
              [chat, wallpaperKey, group](const Call &c) {
                  const auto w = chat->ctx.store.document(QStringLiteral("chat/wallpapers"),
                                                          wallpaperKey(c, group));
                  if (!w)
                      return detailError(404, "Aucun fond d’écran.");
                  HttpResponse resp;
                  resp.headers.append(
                      qMakePair(QByteArray("Content-Type"), QByteArray("image/jpeg")));
                  resp.body = QByteArray::fromBase64(
                      QByteArray::fromStdString((*w)["data"].get<std::string>()));
                  return resp;
              });
        r.add("POST", base, in, [chat, wallpaperKey, group](const Call &c) {
            const QByteArray &body = c.request.body;
            const qsizetype start = body.indexOf("\r\n\r\n");
            const qsizetype end = body.lastIndexOf("\r\n--");
            if (start < 0 || end <= start || !body.left(start).contains("name=\"image\""))
                return detailError(400, "Image attendue.");
            const QString key = wallpaperKey(c, group);
            const QString path = c.request.path + QStringLiteral("image/");
            const Json w = {
                {"image_url", ss(path)},
                {"uploaded_at", ss(chat->now())},
                {"data", body.mid(start + 4, end - start - 4).toBase64().toStdString()}};
            chat->ctx.store.putDocument(QStringLiteral("chat/wallpapers"), key, w);
            return HttpResponse::json(
                201, {{"image_url", w["image_url"]}, {"uploaded_at", w["uploaded_at"]}});
        });
        r.add("DELETE", base, in, [chat, wallpaperKey, group](const Call &c) {
            const QString key = wallpaperKey(c, group);
            if (!chat->ctx.store.document(QStringLiteral("chat/wallpapers"), key))
                return detailError(404, "Aucun fond d’écran.");
            chat->ctx.store.removeDocument(QStringLiteral("chat/wallpapers"), key);
            return HttpResponse::noContent();
        });
    }
    addChatDriveRoutes(context);
    if (context.config.control) {
        // Test control: the size of a sync page.
        r.add("POST", QStringLiteral("/chat/sync/page-size/"), in, [chat](const Call &c) {
            const auto body = jsonObjectBody(c.request);
            const auto n = body ? intOf(*body, "size") : std::nullopt;
            if (!n || *n < 1 || *n > 1000)
                return detailError(400, "Taille attendue.");
            chat->ctx.store.putDocument(kCounters, QStringLiteral("sync_page"), *n);
            return HttpResponse::json(200, {{"size", *n}});
        });
    }
}

}  // namespace brivo::local
