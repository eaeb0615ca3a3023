#pragma once

// One conversation held in memory: its ordered timeline (local page, catch-up, older pages,
// live merges), pins, the unread separator, receipts, scheduled messages and the ephemeral
// purge; and the operations that change it: sending with an immediate local entry, edits,
// reactions, votes, typing, scheduling, retries, deletions and stars.

#include "features/chat/core/content.h"
#include "features/chat/core/msg.h"

#include <QObject>

#include <qcoro/qcorotask.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace brivo {
template <typename T>
class SharedPending;
}

namespace brivo::chat {

class ChatStore;
class ConvSummary;
struct DriveFile;
struct Outgoing;

struct ScheduledItem {
    std::optional<ChatTime> at;
    bool failed = false;
    std::int64_t id = 0;
    QString text;
};

struct SendOptions {
    QStringList attachments;
    std::vector<Json> mentions;  // user ids, or "tous"
    std::optional<std::int64_t> replyTo;
    MsgPtr reuse;
    bool silent = false;
    bool viewOnce = false;
    bool viewReplay = false;
};

class ChatRoom final : public QObject, public std::enable_shared_from_this<ChatRoom> {
    Q_OBJECT
public:
    static constexpr int kFirstRemotePage = 60;
    static constexpr int kCatchUpPage = 200;
    static constexpr int kCatchUpPages = 6;
    static constexpr int kOlderPage = 80;
    static constexpr int kJumpPages = 15;
    static constexpr std::int64_t kNoOldest = 1125899906842624;  // 2^50
    static constexpr std::int64_t kTypingThrottleUs = 3'000'000;

    ChatRoom(ChatStore &store, ConvKey key);
    ~ChatRoom() override;

    [[nodiscard]] std::shared_ptr<ConvSummary> summary() const;
    [[nodiscard]] MsgPtr byId(std::int64_t id) const;
    QCoro::Task<void> open();
    QCoro::Task<void> rattraper();
    QCoro::Task<void> loadOlder();
    QCoro::Task<bool> ensureLoaded(std::int64_t id);
    void upsert(MsgPtr message);
    void removeById(std::int64_t id);
    void refreshPinned();
    QCoro::Task<void> chargerEpingles();
    QCoro::Task<void> togglePin(MsgPtr message);
    void oublierEpingle(std::int64_t id);
    QCoro::Task<std::vector<ScheduledItem>> scheduled();
    void markRead();
    QCoro::Task<void> markViewed(MsgPtr message);
    void markPlayed(MsgPtr message);
    void purgeExpired();
    void dispose();

    // --- sending and actions ---
    QCoro::Task<MsgPtr> sendPayload(QString payload, SendOptions options = {});
    QCoro::Task<MsgPtr> sendText(QString text, std::vector<Json> mentions = {},
                                 std::optional<LinkPreview> preview = {},
                                 std::optional<std::int64_t> replyTo = {}, bool silent = false);
    QCoro::Task<void> edit(MsgPtr message, QString text);
    QCoro::Task<void> react(MsgPtr message, QString emoji);
    QCoro::Task<void> vote(MsgPtr message, std::vector<int> choices);
    void typing(const QString &state);
    QCoro::Task<std::optional<QString>> schedule(QString payload, ChatTime at,
                                                 std::vector<Json> mentions,
                                                 std::optional<std::int64_t> replyTo);
    QCoro::Task<void> cancelScheduled(std::int64_t id);
    QCoro::Task<void> sendScheduledNow(std::int64_t id);
    QCoro::Task<void> retry(MsgPtr message);
    QCoro::Task<std::optional<QString>> deleteForMe(std::vector<MsgPtr> messages);
    QCoro::Task<std::optional<QString>> deleteForAll(MsgPtr message);
    void removeLocal(const MsgPtr &message);

    // --- media and drive files ---
    // Blob attachments go as one media or album message; each drive-bound one as its own.
    QCoro::Task<void> sendMedia(std::vector<Outgoing> items, std::optional<QString> caption = {},
                                std::optional<std::int64_t> replyTo = {}, bool viewOnce = false,
                                bool viewReplay = false);
    QCoro::Task<void> _envoyerViaDrive(Outgoing item, std::optional<std::int64_t> replyTo);
    QCoro::Task<void> envoyerDepuisDrive(DriveFile file, QString name,
                                         std::optional<std::int64_t> replyTo = {});
    QCoro::Task<void> toggleStar(std::vector<MsgPtr> messages, std::optional<bool> to = {});
    QCoro::Task<std::optional<QString>> _action(MsgPtr message, QString action,
                                                Json body = Json::object());

    // Internal, shared with media sending.
    void _ajouter(const std::vector<MsgPtr> &messages);
    // Merges server objects; `depuis` is the store's live sequence when they were asked for.
    QCoro::Task<void> _integrer(std::vector<Json> objects,
                                std::optional<std::uint64_t> depuis = std::nullopt);
    [[nodiscard]] static bool _ordre(const MsgPtr &a, const MsgPtr &b);
    [[nodiscard]] static std::optional<std::int64_t> _idMax(const std::vector<Json> &objects);
    QCoro::Task<std::optional<QByteArray>> _cle();
    [[nodiscard]] std::int64_t _version() const;
    MsgPtr _optimiste(const QString &payload, std::optional<std::int64_t> replyTo);
    void _poserSeparateurNonLus();
    void _commeDernier(const MsgPtr &message);
    [[nodiscard]] std::vector<std::int64_t> _destinataires() const;

    ChatStore &store;
    const ConvKey key;
    std::vector<MsgPtr> messages;
    std::vector<MsgPtr> pinned;
    int revision = 0;
    bool loading = false;
    bool hasMoreLocal = true;
    bool hasMoreRemote = true;
    bool opened = false;
    bool loadingOlder = false;
    std::int64_t lastReadSentId = 0;
    bool visible = false;
    std::optional<std::int64_t> unreadSeparatorId;
    std::int64_t unreadAtOpen = 0;
    std::function<void()> _joinHook;

signals:
    void revisionChanged(int revision);
    void loadingChanged(bool loading);
    void pinnedChanged();

private:
    QCoro::Task<void> _rattraperReseau();
    QCoro::Task<void> _rattraperUneFois();
    [[nodiscard]] QString historyPath() const;
    [[nodiscard]] QString pinnedPath() const;
    void bump();
    void setLoading(bool value);
    void _envoyerReaction(const MsgPtr &message, const QString &emoji, const QString &action);

    std::map<std::int64_t, MsgPtr> index_;
    std::map<std::int64_t, MsgPtr> pinnedFromServer_;
    std::shared_ptr<SharedPending<bool>> catchUp_;
    bool catchUpAgain_ = false;
    std::optional<ChatTime> typingSentAt_;
    QString typingState_ = QStringLiteral("stop");
    bool disposed_ = false;
};

}  // namespace brivo::chat
