#pragma once

// One chat message as the engine holds it: the server's fields (ciphertext only), the local
// decrypted content and the local sending state. Observable: `changed` after each change made
// by whoever changed it.

#include "core/json/brivo_json.h"
#include "features/chat/core/chat_time.h"
#include "features/chat/core/content.h"
#include "features/chat/core/conv_key.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace brivo::chat {

enum class LocalState { none, queued, uploading, failed };

struct Reaction {
    QString emoji;
    std::vector<std::int64_t> userIds;  // a set, in arrival order
    bool me = false;

    // None when "emoji" is not a text.
    [[nodiscard]] static std::optional<Reaction> fromJson(const Json &object);
    void add(std::int64_t user);
    bool remove(std::int64_t user);
    [[nodiscard]] bool has(std::int64_t user) const;
};

struct PollVote {
    std::int64_t userId = 0;
    QString encryptedChoice;
    QString nonce;
    std::int64_t keyVersion = 1;
    std::optional<std::vector<int>> choices;  // none until decrypted
};

// A server date: a text that parses as ISO-8601, none for anything else (numbers included).
[[nodiscard]] std::optional<ChatTime> chatDate(const Json &value);

class Msg final : public QObject {
    Q_OBJECT
public:
    Msg(ConvKey conversation, std::int64_t id, std::int64_t senderId, ChatTime timestamp,
        std::optional<QString> clientId = std::nullopt, ContentPtr content = nullptr,
        QString encryptedContent = {}, std::int64_t keyVersion = 1,
        LocalState local = LocalState::none, QString nonce = {});

    [[nodiscard]] static std::shared_ptr<Msg> fromServer(ConvKey conversation, const Json &object);
    // True when the ciphertext, nonce or key version changed (decrypt again).
    bool applyServer(const Json &object);
    [[nodiscard]] Json toServerJson() const;
    // Raises the delivery status of my own message from a receipt.
    void accuser(const QString &status, ChatTime at);
    void notify() { emit changed(); }
    void setProgress(double value);
    [[nodiscard]] static int statusRank(const QString &status);

    ConvKey conversation;
    std::int64_t id = 0;
    std::optional<QString> clientId;
    QString kind = QStringLiteral("user");
    std::int64_t senderId = 0;
    std::optional<std::int64_t> recipientId;
    ChatTime timestamp;
    std::optional<ChatTime> updatedAt;
    QString encryptedContent;
    QString nonce;
    std::int64_t keyVersion = 1;
    std::optional<std::int64_t> replyToId;
    std::optional<Json> replyTo;
    ContentPtr quotedContent;
    std::vector<Reaction> reactions;
    std::optional<ChatTime> editedAt;
    bool pinned = false;
    std::optional<ChatTime> pinnedAt;
    QStringList attachments;
    bool silent = false;
    bool viewOnce = false;
    std::optional<ChatTime> viewedAt;
    bool viewReplay = false;
    std::optional<ChatTime> firstViewedAt;
    std::optional<ChatTime> deletedAt;
    std::optional<ChatTime> expiresAt;
    Json meta = Json::object();
    bool starred = false;
    std::vector<PollVote> pollVotes;
    QString status = QStringLiteral("sent");
    std::optional<ChatTime> deliveredAt;
    std::optional<ChatTime> readAt;
    std::optional<ChatTime> playedAt;
    std::int64_t readCount = 0;
    std::int64_t deliveredCount = 0;
    std::int64_t memberCount = 0;

    LocalState local = LocalState::none;
    std::uint64_t liveSeq = 0;  // the store's live sequence of its last live change
    double progress = 0.0;
    std::optional<QString> localError;
    std::optional<Json> outboxFrame;
    std::function<void()> retryAction;
    ContentPtr content;
    std::optional<QString> plaintext;

signals:
    void changed();
    void progressChanged(double value);
};

using MsgPtr = std::shared_ptr<Msg>;

}  // namespace brivo::chat
