#include "features/chat/conversation/rich_text.h"

#include <QRegularExpression>
#include <QTextBoundaryFinder>
#include <QUrl>

#include <algorithm>

namespace brivo::conversation {

namespace {

QString ws() { return QString::fromLatin1(kEspaces); }

const QRegularExpression &reLiens()
{
    // Links are read without Unicode mode: "\d" and the letter classes are ASCII.
    static const QRegularExpression re(
        QStringLiteral("(https?://[^%1<>\"]+[^%1<>\".,;:!?)\\]])"
                       "|(www\\.[^%1<>\"]+[^%1<>\".,;:!?)\\]])"
                       "|([A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,})"
                       "|(\\+?[0-9][0-9 .-]{7,}[0-9])")
            .arg(ws()));
    return re;
}

const QRegularExpression &reAgent()
{
    static const QRegularExpression re(QStringLiteral("(^|[%1])@(\\p{L}[\\p{L}_-]*)").arg(ws()));
    return re;
}

const QRegularExpression &reTous()
{
    static const QRegularExpression re(
        QStringLiteral("(?:^|[%1])@tous(?![\\p{L}\\p{N}_])").arg(ws()));
    return re;
}

const QRegularExpression &reMarkup()
{
    static const QRegularExpression re(QStringLiteral(
        "```([\\s\\S]+?)```|`([^`\\n]+)`|\\*([^*\\n]+)\\*|_([^_\\n]+)_|~([^~\\n]+)~"));
    return re;
}

bool asciiAlnum(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9');
}

struct Range {
    int start, end;
    bool hit;
};

// Search hits and analysis marks inside one piece of plain text.
void surligner(const QString &piece, unsigned style, const Highlights &h, std::vector<Span> &out)
{
    std::vector<Range> ranges;
    const QString lower = piece.toLower();
    const bool sameLength = lower.size() == piece.size();
    const QString &hay = sameLength ? lower : piece;
    auto add = [&](QString term, bool hit) {
        term = term.trimmed();
        if (term.isEmpty())
            return;
        if (sameLength)
            term = term.toLower();
        int pos = 0;
        for (;;) {
            const int at = int(hay.indexOf(term, pos));
            if (at < 0)
                break;
            const int end = at + int(term.size());
            const bool overlaps = std::any_of(ranges.begin(), ranges.end(), [&](const Range &r) {
                return at < r.end && r.start < end;
            });
            if (!overlaps)
                ranges.push_back({at, end, hit});
            pos = end;
        }
    };
    if (!h.query.isEmpty())
        add(h.query, true);
    for (const QString &m : h.marks)
        add(m, false);
    if (ranges.empty()) {
        if (!piece.isEmpty())
            out.push_back({piece, style});
        return;
    }
    std::sort(ranges.begin(), ranges.end(),
              [](const Range &a, const Range &b) { return a.start < b.start; });
    int cursor = 0;
    for (const Range &r : ranges) {
        if (r.start > cursor)
            out.push_back({piece.mid(cursor, r.start - cursor), style});
        out.push_back(
            {piece.mid(r.start, r.end - r.start), style | (r.hit ? Span::searchHit : Span::mark)});
        cursor = r.end;
    }
    if (cursor < piece.size())
        out.push_back({piece.mid(cursor), style});
}

void formater(const QString &run, const Highlights &h, std::vector<Span> &out)
{
    int kept = 0;  // end of the last kept match
    auto it = reMarkup().globalMatch(run);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const int start = int(m.capturedStart());
        int alt = 0;
        for (int g = 1; g <= 5; ++g)
            if (m.capturedStart(g) >= 0) {
                alt = g;
                break;
            }
        if (alt >= 3 && start > 0 && asciiAlnum(run.at(start - 1)))
            continue;  // snake_case_name, 2*3*4
        if (start > kept)
            surligner(run.mid(kept, start - kept), Span::none, h, out);
        const QString inside = m.captured(alt);
        switch (alt) {
        case 1:
        case 2: out.push_back({inside, Span::code}); break;
        case 3: surligner(inside, Span::bold, h, out); break;
        case 4: surligner(inside, Span::italic, h, out); break;
        default: surligner(inside, Span::strike, h, out); break;
        }
        kept = int(m.capturedEnd());
    }
    if (kept < run.size())
        surligner(run.mid(kept), Span::none, h, out);
}

}  // namespace

