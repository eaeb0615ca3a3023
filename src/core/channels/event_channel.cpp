#include "core/channels/event_channel.h"

#include <QCoreApplication>
#include <QHash>
#include <utility>

#include "core/channels/method_channel.h"
#include "core/channels/standard_codec.h"

namespace brivo {

namespace {

const QString kListen = QStringLiteral("listen");
const QString kCancel = QStringLiteral("cancel");

}  // namespace

struct EventSink::State {
    QPointer<BinaryMessenger> messenger;
    QString channel;
    bool active = true;
};

struct EventSubscription::State {
    QPointer<BinaryMessenger> messenger;
    QString channel;
    ChannelValue arguments;
    EventCallbacks callbacks;
    bool active = true;
};

namespace {

using SubscriptionState = EventSubscription::State;

// The current subscription of each channel name of one messenger; a child of the messenger,
// so it goes away with it.
class ListenerRegistry final : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The messenger is going away: every live subscription ends with ChannelClosed.
    ~ListenerRegistry() override
    {
        for (const std::weak_ptr<SubscriptionState> &weak : std::as_const(current_)) {
            channel_detail::post([weak]() {
                std::shared_ptr<SubscriptionState> state = weak.lock();
                if (!state || !state->active)
                    return;
                state->active = false;
                if (state->callbacks.onError)
                    state->callbacks.onError(ChannelClosed(state->channel));
            });
        }
    }

    static ListenerRegistry *of(BinaryMessenger *messenger)
    {
        auto *registry =
            messenger->findChild<ListenerRegistry *>(QString(), Qt::FindDirectChildrenOnly);
        return registry ? registry : new ListenerRegistry(messenger);
    }

    std::shared_ptr<SubscriptionState> current(const QString &channel) const
    {
        return current_.value(channel).lock();
    }
    void setCurrent(const QString &channel, const std::shared_ptr<SubscriptionState> &state)
    {
        current_.insert(channel, state);
    }
    void clear(const QString &channel) { current_.remove(channel); }

private:
    QHash<QString, std::weak_ptr<SubscriptionState>> current_;
};

// Ends a subscription once: removes its message handler if it is still the current one and,
// when asked, tells the producer.
void endSubscription(const std::shared_ptr<SubscriptionState> &state, bool sendCancel)
{
    if (!state->active)
        return;
    state->active = false;
    BinaryMessenger *messenger = state->messenger.data();
    if (!messenger)
        return;
    ListenerRegistry *registry = ListenerRegistry::of(messenger);
    if (registry->current(state->channel) == state) {
        registry->clear(state->channel);
        messenger->setMessageHandler(state->channel, nullptr);
    }
    if (sendCancel)
        messenger->send(state->channel,
                        StandardCodec::encodeMethodCall({kCancel, state->arguments}));
}

void reportFailure(const std::shared_ptr<SubscriptionState> &state, std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const ChannelException &e) {
        if (state->callbacks.onError)
            state->callbacks.onError(e);
    }
}

// The listener's handler of the messages the producer sends on the channel.
void receiveEvent(const std::shared_ptr<SubscriptionState> &state, const QByteArray &message)
{
    if (message.isEmpty()) {
        endSubscription(state, false);
        if (state->callbacks.onDone)
            state->callbacks.onDone();
        return;
    }
    MethodResult result;
    try {
        result = StandardCodec::decodeResult(message);
    } catch (const ChannelDecodeError &) {
        reportFailure(state, std::current_exception());
        return;
    }
    if (result.isSuccess()) {
        if (state->callbacks.onEvent)
            state->callbacks.onEvent(result.value());
    } else if (result.isError()) {
        if (state->callbacks.onError)
            state->callbacks.onError(
                ChannelError(result.code(), result.message(), result.details()));
    }
}

struct ProducerState {
    QPointer<BinaryMessenger> messenger;
    QString channel;
    StreamHandler handler;
    std::shared_ptr<EventSink::State> current;
};

}  // namespace

// ---- EventSink ----------------------------------------------------------------------------

void EventSink::success(ChannelValue event) const
{
    if (isActive())
        state_->messenger->send(
            state_->channel, StandardCodec::encodeResult(MethodResult::success(std::move(event))));
}

