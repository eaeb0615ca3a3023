#pragma once

#include <QHash>
#include <QString>
#include <deque>
#include <optional>
#include <utility>
#include <vector>

#include "core/channels/method_channel.h"

namespace brivo {

// A scriptable stand-in for the handler of one channel end, for tests. Each method has a
// queue of scripted answers: a call takes the first one, and the last one stays for every
// later call. Methods with no script answer "not implemented". Every call is recorded in
// order of arrival. The handler is removed when the fake is destroyed; calls still held then
// are answered "not implemented".
class FakeMethodHandler final {
public:
    FakeMethodHandler(BinaryMessenger *messenger, QString channel)
        : channel_(std::move(channel), messenger)
    {
        channel_.setMethodCallHandler([this](MethodCall call, MethodReply reply) {
            receive(std::move(call), std::move(reply));
        });
    }
    ~FakeMethodHandler() { channel_.setMethodCallHandler(nullptr); }
    FakeMethodHandler(const FakeMethodHandler &) = delete;
    FakeMethodHandler &operator=(const FakeMethodHandler &) = delete;

    FakeMethodHandler &answer(const QString &method, ChannelValue value)
    {
        return script(method, Script{MethodResult::success(std::move(value)), false});
    }
    FakeMethodHandler &fail(const QString &method, QString code,
                            std::optional<QString> message = {}, ChannelValue details = {})
    {
        return script(method, Script{MethodResult::error(std::move(code), std::move(message),
                                                         std::move(details)),
                                     false});
    }
    FakeMethodHandler &notImplemented(const QString &method)
    {
        return script(method, Script{MethodResult::notImplemented(), false});
    }
    // Calls of method wait until release().
    FakeMethodHandler &hold(const QString &method) { return script(method, Script{{}, true}); }

    // Answers the oldest held call of method (of any method when method is empty).
    // Returns false when no such call is held.
    bool release(const QString &method = {}, const MethodResult &result = {})
    {
        for (auto it = held_.begin(); it != held_.end(); ++it) {
            if (method.isEmpty() || it->first.method == method) {
                const MethodReply reply = it->second;
                held_.erase(it);
                reply.send(result);
                return true;
            }
        }
        return false;
    }

    [[nodiscard]] const std::vector<MethodCall> &calls() const { return calls_; }
    [[nodiscard]] std::vector<MethodCall> callsOf(const QString &method) const
    {
        std::vector<MethodCall> out;
        for (const MethodCall &call : calls_)
            if (call.method == method)
                out.push_back(call);
        return out;
    }
    [[nodiscard]] std::size_t heldCount() const { return held_.size(); }
    void clearCalls() { calls_.clear(); }

    [[nodiscard]] const MethodChannel &channel() const { return channel_; }

private:
    struct Script {
        MethodResult result;
        bool hold = false;
    };

    FakeMethodHandler &script(const QString &method, Script entry)
    {
        scripts_[method].push_back(std::move(entry));
        return *this;
    }

    void receive(MethodCall call, MethodReply reply)
    {
        calls_.push_back(call);
        auto it = scripts_.find(call.method);
        if (it == scripts_.end() || it->empty()) {
            reply.notImplemented();
            return;
        }
        const Script entry = it->front();
        if (it->size() > 1)
            it->pop_front();
        if (entry.hold)
            held_.emplace_back(std::move(call), std::move(reply));
        else
            reply.send(entry.result);
    }

    MethodChannel channel_;
    QHash<QString, std::deque<Script>> scripts_;
    std::vector<MethodCall> calls_;
    std::deque<std::pair<MethodCall, MethodReply>> held_;
};

}  // namespace brivo
