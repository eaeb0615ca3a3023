#pragma once

// The chat conversation the user is looking at, and whether the app is in front; the server
// learns it over the realtime hub, and the notification service skips that conversation.

#include <QString>

#include <cstdint>
#include <optional>
#include <utility>

namespace brivo {

class NotificationFocus final {
public:
    NotificationFocus() = delete;

    // "dm" or "group", and the conversation id.
    static std::optional<std::pair<QString, std::int64_t>> conversationRegardee;

    static void premierPlan(bool enFront);
    [[nodiscard]] static bool enFront();
    [[nodiscard]] static std::optional<QString> filCourant();
    [[nodiscard]] static bool regarde(const std::optional<QString> &fil);
    // The conversation screen opened: it takes the focus and tells the server.
    static void ouvrir(const QString &genre, std::int64_t id);
    // The conversation screen closed: forgets the focus only when it is still this one.
    static void sortir(const QString &genre, std::int64_t id);
    static void signaler();
    static void reinitialiser();  // tests
};

}  // namespace brivo
