#pragma once

// The one reader of message text: segments (member and agent mentions, links, plain runs),
// inline mark-up and highlights as styled spans, the mentions a message carries, the first web
// link, the plain one-line preview and the emoji-only count. The patterns follow ECMAScript
// semantics ("\d" ASCII, "\s" with the Unicode spaces), written out for QRegularExpression.
// Offsets are UTF-16 code units.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <variant>
#include <vector>

namespace brivo::conversation {

enum class SegKind { plain, url, email, phone, mention, agent };

struct Segment {
    SegKind kind = SegKind::plain;
    QString text;
    std::int64_t userId = 0;  // mention
    QString agentKey;         // agent
    int start = 0;            // offset in the message
    bool operator==(const Segment &) const = default;
};

// The key of the agent a word (without "@") names, or none. Empty: no agents service.
using AgentLookup = std::function<std::optional<QString>(const QString &word)>;
using MentionName = std::function<std::optional<QString>(std::int64_t userId)>;

[[nodiscard]] std::vector<Segment> segments(const QString &text, const AgentLookup &agents = {});
[[nodiscard]] std::optional<QString> firstUrl(const QString &text);
[[nodiscard]] std::vector<std::int64_t> mentionIds(const QString &text);
[[nodiscard]] bool mentionneTous(const QString &text);
// The mention ids, then "tous" in a group whose text mentions everybody.
[[nodiscard]] std::vector<std::variant<std::int64_t, QString>> mentionsAEnvoyer(const QString &text,
                                                                                bool isGroup);

// One styled run of a shown message.
struct Span {
    enum Style : unsigned {
        none = 0,
        bold = 1,
        italic = 2,
        strike = 4,
        code = 8,
        link = 16,
        mention = 32,
        agent = 64,
        searchHit = 128,
        mark = 256,
    };
    QString text;
    unsigned style = none;
    SegKind kind = SegKind::plain;
    QString target;           // what a link opens (as written)
    std::int64_t userId = 0;  // mention
    QString agentKey;
    bool operator==(const Span &) const = default;
};

struct Highlights {
    QString query;
    QStringList marks;
};

[[nodiscard]] std::vector<Span> parseMessage(const QString &text, const MentionName &names = {},
                                             const Highlights &highlights = {},
                                             const AgentLookup &agents = {});

// The mention token, compiled once.
[[nodiscard]] const class QRegularExpression &jeton();
[[nodiscard]] QString plainPreview(const QString &text, const MentionName &names = {});
[[nodiscard]] int emojiOnlyCount(const QString &text);

// The address a tapped link opens, or none when it is not safe: http(s) as written ("www."
// gets "https://"), mailto: and tel: built from a validated, percent-encoded value.
[[nodiscard]] std::optional<QString> lienSur(SegKind kind, const QString &text);

// ECMAScript "\s" as a class body (for "[...]" and "[^...]").
inline constexpr const char *kEspaces =
    "\\t\\n\\x{0B}\\f\\r \\x{A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}\\x{202F}"
    "\\x{205F}\\x{3000}\\x{FEFF}";

}  // namespace brivo::conversation
