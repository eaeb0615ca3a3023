#pragma once

// Chat times keep microseconds (QDateTime stops at milliseconds): microseconds since the
// epoch, with their own ISO-8601 reading and writing.

#include <QDateTime>
#include <QString>
#include <QStringView>

#include <compare>
#include <cstdint>
#include <optional>

namespace brivo::chat {

struct ChatTime {
    std::int64_t us = 0;  // since 1970-01-01 UTC

    // ISO-8601 date-time: "YYYY-MM-DD[(T| )hh:mm[:ss[.fraction]]][Z|±hh[:mm]]"; without a zone
    // the time is local. Digits past the microsecond are dropped.
    [[nodiscard]] static std::optional<ChatTime> parse(QStringView text);
    [[nodiscard]] static ChatTime fromDateTime(const QDateTime &dt);
    [[nodiscard]] static ChatTime fromMs(std::int64_t ms) { return ChatTime{ms * 1000}; }
    // The application clock, to the microsecond when the clock gives them.
    [[nodiscard]] static ChatTime now();
    // Minus now in microseconds, distinct from every earlier answer in this process.
    [[nodiscard]] static std::int64_t localId();

    [[nodiscard]] std::int64_t ms() const { return us >= 0 ? us / 1000 : -((-us + 999) / 1000); }
    [[nodiscard]] QDateTime local() const;
    // UTC with milliseconds and "Z"; the microseconds are added when not zero.
    [[nodiscard]] QString iso() const;

    auto operator<=>(const ChatTime &) const = default;
};

}  // namespace brivo::chat
