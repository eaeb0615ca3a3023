#pragma once

#include <QString>
#include <exception>
#include <optional>
#include <utility>

#include "core/channels/channel_value.h"

namespace brivo {

// Every failure of a channel call: an error answer, a missing handler, an unreadable
// message or a messenger that went away.
class ChannelException : public std::exception {
public:
    explicit ChannelException(QString description)
        : description_(std::move(description)), what_(description_.toUtf8())
    {
    }
    [[nodiscard]] const QString &description() const { return description_; }
    const char *what() const noexcept override { return what_.constData(); }

private:
    QString description_;
    QByteArray what_;
};

// The other side answered with an error: code, optional message and details.
class ChannelError final : public ChannelException {
public:
    ChannelError(QString code, std::optional<QString> message = {}, ChannelValue details = {})
        : ChannelException(message ? code + QStringLiteral(": ") + *message : code),
          code_(std::move(code)),
          message_(std::move(message)),
          details_(std::move(details))
    {
    }
    [[nodiscard]] const QString &code() const { return code_; }
    [[nodiscard]] const std::optional<QString> &message() const { return message_; }
    [[nodiscard]] const ChannelValue &details() const { return details_; }

private:
    QString code_;
    std::optional<QString> message_;
    ChannelValue details_;
};

// Nobody answered: no handler for the channel on the other side, or the handler does not
// implement the method.
class ChannelNotImplemented final : public ChannelException {
public:
    ChannelNotImplemented(QString channel, QString method)
        : ChannelException(QStringLiteral("not implemented: %1 on %2").arg(method, channel)),
          channel_(std::move(channel)),
          method_(std::move(method))
    {
    }
    [[nodiscard]] const QString &channel() const { return channel_; }
    [[nodiscard]] const QString &method() const { return method_; }

private:
    QString channel_;
    QString method_;
};

// Bytes that are not a valid message of the standard codec.
class ChannelDecodeError final : public ChannelException {
public:
    using ChannelException::ChannelException;
};

// The messenger was destroyed before the answer came.
class ChannelClosed final : public ChannelException {
public:
    explicit ChannelClosed(const QString &channel)
        : ChannelException(QStringLiteral("channel %1 closed before answering").arg(channel))
    {
    }
};

// Error codes this layer answers with itself.
namespace channel_codes {
// The incoming call could not be decoded.
inline constexpr char kMalformedCall[] = "appel-illisible";
// The handler failed with an exception other than ChannelError.
inline constexpr char kHandlerFailure[] = "erreur";
// "cancel" on an event channel that has no active stream.
inline constexpr char kNoActiveStream[] = "aucun-flux";
}  // namespace channel_codes

}  // namespace brivo
