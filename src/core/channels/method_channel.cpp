#include "core/channels/method_channel.h"

#include <QCoreApplication>
#include <coroutine>
#include <memory>

namespace brivo {

namespace channel_detail {

void post(std::function<void()> fn)
{
    if (QCoreApplication *app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, std::move(fn), Qt::QueuedConnection);
    else
        fn();
}

namespace {

CallOutcome decodeReply(const std::optional<QByteArray> &reply)
{
    if (!reply)
        return {MethodResult::notImplemented(), {}};
    try {
        return {StandardCodec::decodeResult(*reply), {}};
    } catch (const ChannelDecodeError &) {
        return {MethodResult::notImplemented(), std::current_exception()};
    }
}

struct PendingCall {
    std::function<void(CallOutcome)> done;
    QMetaObject::Connection closedConnection;
    bool finished = false;

    void finish(CallOutcome outcome)
    {
        if (finished)
            return;
        finished = true;
        QObject::disconnect(closedConnection);
        auto callback = std::move(done);
        callback(std::move(outcome));
    }
};

}  // namespace

void dispatchCall(BinaryMessenger *messenger, const QString &channel, const QByteArray &message,
                  std::function<void(CallOutcome)> done)
{
    auto pending = std::make_shared<PendingCall>();
    pending->done = std::move(done);
    if (!messenger) {
        post([pending, channel]() {
            pending->finish({{}, std::make_exception_ptr(ChannelClosed(channel))});
        });
        return;
    }
    // The messenger drops its reply callbacks when it is destroyed; the caller learns it here.
    pending->closedConnection =
        QObject::connect(messenger, &QObject::destroyed, [pending, channel]() {
            post([pending, channel]() {
                pending->finish({{}, std::make_exception_ptr(ChannelClosed(channel))});
            });
        });
    messenger->send(channel, message, [pending](std::optional<QByteArray> reply) {
        pending->finish(decodeReply(reply));
    });
}

std::exception_ptr failureOf(const CallOutcome &outcome, const QString &channel,
                             const QString &method)
{
    if (outcome.failure)
        return outcome.failure;
    switch (outcome.result.kind()) {
    case MethodResult::Kind::Success: return {};
    case MethodResult::Kind::Error:
        return std::make_exception_ptr(ChannelError(outcome.result.code(), outcome.result.message(),
                                                    outcome.result.details()));
    case MethodResult::Kind::NotImplemented:
        return std::make_exception_ptr(ChannelNotImplemented(channel, method));
    }
    return {};
}

}  // namespace channel_detail

namespace {

using channel_detail::CallOutcome;

// Where a suspended invokeMethod waits for its outcome.
struct CallState {
    std::coroutine_handle<> waiter;
    std::optional<CallOutcome> outcome;
};

class OutcomeAwaiter final {
public:
    explicit OutcomeAwaiter(std::shared_ptr<CallState> state) : state_(std::move(state)) {}
    OutcomeAwaiter(OutcomeAwaiter &&) noexcept = default;
    OutcomeAwaiter &operator=(OutcomeAwaiter &&) noexcept = default;
    // A coroutine destroyed while waiting must not be resumed.
    ~OutcomeAwaiter()
    {
        if (state_)
            state_->waiter = {};
    }

