#pragma once

// The observable summary of one conversation (list, screen, composer), the group member
// record, the "Général" channel description, and the plain REST rows of the chat endpoints.

#include "core/json/brivo_json.h"
#include "features/chat/core/chat_time.h"
#include "features/chat/core/conv_key.h"
#include "features/chat/core/msg.h"

#include <QMap>
#include <QObject>

#include <optional>
#include <stdexcept>
#include <vector>

namespace brivo::chat {

// A REST row that breaks its rules; the calling screen reports a failed request.
class ChatRowError final : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Member {
    std::int64_t userId = 0;
    QString name;
    QString email;
    std::optional<QString> photo;
    bool hasCrypto = false;
    QString role = QStringLiteral("member");

    // Throws ChatRowError without a numeric "user_id".
    [[nodiscard]] static Member fromJson(const Json &object);
    [[nodiscard]] bool isAdmin() const { return role == QLatin1String("admin"); }
};

struct GeneralInfo {
    bool entreprise = false;
    QString nomProjet;
    QString couleur;
    std::optional<QString> logoUrl;
    QString initiales;
    bool courant = false;
    bool clesEnAttente = false;

    // None when the value is not an object; throws ChatRowError on a non-numeric
    // "workspace_id".
    [[nodiscard]] static std::optional<GeneralInfo> fromJson(const Json &value);
};

struct ChatUser {
    std::int64_t id = 0;
    QString email;
    std::optional<QString> displayName;
    std::optional<QString> photo;
    [[nodiscard]] static ChatUser fromJson(const Json &object);
};

struct GroupMember {
    static void fromJson(const Json &object);  // validation only
};

struct GroupChat {
    std::int64_t id = 0;
    [[nodiscard]] static GroupChat fromJson(const Json &object);
};

class ConvSummary final : public QObject {
    Q_OBJECT
public:
    ConvSummary(ConvKey key, QString title = {});

    [[nodiscard]] bool isGeneral() const;
    [[nodiscard]] bool muted() const;
    [[nodiscard]] QString notificationsEffectives() const;
    [[nodiscard]] const Member *member(std::int64_t userId) const;
    [[nodiscard]] QString nameOf(std::int64_t userId, std::int64_t myId) const;
    // Applies the server's state object; does not notify.
    void applyState(const Json *state);
    void notify() { emit changed(); }

    ConvKey key;
    QString title;
    std::optional<QString> photo;
    QString email;
    bool hasCrypto = true;
    QString description;
    std::int64_t memberCount = 0;
    std::vector<Member> members;
    bool onlyAdminsSend = false;
    bool onlyAdminsEdit = false;
    QString kind;
    std::optional<GeneralInfo> general;
    bool waitingForKey = false;
    std::int64_t ephemeralSeconds = 0;
    std::optional<ChatTime> lastMessageTime;
    MsgPtr lastMessage;
    std::int64_t unreadCount = 0;
    std::optional<ChatTime> lastSeenAt;
    QMap<std::int64_t, QString> typing;
    std::optional<ChatTime> mutedUntil;
    bool archived = false;
    std::optional<ChatTime> pinnedAt;
    bool markedUnread = false;
    bool favorite = false;
    QString notifications;
    std::optional<QString> draft;

signals:
    void changed();
};

using SummaryPtr = std::shared_ptr<ConvSummary>;

}  // namespace brivo::chat
