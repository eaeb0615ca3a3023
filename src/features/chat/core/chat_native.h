#pragma once

// The chat's method channel to the native host ("brivo/chat_native"), the user's own stickers
// and the voice transcripts kept sealed in the chat database, and the search index of the
// decrypted texts. A host without the channel makes every call a quiet no-op; keys handed to
// it are never logged. Stickers, transcripts and the index belong to one server and user:
// they are emptied when either changes.

#include "features/chat/core/content.h"
#include "features/chat/core/conv_key.h"
#include "features/chat/core/msg.h"

#include <QHash>
#include <QMap>
#include <QObject>

#include <qcoro/qcorotask.h>

#include <map>
#include <optional>
#include <set>
#include <vector>

namespace brivo::chat {

class ChatStore;

class ChatNative final {
public:
    static inline const QString kCanal = QStringLiteral("brivo/chat_native");
    ChatNative() = delete;

    static QCoro::Task<void> partager(QString account, QString value,
                                      std::optional<QString> hote = std::nullopt);
    static QCoro::Task<void> partagerNoms(QMap<QString, QString> names);
    static QCoro::Task<void> effacerPartage(std::optional<QString> hote = std::nullopt);
    static QCoro::Task<void> partageTermine(QString shareId);
    static QCoro::Task<bool> wav16k(QString source, QString target);
    static QCoro::Task<void> proximite(bool on);
    static QCoro::Task<std::optional<QByteArray>> liftSubject(QString path);
    static void donnerConversation(ConvKey, int) {}
    static void oublierConversation(ConvKey) {}
    [[nodiscard]] static std::optional<ConvKey> conversationDepuis(const QString &identifier);
    [[nodiscard]] static bool estBrivoIA(const QString &identifier);
    // The lower-case host of the active server; empty without one.
    [[nodiscard]] static QString hote();
    [[nodiscard]] static bool procheOreille();
};

struct MySticker {
    QString id;
    QByteArray bytes;
};

class MyStickers final : public QObject {
    Q_OBJECT
public:
    static constexpr int kMax = 60;
    static inline const QString kKey = QStringLiteral("mes_autocollants");
    static MyStickers &instance();

    QCoro::Task<void> load();
    QCoro::Task<void> add(QByteArray bytes);
    QCoro::Task<void> remove(QString id);
    static QCoro::Task<std::optional<QByteArray>> liftSubject(QString path);
    [[nodiscard]] const std::vector<MySticker> &stickers();
    [[nodiscard]] bool loaded() const { return loaded_; }

signals:
    void stickersChanged();

private:
    MyStickers() = default;
    void suivrePortee();
    QCoro::Task<void> save();
    std::vector<MySticker> stickers_;
    bool loaded_ = false;
    QString portee_;
};

class VoiceTranscripts final : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kModelReady = 104857600;  // 100 MiB
    static inline const QString kIllisible = QStringLiteral("Format audio illisible.");
    static inline const QString kSansVocal = QStringLiteral("Le vocal n’a pas pu être téléchargé.");
    static VoiceTranscripts &instance();

    [[nodiscard]] static QString keyOf(const Msg &message);
    [[nodiscard]] std::optional<QString> of(const Msg &message);
    [[nodiscard]] bool isRunning(const Msg &message);
    QCoro::Task<void> load(MsgPtr message);
    // The text; throws ErreurTranscription with the message to show.
    QCoro::Task<QString> transcribe(MsgPtr message, MediaItem item);
    [[nodiscard]] static bool modelReady();
    [[nodiscard]] static bool modelReadyFor(qint64 sizeOnDisk) { return sizeOnDisk > kModelReady; }
    [[nodiscard]] int revision() const { return revision_; }

signals:
    void revisionChanged(int revision);

private:
    VoiceTranscripts() = default;
    void suivrePortee();
    void bump();
    QHash<QString, QString> texts_;
    std::set<QString> read_;
    std::set<QString> running_;
    int revision_ = 0;
    QString portee_;
};

struct Cherchable {
    MsgPtr message;
    QString text;  // lower case
};

class SearchIndex final {
public:
    static SearchIndex &instance();
    QCoro::Task<std::vector<Cherchable>> forConv(ChatStore &store, ConvKey key);
    QCoro::Task<std::vector<Cherchable>> everything(ChatStore &store);

private:
    SearchIndex() = default;
    void suivrePortee(const ChatStore &store);
    struct Conv {
        std::vector<std::int64_t> order;
        std::map<std::int64_t, Cherchable> entries;
    };
    std::map<ConvKey, Conv> convs_;
    QString portee_;
};

}  // namespace brivo::chat
