#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <concepts>
#include <optional>
#include <utility>

#include "core/channels/channel_errors.h"
#include "core/channels/channel_value.h"

namespace brivo {

// A call received on a method channel.
struct MethodCall {
    QString method;
    ChannelValue arguments;

    bool operator==(const MethodCall &) const = default;
};

// The answer to a method call: a value, an error (code, optional message, details), or
// "not implemented". Converts implicitly from anything a ChannelValue is built from.
class MethodResult final {
public:
    enum class Kind { Success, Error, NotImplemented };

    MethodResult() = default;
    template <typename T>
        requires std::constructible_from<ChannelValue, T> MethodResult(T &&value)
            : value_(std::forward<T>(value))
        {
        }

        static MethodResult success(ChannelValue value = {})
        {
            return MethodResult(std::move(value));
        }
        static MethodResult error(QString code, std::optional<QString> message = {},
                                  ChannelValue details = {})
        {
            MethodResult r;
            r.kind_ = Kind::Error;
            r.code_ = std::move(code);
            r.message_ = std::move(message);
            r.value_ = std::move(details);
            return r;
        }
        static MethodResult notImplemented()
        {
            MethodResult r;
            r.kind_ = Kind::NotImplemented;
            return r;
        }

        [[nodiscard]] Kind kind() const { return kind_; }
        [[nodiscard]] bool isSuccess() const { return kind_ == Kind::Success; }
        [[nodiscard]] bool isError() const { return kind_ == Kind::Error; }
        [[nodiscard]] bool isNotImplemented() const { return kind_ == Kind::NotImplemented; }
        // The value of a success.
        [[nodiscard]] const ChannelValue &value() const { return value_; }
        // Code, message and details of an error.
        [[nodiscard]] const QString &code() const { return code_; }
        [[nodiscard]] const std::optional<QString> &message() const { return message_; }
        [[nodiscard]] const ChannelValue &details() const { return value_; }

        bool operator==(const MethodResult &) const = default;

    private:
        Kind kind_ = Kind::Success;
        ChannelValue value_;  // the result, or the details of an error
        QString code_;
        std::optional<QString> message_;
};

// The standard method codec. Values are one type byte and a little-endian payload; doubles
// and typed lists are aligned on offsets counted from the start of the whole message.
// Decoding accepts only complete, well-formed input and throws ChannelDecodeError otherwise.
class StandardCodec final {
public:
    // Nesting deeper than this is refused when decoding, so forged input cannot exhaust the
    // stack.
    static constexpr int kMaxDepth = 256;

    [[nodiscard]] static QByteArray encodeValue(const ChannelValue &value);
    [[nodiscard]] static ChannelValue decodeValue(QByteArrayView bytes);

    // The method name (a string value) followed by the arguments.
    [[nodiscard]] static QByteArray encodeMethodCall(const MethodCall &call);
    [[nodiscard]] static MethodCall decodeMethodCall(QByteArrayView bytes);

    // Reply envelopes: 0 + value, 1 + code + message + details, or no bytes at all for
    // "not implemented".
    [[nodiscard]] static QByteArray encodeResult(const MethodResult &result);
    [[nodiscard]] static MethodResult decodeResult(QByteArrayView bytes);
};

}  // namespace brivo