void EventSink::error(QString code, std::optional<QString> message, ChannelValue details) const
{
    if (isActive())
        state_->messenger->send(state_->channel,
                                StandardCodec::encodeResult(MethodResult::error(
                                    std::move(code), std::move(message), std::move(details))));
}

void EventSink::endOfStream() const
{
    if (!isActive())
        return;
    state_->active = false;
    state_->messenger->send(state_->channel, QByteArray());
}

bool EventSink::isActive() const { return state_ && state_->active && state_->messenger; }

// ---- EventSubscription --------------------------------------------------------------------

EventSubscription &EventSubscription::operator=(EventSubscription &&other) noexcept
{
    if (this != &other) {
        cancel();
        state_ = std::move(other.state_);
    }
    return *this;
}

void EventSubscription::cancel()
{
    if (state_)
        endSubscription(state_, true);
}

bool EventSubscription::isActive() const { return state_ && state_->active && state_->messenger; }

// ---- EventChannel -------------------------------------------------------------------------

void EventChannel::setStreamHandler(StreamHandler handler) const
{
    auto producer = std::make_shared<ProducerState>();
    producer->messenger = messenger_;
    producer->channel = name_;
    producer->handler = std::move(handler);
    MethodChannel(name_, messenger_.data())
        .setMethodCallHandler([producer](const MethodCall &call) -> MethodResult {
            const StreamHandler &handler = producer->handler;
            if (call.method == kListen) {
                if (producer->current && producer->current->active) {
                    producer->current->active = false;
                    if (handler.onCancel) {
                        try {
                            handler.onCancel({});
                        } catch (const ChannelException &) {
                            // The new listen goes on regardless.
                        }
                    }
                }
                auto sink = std::make_shared<EventSink::State>();
                sink->messenger = producer->messenger;
                sink->channel = producer->channel;
                producer->current = sink;
                try {
                    if (handler.onListen)
                        handler.onListen(call.arguments, EventSink(sink));
                } catch (...) {
                    sink->active = false;
                    throw;
                }
                return {};
            }
            if (call.method == kCancel) {
                if (!producer->current || !producer->current->active)
                    return MethodResult::error(QString::fromLatin1(channel_codes::kNoActiveStream),
                                               QStringLiteral("no active stream to cancel"));
                producer->current->active = false;
                if (handler.onCancel)
                    handler.onCancel(call.arguments);
                return {};
            }
            return MethodResult::notImplemented();
        });
}

void EventChannel::setStreamHandler(std::nullptr_t) const
{
    MethodChannel(name_, messenger_.data()).setMethodCallHandler(nullptr);
}

EventSubscription EventChannel::listen(ChannelValue arguments, EventCallbacks callbacks) const
{
    auto state = std::make_shared<SubscriptionState>();
    state->messenger = messenger_;
    state->channel = name_;
    state->arguments = std::move(arguments);
    state->callbacks = std::move(callbacks);

    BinaryMessenger *messenger = messenger_.data();
    if (messenger) {
        ListenerRegistry *registry = ListenerRegistry::of(messenger);
        if (std::shared_ptr<SubscriptionState> previous = registry->current(name_))
            endSubscription(previous, true);
        registry->setCurrent(name_, state);
        messenger->setMessageHandler(name_, [weak = std::weak_ptr<SubscriptionState>(state)](
                                                QByteArray message, BinaryResponder) {
            // A local strong reference: a callback may drop the subscription.
            if (std::shared_ptr<SubscriptionState> current = weak.lock();
                current && current->active)
                receiveEvent(current, message);
        });
    }
    channel_detail::dispatchCall(
        messenger, name_, StandardCodec::encodeMethodCall({kListen, state->arguments}),
        [weak = std::weak_ptr<SubscriptionState>(state)](channel_detail::CallOutcome outcome) {
            std::shared_ptr<SubscriptionState> current = weak.lock();
            if (!current || !current->active)
                return;
            if (std::exception_ptr failure =
                    channel_detail::failureOf(outcome, current->channel, kListen)) {
                endSubscription(current, false);
                reportFailure(current, failure);
            }
        });
    return EventSubscription(state);
}

}  // namespace brivo

#include "event_channel.moc"
