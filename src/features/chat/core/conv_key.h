#pragma once

// The key of one conversation: a direct conversation with a colleague or a group.

#include <QHashFunctions>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace brivo::chat {

enum class ConvKind { dm, group };

struct ConvKey {
    ConvKind kind = ConvKind::dm;
    std::int64_t id = 0;

    [[nodiscard]] static ConvKey dm(std::int64_t id) { return {ConvKind::dm, id}; }
    [[nodiscard]] static ConvKey group(std::int64_t id) { return {ConvKind::group, id}; }

    [[nodiscard]] bool isGroup() const { return kind == ConvKind::group; }
    // "dm:7" or "g:12": database rows, outbox, drafts.
    [[nodiscard]] QString tag() const;
    // "dm" or "group": REST paths.
    [[nodiscard]] QString genre() const;
    // "chat-dm-7" or "chat-groupe-12": notification threads.
    [[nodiscard]] QString threadId() const;
    [[nodiscard]] QString toString() const { return tag(); }

    [[nodiscard]] static std::optional<ConvKey> parse(const std::optional<QString> &text);

    bool operator==(const ConvKey &) const = default;
    auto operator<=>(const ConvKey &) const = default;
};

inline size_t qHash(const ConvKey &k, size_t seed = 0)
{
    return qHashMulti(seed, int(k.kind), k.id);
}

}  // namespace brivo::chat

template <>
struct std::hash<brivo::chat::ConvKey> {
    size_t operator()(const brivo::chat::ConvKey &k) const noexcept
    {
        return std::hash<std::int64_t>()(k.id) * 31u + size_t(k.kind);
    }
};
