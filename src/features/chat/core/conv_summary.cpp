#include "features/chat/core/conv_summary.h"

#include "core/services/clock.h"

namespace brivo::chat {

namespace {

const Json *present(const Json &o, const char *key)
{
    if (!o.is_object())
        return nullptr;
    const auto it = o.find(key);
    if (it == o.end() || it->is_null())
        return nullptr;
    return &*it;
}

bool isTrue(const Json &o, const char *key)
{
    const Json *v = present(o, key);
    return v && v->is_boolean() && v->get<bool>();
}

std::optional<QString> text(const Json &o, const char *key)
{
    const Json *v = present(o, key);
    if (v && v->is_string())
        return qs(v->get<std::string>());
    return std::nullopt;
}

void requireType(const Json &o, const char *key, bool (Json::*check)() const, bool required)
{
    const Json *v = present(o, key);
    if (!v) {
        if (required)
            throw ChatRowError(std::string("champ manquant : ") + key);
        return;
    }
    if (!(v->*check)())
        throw ChatRowError(std::string("type inattendu : ") + key);
}

void requireDate(const Json &o, const char *key, bool required)
{
    const Json *v = present(o, key);
    if (!v) {
        if (required)
            throw ChatRowError(std::string("champ manquant : ") + key);
        return;
    }
    if (!chatDate(*v))
        throw ChatRowError(std::string("date illisible : ") + key);
}

}  // namespace

Member Member::fromJson(const Json &o)
{
    const Json *id = present(o, "user_id");
    if (!id || !id->is_number())
        throw ChatRowError("membre sans user_id");
    Member m;
    m.userId = id->is_number_integer() ? id->get<std::int64_t>() : std::int64_t(id->get<double>());
    m.name = text(o, "display_name").value_or(text(o, "email").value_or(QString()));
    m.email = text(o, "email").value_or(QString());
    m.photo = text(o, "profile_photo");
    m.hasCrypto = isTrue(o, "has_crypto");
    m.role = text(o, "role").value_or(QStringLiteral("member"));
    return m;
}

std::optional<GeneralInfo> GeneralInfo::fromJson(const Json &v)
{
    if (!v.is_object())
        return std::nullopt;
    requireType(v, "workspace_id", &Json::is_number, false);
    GeneralInfo g;
    g.entreprise = isTrue(v, "entreprise");
    g.nomProjet = text(v, "nom_projet").value_or(QString());
    g.couleur = text(v, "couleur").value_or(QString());
    g.logoUrl = text(v, "logo_url");
    g.initiales = text(v, "initiales").value_or(QString());
    g.courant = isTrue(v, "courant");
    g.clesEnAttente = isTrue(v, "cles_en_attente");
    return g;
}

ChatUser ChatUser::fromJson(const Json &o)
{
    if (!o.is_object())
        throw ChatRowError("utilisateur illisible");
    requireType(o, "id", &Json::is_number_integer, true);
    requireType(o, "email", &Json::is_string, true);
    requireType(o, "public_key", &Json::is_string, false);
    requireType(o, "has_crypto", &Json::is_boolean, false);
    requireType(o, "last_message_time", &Json::is_string, false);
    requireType(o, "last_message_sender_id", &Json::is_number, false);
    requireType(o, "unread_count", &Json::is_number, false);
    ChatUser u;
    u.id = o["id"].get<std::int64_t>();
    u.email = qs(o["email"].get<std::string>());
    u.displayName = text(o, "display_name");
    if (!u.displayName)
        u.displayName = text(o, "username");
    u.photo = text(o, "profile_photo");
    return u;
}

void GroupMember::fromJson(const Json &o)
{
    if (!o.is_object())
        throw ChatRowError("membre illisible");
    requireType(o, "user_id", &Json::is_number_integer, true);
    requireType(o, "email", &Json::is_string, true);
    requireType(o, "display_name", &Json::is_string, false);
    requireType(o, "profile_photo", &Json::is_string, false);
    requireType(o, "has_crypto", &Json::is_boolean, false);
    requireType(o, "role", &Json::is_string, false);
}

GroupChat GroupChat::fromJson(const Json &o)
{
    if (!o.is_object())
        throw ChatRowError("groupe illisible");
    requireType(o, "id", &Json::is_number_integer, true);
    requireType(o, "name", &Json::is_string, true);
    requireDate(o, "created_at", true);
    requireType(o, "description", &Json::is_string, false);
    requireType(o, "avatar_url", &Json::is_string, false);
    requireType(o, "created_by_id", &Json::is_number_integer, false);
    requireType(o, "member_count", &Json::is_number_integer, false);
    requireType(o, "current_key_version", &Json::is_number_integer, false);
    requireType(o, "unread_count", &Json::is_number_integer, false);
    requireDate(o, "last_message_time", false);
    requireType(o, "members", &Json::is_array, false);
    if (const Json *members = present(o, "members"))
        for (const Json &m : *members)
            GroupMember::fromJson(m);
    GroupChat g;
    g.id = o["id"].get<std::int64_t>();
    return g;
}

ConvSummary::ConvSummary(ConvKey key_, QString title_) : key(key_), title(std::move(title_)) {}

bool ConvSummary::isGeneral() const
{
    return key.isGroup() && (kind == QLatin1String("general") || general.has_value());
}

bool ConvSummary::muted() const
{
    return mutedUntil && *mutedUntil > ChatTime::fromDateTime(Clock::instance().now());
}

QString ConvSummary::notificationsEffectives() const
{
    if (!notifications.isEmpty())
        return notifications;
    return isGeneral() ? QStringLiteral("mentions") : QStringLiteral("tous");
}

const Member *ConvSummary::member(std::int64_t userId) const
{
    for (const Member &m : members)
        if (m.userId == userId)
            return &m;
    return nullptr;
}

QString ConvSummary::nameOf(std::int64_t userId, std::int64_t myId) const
{
    if (userId == myId)
        return QStringLiteral("Toi");
    if (!key.isGroup())
        return title;
    if (const Member *m = member(userId))
        return m->name;
    return QStringLiteral("Ancien membre");
}

void ConvSummary::applyState(const Json *state)
{
    if (!state || !state->is_object())
        return;
    const Json &s = *state;
    mutedUntil.reset();
    if (const Json *m = present(s, "muted_until"); m && m->is_string()) {
        if (m->get<std::string>() == "always")
            mutedUntil =
                ChatTime::fromDateTime(QDateTime(QDate(9999, 1, 1), QTime(0, 0), Qt::LocalTime));
        else
            mutedUntil = chatDate(*m);
    }
    archived = isTrue(s, "archived");
    const Json *p = present(s, "pinned_at");
    pinnedAt = p ? chatDate(*p) : std::nullopt;
    markedUnread = isTrue(s, "marked_unread");
    favorite = isTrue(s, "favorite");
    if (s.contains("notifications")) {
        const Json &n = s["notifications"];
        notifications = n.is_string() ? qs(n.get<std::string>()) : QString();
    }
}

}  // namespace brivo::chat
