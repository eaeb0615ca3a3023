#pragma once

#include <QByteArray>
#include <QHash>
#include <QLoggingCategory>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace brivo {

Q_DECLARE_LOGGING_CATEGORY(lcBrivoChannels)

// Receives the answer to a message: the reply bytes, or nothing when no handler answered.
// An empty reply and no reply both mean "not implemented".
using BinaryReplyCallback = std::function<void(std::optional<QByteArray> reply)>;

// How a handler answers one message. Copies share the one answer: the first reply() wins,
// later ones are ignored; when the last copy is dropped unanswered the sender receives
// "not implemented". A default-constructed responder answers nobody.
class BinaryResponder final {
public:
    BinaryResponder() = default;
    explicit BinaryResponder(BinaryReplyCallback deliver);

    void reply(QByteArray bytes) const;
    void replyNotImplemented() const;
    [[nodiscard]] bool isAnswered() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

// Receives one message sent on a channel and answers it through the responder, now or later.
using BinaryMessageHandler = std::function<void(QByteArray message, BinaryResponder reply)>;

// One side of the link between App and Runner: sends messages on named channels and
// dispatches the messages of the other side to the handler set for their channel.
// All of it runs on the thread that owns the messenger.
class BinaryMessenger : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Sends message on channel. reply (optional) is called exactly once, never from within
    // send(), unless this messenger is destroyed first: then it is never called.
    virtual void send(const QString &channel, const QByteArray &message,
                      BinaryReplyCallback reply = {}) = 0;
    // Sets the handler of channel; a null handler removes it.
    virtual void setMessageHandler(const QString &channel, BinaryMessageHandler handler) = 0;
};

// One end of a LocalMessengerPair.
class LocalMessenger final : public BinaryMessenger {
    Q_OBJECT
public:
    using BinaryMessenger::BinaryMessenger;
    ~LocalMessenger() override;

    void send(const QString &channel, const QByteArray &message,
              BinaryReplyCallback reply = {}) override;
    void setMessageHandler(const QString &channel, BinaryMessageHandler handler) override;

    [[nodiscard]] bool hasHandler(const QString &channel) const
    {
        return handlers_.contains(channel);
    }

private:
    friend class LocalMessengerPair;
    void deliver(const QString &channel, const QByteArray &message, BinaryResponder responder);

    QPointer<LocalMessenger> peer_;
    QHash<QString, BinaryMessageHandler> handlers_;
};

// Two messengers linked in process: what one end sends reaches the handlers of the other end,
// posted to the event loop in sending order, and replies come back the same way.
class LocalMessengerPair final {
public:
    LocalMessengerPair();
    ~LocalMessengerPair();
    LocalMessengerPair(const LocalMessengerPair &) = delete;
    LocalMessengerPair &operator=(const LocalMessengerPair &) = delete;

    // The ends live as long as the pair.
    [[nodiscard]] LocalMessenger &appEnd() const { return *app_; }
    [[nodiscard]] LocalMessenger &runnerEnd() const { return *runner_; }

private:
    std::unique_ptr<LocalMessenger> app_;
    std::unique_ptr<LocalMessenger> runner_;
};

}  // namespace brivo