    bool await_ready() const noexcept { return state_->outcome.has_value(); }
    void await_suspend(std::coroutine_handle<> h) noexcept { state_->waiter = h; }
    CallOutcome await_resume() { return std::move(*state_->outcome); }

private:
    std::shared_ptr<CallState> state_;
};

QCoro::Task<ChannelValue> invokeImpl(QPointer<BinaryMessenger> messenger, QString channel,
                                     QString method, QByteArray message)
{
    auto state = std::make_shared<CallState>();
    channel_detail::dispatchCall(messenger.data(), channel, message, [state](CallOutcome outcome) {
        state->outcome = std::move(outcome);
        if (auto waiter = std::exchange(state->waiter, {}))
            waiter.resume();
    });
    CallOutcome outcome = co_await OutcomeAwaiter(state);
    if (std::exception_ptr failure = channel_detail::failureOf(outcome, channel, method))
        std::rethrow_exception(failure);
    co_return outcome.result.value();
}

MethodResult resultOfException(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ChannelError &e) {
        return MethodResult::error(e.code(), e.message(), e.details());
    } catch (const std::exception &e) {
        return MethodResult::error(QString::fromLatin1(channel_codes::kHandlerFailure),
                                   QString::fromUtf8(e.what()));
    } catch (...) {
        return MethodResult::error(QString::fromLatin1(channel_codes::kHandlerFailure));
    }
}

QCoro::Task<> runTaskHandler(MethodChannel::TaskHandler handler, MethodCall call, MethodReply reply)
{
    MethodResult result;
    try {
        result = co_await handler(std::move(call));
    } catch (...) {
        result = resultOfException(std::current_exception());
    }
    reply.send(result);
}

}  // namespace

void MethodReply::send(const MethodResult &result) const
{
    if (result.isNotImplemented())
        responder_.replyNotImplemented();
    else
        responder_.reply(StandardCodec::encodeResult(result));
}

QCoro::Task<ChannelValue> MethodChannel::invokeMethod(QString method, ChannelValue arguments) const
{
    QByteArray message = StandardCodec::encodeMethodCall({method, std::move(arguments)});
    return invokeImpl(messenger_, name_, std::move(method), std::move(message));
}

void MethodChannel::invokeMethod(QString method, ChannelValue arguments, QObject *context,
                                 std::function<void(ChannelValue)> onSuccess,
                                 std::function<void(const ChannelException &)> onFailure) const
{
    const QByteArray message = StandardCodec::encodeMethodCall({method, std::move(arguments)});
    channel_detail::dispatchCall(
        messenger_.data(), name_, message,
        [guard = QPointer<QObject>(context), hasContext = context != nullptr, channel = name_,
         method, onSuccess = std::move(onSuccess),
         onFailure = std::move(onFailure)](CallOutcome outcome) {
            if (hasContext && !guard)
                return;
            std::exception_ptr failure = channel_detail::failureOf(outcome, channel, method);
            if (!failure) {
                if (onSuccess)
                    onSuccess(outcome.result.value());
                return;
            }
            try {
                std::rethrow_exception(failure);
            } catch (const ChannelException &e) {
                if (onFailure)
                    onFailure(e);
            }
        });
}

void MethodChannel::notify(QString method, ChannelValue arguments) const
{
    if (!messenger_)
        return;
    messenger_->send(name_,
                     StandardCodec::encodeMethodCall({std::move(method), std::move(arguments)}));
}

void MethodChannel::installHandler(ReplyHandler handler) const
{
    if (!messenger_)
        return;
    if (!handler) {
        messenger_->setMessageHandler(name_, nullptr);
        return;
    }
    messenger_->setMessageHandler(
        name_, [handler = std::move(handler)](QByteArray message, BinaryResponder responder) {
            MethodReply reply(std::move(responder));
            MethodCall call;
            try {
                call = StandardCodec::decodeMethodCall(message);
            } catch (const ChannelDecodeError &e) {
                reply.error(QString::fromLatin1(channel_codes::kMalformedCall), e.description());
                return;
            }
            try {
                handler(std::move(call), reply);
            } catch (...) {
                if (!reply.isAnswered())
                    reply.send(resultOfException(std::current_exception()));
            }
        });
}

MethodChannel::ReplyHandler MethodChannel::fromTaskHandler(TaskHandler handler)
{
    return [handler = std::move(handler)](MethodCall call, MethodReply reply) {
        // Runs on its own; the reply is sent when the handler's task finishes.
        runTaskHandler(handler, std::move(call), std::move(reply));
    };
}

MethodChannel::ReplyHandler MethodChannel::fromSyncHandler(SyncHandler handler)
{
    return [handler = std::move(handler)](MethodCall call, MethodReply reply) {
        MethodResult result;
        try {
            result = handler(call);
        } catch (...) {
            result = resultOfException(std::current_exception());
        }
        reply.send(result);
    };
}

}  // namespace brivo
