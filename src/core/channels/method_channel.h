#pragma once

#include <qcoro/qcorotask.h>

#include <QObject>
#include <QPointer>
#include <QString>
#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

#include "core/channels/binary_messenger.h"
#include "core/channels/channel_errors.h"
#include "core/channels/channel_value.h"
#include "core/channels/standard_codec.h"

namespace brivo {

// How a method-call handler answers, now or later. Copies share the one answer; when every
// copy is dropped unanswered the caller receives "not implemented".
class MethodReply final {
public:
    explicit MethodReply(BinaryResponder responder) : responder_(std::move(responder)) {}

    void success(ChannelValue value = {}) const { send(MethodResult::success(std::move(value))); }
    void error(QString code, std::optional<QString> message = {}, ChannelValue details = {}) const
    {
        send(MethodResult::error(std::move(code), std::move(message), std::move(details)));
    }
    void notImplemented() const { send(MethodResult::notImplemented()); }
    void send(const MethodResult &result) const;
    [[nodiscard]] bool isAnswered() const { return responder_.isAnswered(); }

private:
    BinaryResponder responder_;
};

// A named method channel over a messenger, in the standard method codec. Either side can call
// the other and handle calls on the same name. A cheap value: copies talk on the same channel,
// and the handler stays installed on the messenger after the channel object is gone.
class MethodChannel final {
public:
    // Handler answering through a reply object, possibly later.
    using ReplyHandler = std::function<void(MethodCall call, MethodReply reply)>;
    using TaskHandler = std::function<QCoro::Task<MethodResult>(MethodCall call)>;
    using SyncHandler = std::function<MethodResult(const MethodCall &call)>;

    MethodChannel(QString name, BinaryMessenger *messenger)
        : name_(std::move(name)), messenger_(messenger)
    {
    }

    [[nodiscard]] const QString &name() const { return name_; }
    [[nodiscard]] BinaryMessenger *messenger() const { return messenger_.data(); }

    // Calls method on the other side and returns its result. Throws ChannelError for an error
    // answer, ChannelNotImplemented when nobody answers, ChannelDecodeError for an unreadable
    // answer and ChannelClosed when the messenger is destroyed first.
    [[nodiscard]] QCoro::Task<ChannelValue> invokeMethod(QString method,
                                                         ChannelValue arguments = {}) const;

    // Callback form of invokeMethod: exactly one of the callbacks runs, unless context (when
    // given) is destroyed first.
    void invokeMethod(QString method, ChannelValue arguments, QObject *context,
                      std::function<void(ChannelValue result)> onSuccess,
                      std::function<void(const ChannelException &error)> onFailure = {}) const;

    // Sends a call without waiting for its answer (events).
    void notify(QString method, ChannelValue arguments = {}) const;

    // Installs the handler of incoming calls, replacing any other on this channel name and
    // messenger. It may be:
    //  - MethodResult (const MethodCall &): answers at once;
    //  - QCoro::Task<MethodResult> (MethodCall): answers when the task finishes;
    //  - void (MethodCall, MethodReply): answers through the reply, now or later.
    // A handler that throws ChannelError answers with that error; any other exception gives
    // the error channel_codes::kHandlerFailure. Calls that cannot be decoded are answered with
    // channel_codes::kMalformedCall without reaching the handler.
    template <typename Handler>
    void setMethodCallHandler(Handler handler)
    {
        if constexpr (std::is_invocable_v<Handler &, MethodCall, MethodReply>)
            installHandler(ReplyHandler(std::move(handler)));
        else if constexpr (std::is_invocable_r_v<QCoro::Task<MethodResult>, Handler &, MethodCall>)
            installHandler(fromTaskHandler(TaskHandler(std::move(handler))));
        else {
            static_assert(std::is_invocable_r_v<MethodResult, Handler &, const MethodCall &>,
                          "unsupported method-call handler");
            installHandler(fromSyncHandler(SyncHandler(std::move(handler))));
        }
    }
    // Removes the handler: calls on this name then get "not implemented".
    void setMethodCallHandler(std::nullptr_t) { installHandler(nullptr); }

private:
    void installHandler(ReplyHandler handler) const;
    static ReplyHandler fromTaskHandler(TaskHandler handler);
    static ReplyHandler fromSyncHandler(SyncHandler handler);

    QString name_;
    QPointer<BinaryMessenger> messenger_;
};

namespace channel_detail {

// The outcome of one call as the caller sees it: a decoded result, or a failure (undecodable
// answer, closed messenger).
struct CallOutcome {
    MethodResult result;
    std::exception_ptr failure;
};

// Sends an encoded call and reports its outcome exactly once, posted to the event loop; when
// the messenger is destroyed first, the outcome is ChannelClosed.
void dispatchCall(BinaryMessenger *messenger, const QString &channel, const QByteArray &message,
                  std::function<void(CallOutcome)> done);

// Runs fn on a later turn of the event loop.
void post(std::function<void()> fn);

// Turns an outcome into an exception pointer (null for a success).
std::exception_ptr failureOf(const CallOutcome &outcome, const QString &channel,
                             const QString &method);

}  // namespace channel_detail

}  // namespace brivo
