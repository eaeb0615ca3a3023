#pragma once

#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "core/channels/binary_messenger.h"
#include "core/channels/channel_errors.h"
#include "core/channels/channel_value.h"

namespace brivo {

// Where the producing side of an event channel sends its stream. Valid from the listen that
// created it until the matching cancel, a new listen or endOfStream(); afterwards every call
// is ignored, as are calls after the messenger is gone.
class EventSink final {
public:
    EventSink() = default;

    void success(ChannelValue event) const;
    void error(QString code, std::optional<QString> message = {}, ChannelValue details = {}) const;
    void endOfStream() const;
    [[nodiscard]] bool isActive() const;

    struct State;

private:
    friend class EventChannel;
    explicit EventSink(std::shared_ptr<State> state) : state_(std::move(state)) {}
    std::shared_ptr<State> state_;
};

// The producing side's answers to listen and cancel. Throwing ChannelError refuses the
// request; the listener receives it as a stream error.
struct StreamHandler {
    std::function<void(ChannelValue arguments, EventSink sink)> onListen;
    std::function<void(ChannelValue arguments)> onCancel;
};

// What the listening side receives. onError may be followed by more events; after onDone
// nothing follows.
struct EventCallbacks {
    std::function<void(ChannelValue event)> onEvent;
    std::function<void(const ChannelException &error)> onError;
    std::function<void()> onDone;
};

// A running subscription; destroying it or calling cancel() ends it and tells the producer.
class EventSubscription final {
public:
    EventSubscription() = default;
    ~EventSubscription() { cancel(); }
    EventSubscription(EventSubscription &&other) noexcept = default;
    EventSubscription &operator=(EventSubscription &&other) noexcept;
    EventSubscription(const EventSubscription &) = delete;
    EventSubscription &operator=(const EventSubscription &) = delete;

    // Sends "cancel" with the listen arguments unless the stream already ended.
    void cancel();
    // False once cancelled, ended, refused, replaced by a new listen or closed.
    [[nodiscard]] bool isActive() const;

    struct State;

private:
    friend class EventChannel;
    explicit EventSubscription(std::shared_ptr<State> state) : state_(std::move(state)) {}
    std::shared_ptr<State> state_;
};

// An event stream over a method channel of the same name. The listener calls "listen" and
// "cancel" (with an argument); the producer sends each event as a message on the channel name:
// a success envelope for an event, an error envelope for a stream error, no bytes for the end.
class EventChannel final {
public:
    EventChannel(QString name, BinaryMessenger *messenger)
        : name_(std::move(name)), messenger_(messenger)
    {
    }

    [[nodiscard]] const QString &name() const { return name_; }

    // Producer side: installs the handler of "listen" and "cancel"; nullptr removes it.
    // A listen while a stream is active cancels that stream first (onCancel with null).
    void setStreamHandler(StreamHandler handler) const;
    void setStreamHandler(std::nullptr_t) const;

    // Listener side: one subscription per channel name and messenger; a new listen replaces
    // the previous one (which is cancelled). A refused listen ends with onError.
    [[nodiscard]] EventSubscription listen(ChannelValue arguments, EventCallbacks callbacks) const;

private:
    QString name_;
    QPointer<BinaryMessenger> messenger_;
};

}  // namespace brivo