const QRegularExpression &jeton()
{
    static const QRegularExpression re(QStringLiteral("@\\[([0-9]+)\\]"));
    return re;
}

std::vector<Segment> segments(const QString &text, const AgentLookup &agents)
{
    std::vector<Segment> candidates;
    if (text.isEmpty())
        return {};
    for (auto it = jeton().globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        bool ok = false;
        const std::int64_t id = m.captured(1).toLongLong(&ok);
        Segment s{SegKind::mention, m.captured(0), ok ? id : 0, {}, int(m.capturedStart())};
        candidates.push_back(s);
    }
    if (agents) {
        for (auto it = reAgent().globalMatch(text); it.hasNext();) {
            const auto m = it.next();
            const QString word = m.captured(2);
            if (const auto key = agents(word)) {
                const int start = int(m.capturedStart(2)) - 1;  // the "@"
                candidates.push_back({SegKind::agent, QLatin1Char('@') + word, 0, *key, start});
            }
        }
    }
    const std::size_t fixed = candidates.size();
    for (auto it = reLiens().globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        const int start = int(m.capturedStart()), end = int(m.capturedEnd());
        bool overlaps = false;
        for (std::size_t i = 0; i < fixed; ++i) {
            const int cs = candidates[i].start, ce = cs + int(candidates[i].text.size());
            if (start < ce && cs < end)
                overlaps = true;
        }
        if (overlaps)
            continue;
        const SegKind kind = m.capturedStart(1) >= 0 || m.capturedStart(2) >= 0 ? SegKind::url
                             : m.capturedStart(3) >= 0                          ? SegKind::email
                                                                                : SegKind::phone;
        candidates.push_back({kind, m.captured(0), 0, {}, start});
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Segment &a, const Segment &b) { return a.start < b.start; });
    std::vector<Segment> out;
    int cursor = 0;
    for (Segment &c : candidates) {
        if (c.start < cursor)
            continue;  // an agent word inside a mention token cannot happen; stay safe
        if (c.start > cursor)
            out.push_back({SegKind::plain, text.mid(cursor, c.start - cursor), 0, {}, cursor});
        cursor = c.start + int(c.text.size());
        out.push_back(std::move(c));
    }
    if (cursor < text.size())
        out.push_back({SegKind::plain, text.mid(cursor), 0, {}, cursor});
    return out;
}

std::optional<QString> firstUrl(const QString &text)
{
    for (const Segment &s : segments(text))
        if (s.kind == SegKind::url)
            return s.text.startsWith(QLatin1String("http")) ? s.text
                                                            : QStringLiteral("https://") + s.text;
    return std::nullopt;
}

std::vector<std::int64_t> mentionIds(const QString &text)
{
    std::vector<std::int64_t> out;
    for (auto it = jeton().globalMatch(text); it.hasNext();) {
        bool ok = false;
        const std::int64_t id = it.next().captured(1).toLongLong(&ok);
        if (ok)
            out.push_back(id);
    }
    return out;
}

bool mentionneTous(const QString &text) { return reTous().match(text).hasMatch(); }

std::vector<std::variant<std::int64_t, QString>> mentionsAEnvoyer(const QString &text, bool isGroup)
{
    std::vector<std::variant<std::int64_t, QString>> out;
    for (std::int64_t id : mentionIds(text))
        out.emplace_back(id);
    if (isGroup && mentionneTous(text))
        out.emplace_back(QStringLiteral("tous"));
    return out;
}

std::vector<Span> parseMessage(const QString &text, const MentionName &names,
                               const Highlights &highlights, const AgentLookup &agents)
{
    std::vector<Span> out;
    for (const Segment &s : segments(text, agents)) {
        switch (s.kind) {
        case SegKind::plain: formater(s.text, highlights, out); break;
        case SegKind::url:
        case SegKind::email:
        case SegKind::phone: out.push_back({s.text, Span::link, s.kind, s.text}); break;
        case SegKind::mention: {
            std::optional<QString> name = names ? names(s.userId) : std::nullopt;
            if (!name || name->isEmpty())
                name = QStringLiteral("quelqu’un");
            out.push_back({QLatin1Char('@') + *name, Span::mention, s.kind, {}, s.userId});
            break;
        }
        case SegKind::agent:
            out.push_back(
                {QChar(0x2009) + s.text + QChar(0x2009), Span::agent, s.kind, {}, 0, s.agentKey});
            break;
        }
    }
    return out;
}

