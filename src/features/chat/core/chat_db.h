#pragma once

// The chat's local SQLite store, one file per server and signed-in user: the server's
// message objects as received (ciphertext only), the outbox of frames not yet acknowledged,
// and a small key-value table. Statements run on one database thread, awaited from the UI
// loop; WAL journal. On a closed handle every operation gives its fallback value.

#include "core/json/brivo_json.h"
#include "features/chat/core/chat_time.h"
#include "features/chat/core/conv_key.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace brivo::chat {

class ChatDbError final : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct OutboxRow {
    QString clientId;
    ConvKey conv;
    Json frame;
    ChatTime created;
};

class ChatDb final {
public:
    static constexpr int kSchemaVersion = 1;
    static constexpr int kPage = 80;

    struct Connection;

    // The database of the current scope, opened on demand; null without a signed-in user.
    static QCoro::Task<std::shared_ptr<ChatDb>> instance();
    [[nodiscard]] static std::optional<QString> portee();
    [[nodiscard]] static QString cleSuivi(const ConvKey &key);
    [[nodiscard]] static QString dossier();
    // Closes and forgets the open database and deletes the whole chat folder.
    static QCoro::Task<void> wipeAll();
    // The application-support folder (tests point it at a temporary folder).
    static void setRacine(const QString &root);
    [[nodiscard]] static QString racine();
    // Opens a file directly, outside the process-wide slot (tools and benchmarks).
    static QCoro::Task<std::shared_ptr<ChatDb>> openFile(QString path);
    // Closes the handle; later operations give their fallbacks.
    QCoro::Task<void> close();

    [[nodiscard]] bool ouverte() const;
    [[nodiscard]] QString path() const { return path_; }

    QCoro::Task<std::optional<QString>> get(QString k);
    QCoro::Task<void> set(QString k, std::optional<QString> v);
    QCoro::Task<std::optional<std::int64_t>> suivi(ConvKey key);
    QCoro::Task<void> poserSuivi(ConvKey key, std::int64_t id);
    QCoro::Task<void> upsertMessages(ConvKey key, std::vector<Json> messages);
    QCoro::Task<std::optional<std::int64_t>> maxId(ConvKey key);
    QCoro::Task<std::vector<Json>> latest(ConvKey key, std::optional<std::int64_t> beforeId = {});
    QCoro::Task<std::vector<Json>> all(ConvKey key);
    QCoro::Task<std::map<ConvKey, std::vector<Json>>> everything();
    QCoro::Task<void> deleteMessages(ConvKey key, std::vector<std::int64_t> ids);
    QCoro::Task<void> clearConversation(ConvKey key);
    QCoro::Task<void> outboxPut(QString clientId, ConvKey key, Json frame);
    QCoro::Task<void> outboxRemove(QString clientId);
    QCoro::Task<std::vector<OutboxRow>> outboxAll();

    // Test seam: how many statements ran (every prepared statement counts once).
    [[nodiscard]] int statementCount() const;

    explicit ChatDb(std::shared_ptr<Connection> connection, QString path);
    ~ChatDb();

private:
    static QCoro::Task<std::shared_ptr<ChatDb>> ouvrir(QString scope);
    std::shared_ptr<Connection> conn_;
    QString path_;
};

// The timestamp of a server message as milliseconds since 1970; 0 when absent or unreadable.
[[nodiscard]] std::int64_t messageTsMs(const Json &message);

}  // namespace brivo::chat
