#include "core/channels/binary_messenger.h"

#include <exception>
#include <utility>

namespace brivo {

Q_LOGGING_CATEGORY(lcBrivoChannels, "brivo.channels")

// ---- BinaryResponder ----------------------------------------------------------------------

struct BinaryResponder::State {
    BinaryReplyCallback deliver;
    bool answered = false;

    ~State()
    {
        if (!answered && deliver)
            deliver(std::nullopt);
    }
};

BinaryResponder::BinaryResponder(BinaryReplyCallback deliver) : state_(std::make_shared<State>())
{
    state_->deliver = std::move(deliver);
}

void BinaryResponder::reply(QByteArray bytes) const
{
    if (!state_)
        return;
    if (state_->answered) {
        qCWarning(lcBrivoChannels) << "a message was answered twice; the second answer is ignored";
        return;
    }
    state_->answered = true;
    if (state_->deliver)
        state_->deliver(std::move(bytes));
}

void BinaryResponder::replyNotImplemented() const
{
    if (!state_ || state_->answered)
        return;
    state_->answered = true;
    if (state_->deliver)
        state_->deliver(std::nullopt);
}

bool BinaryResponder::isAnswered() const { return !state_ || state_->answered; }

// ---- LocalMessenger -----------------------------------------------------------------------

LocalMessenger::~LocalMessenger() = default;

void LocalMessenger::send(const QString &channel, const QByteArray &message,
                          BinaryReplyCallback reply)
{
    BinaryReplyCallback deliver;
    if (reply) {
        // Replies are posted to this end, so Qt drops them if this end is destroyed first.
        deliver = [self = QPointer<LocalMessenger>(this),
                   reply = std::move(reply)](std::optional<QByteArray> bytes) {
            if (!self)
                return;
            QMetaObject::invokeMethod(
                self.data(), [reply, bytes = std::move(bytes)]() { reply(bytes); },
                Qt::QueuedConnection);
        };
    }
    BinaryResponder responder(std::move(deliver));
    if (!peer_)
        return;  // the responder is dropped: "not implemented"
    LocalMessenger *target = peer_.data();
    QMetaObject::invokeMethod(
        target,
        [target, channel, message, responder = std::move(responder)]() {
            target->deliver(channel, message, responder);
        },
        Qt::QueuedConnection);
}

void LocalMessenger::setMessageHandler(const QString &channel, BinaryMessageHandler handler)
{
    if (handler)
        handlers_.insert(channel, std::move(handler));
    else
        handlers_.remove(channel);
}

void LocalMessenger::deliver(const QString &channel, const QByteArray &message,
                             BinaryResponder responder)
{
    const auto it = handlers_.constFind(channel);
    if (it == handlers_.constEnd())
        return;
    // A copy, since the handler may replace or remove itself while it runs.
    const BinaryMessageHandler handler = *it;
    try {
        handler(message, std::move(responder));
    } catch (const std::exception &e) {
        qCWarning(lcBrivoChannels) << "handler of" << channel << "failed:" << e.what();
    } catch (...) {
        qCWarning(lcBrivoChannels) << "handler of" << channel << "failed";
    }
}

// ---- LocalMessengerPair -------------------------------------------------------------------

LocalMessengerPair::LocalMessengerPair()
    : app_(std::make_unique<LocalMessenger>()), runner_(std::make_unique<LocalMessenger>())
{
    app_->setObjectName(QStringLiteral("app"));
    runner_->setObjectName(QStringLiteral("runner"));
    app_->peer_ = runner_.get();
    runner_->peer_ = app_.get();
}

LocalMessengerPair::~LocalMessengerPair() = default;

}  // namespace brivo
