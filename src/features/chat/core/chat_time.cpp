#include "features/chat/core/chat_time.h"

#include "core/services/clock.h"

#include <QTimeZone>

#include <atomic>
#include <chrono>

namespace brivo::chat {

namespace {

// Reads exactly n digits at pos; -1 when they are not all there.
int digits(QStringView s, qsizetype &pos, int n)
{
    if (pos + n > s.size())
        return -1;
    int v = 0;
    for (int i = 0; i < n; ++i) {
        const QChar c = s[pos + i];
        if (c < u'0' || c > u'9')
            return -1;
        v = v * 10 + (c.unicode() - u'0');
    }
    pos += n;
    return v;
}

bool eat(QStringView s, qsizetype &pos, char16_t c)
{
    if (pos < s.size() && s[pos] == c) {
        ++pos;
        return true;
    }
    return false;
}

}  // namespace

std::optional<ChatTime> ChatTime::parse(QStringView text)
{
    const QStringView s = text.trimmed();
    qsizetype p = 0;
    int sign = 1;
    if (eat(s, p, u'-'))
        sign = -1;
    else
        eat(s, p, u'+');
    const int year = digits(s, p, 4);
    if (year < 0 || !eat(s, p, u'-'))
        return std::nullopt;
    const int month = digits(s, p, 2);
    if (month < 1 || !eat(s, p, u'-'))
        return std::nullopt;
    const int day = digits(s, p, 2);
    if (day < 1)
        return std::nullopt;
    int hour = 0, minute = 0, second = 0;
    std::int64_t fracUs = 0;
    if (p < s.size() && (s[p] == u'T' || s[p] == u't' || s[p] == u' ')) {
        ++p;
        hour = digits(s, p, 2);
        if (hour < 0)
            return std::nullopt;
        eat(s, p, u':');
        minute = digits(s, p, 2);
        if (minute < 0)
            return std::nullopt;
        if (eat(s, p, u':')) {
            second = digits(s, p, 2);
            if (second < 0)
                return std::nullopt;
            if (eat(s, p, u'.') || eat(s, p, u',')) {
                int count = 0;
                std::int64_t scale = 100000;
                while (p < s.size() && s[p] >= u'0' && s[p] <= u'9') {
                    if (count < 6) {
                        fracUs += std::int64_t(s[p].unicode() - u'0') * scale;
                        scale /= 10;
                    }
                    ++count;
                    ++p;
                }
                if (count == 0)
                    return std::nullopt;
            }
        }
    }
    std::optional<int> offsetS;
    if (eat(s, p, u'Z') || eat(s, p, u'z')) {
        offsetS = 0;
    } else if (p < s.size() && (s[p] == u'+' || s[p] == u'-')) {
        const int zs = s[p] == u'-' ? -1 : 1;
        ++p;
        const int oh = digits(s, p, 2);
        if (oh < 0)
            return std::nullopt;
        int om = 0;
        if (p < s.size()) {
            eat(s, p, u':');
            om = digits(s, p, 2);
            if (om < 0)
                return std::nullopt;
        }
        offsetS = zs * (oh * 3600 + om * 60);
    }
    if (p != s.size())
        return std::nullopt;
    const QDate date(sign * year, month, day);
    if (!date.isValid() || hour > 24 || minute > 59 || second > 59)
        return std::nullopt;
    const QTime t = hour == 24 ? QTime(0, 0) : QTime(hour, minute, second);
    const QDate d = hour == 24 ? date.addDays(1) : date;
    std::int64_t baseMs;
    if (offsetS) {
        baseMs = QDateTime(d, t, Qt::UTC).toMSecsSinceEpoch() - std::int64_t(*offsetS) * 1000;
    } else {
        baseMs = QDateTime(d, t, Qt::LocalTime).toMSecsSinceEpoch();
    }
    return ChatTime{baseMs * 1000 + fracUs};
}

ChatTime ChatTime::fromDateTime(const QDateTime &dt) { return fromMs(dt.toMSecsSinceEpoch()); }

ChatTime ChatTime::now()
{
    const std::int64_t ms = Clock::instance().now().toMSecsSinceEpoch();
    // The clock gives milliseconds; the system's sub-millisecond part keeps local entries apart.
    const auto sys = std::chrono::duration_cast<std::chrono::microseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    return ChatTime{ms * 1000 + sys % 1000};
}

std::int64_t ChatTime::localId()
{
    static std::atomic<std::int64_t> last{0};
    std::int64_t candidate = now().us;
    std::int64_t prev = last.load();
    for (;;) {
        const std::int64_t next = candidate > prev ? candidate : prev + 1;
        if (last.compare_exchange_weak(prev, next))
            return -next;
    }
}

QDateTime ChatTime::local() const { return QDateTime::fromMSecsSinceEpoch(ms(), Qt::LocalTime); }

QString ChatTime::iso() const
{
    const std::int64_t msPart = ms();
    const int subMs = int(us - msPart * 1000);
    QString out = QDateTime::fromMSecsSinceEpoch(msPart, Qt::UTC)
                      .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    if (subMs != 0)
        out += QStringLiteral("%1").arg(subMs, 3, 10, QLatin1Char('0'));
    out += u'Z';
    return out;
}

}  // namespace brivo::chat