QString plainPreview(const QString &text, const MentionName &names)
{
    QString out;
    int cursor = 0;
    for (auto it = jeton().globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        out += text.mid(cursor, m.capturedStart() - cursor);
        bool ok = false;
        const std::int64_t id = m.captured(1).toLongLong(&ok);
        const std::optional<QString> name = names && ok ? names(id) : std::nullopt;
        out += QLatin1Char('@') + name.value_or(QString());
        cursor = int(m.capturedEnd());
    }
    out += text.mid(cursor);
    QString plain;
    cursor = 0;
    for (auto it = reMarkup().globalMatch(out); it.hasNext();) {
        const auto m = it.next();
        plain += out.mid(cursor, m.capturedStart() - cursor);
        for (int g = 1; g <= 5; ++g)
            if (m.capturedStart(g) >= 0) {
                plain += m.captured(g);
                break;
            }
        cursor = int(m.capturedEnd());
    }
    plain += out.mid(cursor);
    plain.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return plain;
}

int emojiOnlyCount(const QString &text)
{
    // JavaScript's trim: the "\s" set at both ends.
    static const QRegularExpression trim(QStringLiteral("^[%1]+|[%1]+$").arg(ws()));
    QString t = text;
    t.remove(trim);
    if (t.isEmpty() || t.size() > 80)
        return 0;
    static const QRegularExpression emojis(
        QStringLiteral("^(?:[\\x{1F000}-\\x{1FAFF}\\x{2600}-\\x{27BF}\\x{2B00}-\\x{2BFF}"
                       "\\x{1F1E6}-\\x{1F1FF}][\\x{FE0F}\\x{200D}\\x{1F3FB}-\\x{1F3FF}"
                       "\\x{E0020}-\\x{E007F}\\x{20E3}]*(?:\\x{200D}[\\x{1F000}-\\x{1FAFF}"
                       "\\x{2600}-\\x{27BF}][\\x{FE0F}\\x{1F3FB}-\\x{1F3FF}]*)*[%1]*)+$")
            .arg(ws()));
    if (!emojis.match(t).hasMatch())
        return 0;
    int count = 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, t);
    int previous = 0;
    while (finder.toNextBoundary() >= 0) {
        const int at = int(finder.position());
        QString cluster = t.mid(previous, at - previous);
        if (!cluster.remove(trim).isEmpty())
            ++count;
        previous = at;
    }
    return count;
}

std::optional<QString> lienSur(SegKind kind, const QString &text)
{
    switch (kind) {
    case SegKind::url: {
        const QString full = text.startsWith(QLatin1String("http"), Qt::CaseInsensitive)
                                 ? text
                                 : QStringLiteral("https://") + text;
        const QUrl url(full, QUrl::StrictMode);
        const QString scheme = url.scheme().toLower();
        if (!url.isValid() || url.host().isEmpty()
            || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
            return std::nullopt;
        return url.toString(QUrl::FullyEncoded);
    }
    case SegKind::email: {
        static const QRegularExpression ok(
            QStringLiteral("^[A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,}$"));
        if (!ok.match(text).hasMatch())
            return std::nullopt;
        return QStringLiteral("mailto:") + QString::fromLatin1(QUrl::toPercentEncoding(text, "@"));
    }
    case SegKind::phone: {
        QString digits;
        for (QChar c : text)
            if ((c >= QLatin1Char('0') && c <= QLatin1Char('9'))
                || (c == QLatin1Char('+') && digits.isEmpty()))
                digits += c;
        static const QRegularExpression ok(QStringLiteral("^\\+?[0-9]{3,20}$"));
        if (!ok.match(digits).hasMatch())
            return std::nullopt;
        return QStringLiteral("tel:") + QString::fromLatin1(QUrl::toPercentEncoding(digits, "+"));
    }
    default: return std::nullopt;
    }
}

}  // namespace brivo::conversation
