#pragma once

// The payload of a notification, read the same way from realtime frames, remote pushes and the
// app's own local notifications, and written back into the local notifications it shows.

#include "core/json/brivo_json.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>

namespace brivo {

// The integer reading of payloads: an integer as is, another number truncated, anything else
// read as text and parsed as a decimal integer.
[[nodiscard]] std::optional<std::int64_t> devInt(const Json *value);
// True for the boolean true, the number 1 and the texts "true" and "1".
[[nodiscard]] bool drapeauPush(const Json *value);
// The value as text; none when missing or null.
[[nodiscard]] std::optional<QString> textePush(const Json *value);
// The payload with the entries of its "data" object copied to the top level where missing.
[[nodiscard]] Json fusionnerData(const Json &payload);

// The development question of a push.
struct PushDev {
    std::int64_t demandeId = 0;
    QString demandeSorte;
    std::optional<std::int64_t> chantierId;
    QString question;
    std::array<QString, 4> options;  // by position, empty when missing

    // None without an integer "demande_id" (the payload already merged).
    [[nodiscard]] static std::optional<PushDev> depuis(const Json &payload);
    void versJson(Json &out) const;
};

struct DonneesPush {
    QString category = QStringLiteral("system");
    QString notificationType;
    QString targetUrl;
    std::optional<std::int64_t> notificationId;
    std::optional<QString> threadId;
    std::optional<QString> meetingId;
    std::optional<QString> meetingTitle;
    bool sendVoip = false;
    std::optional<QString> conversationType;
    std::optional<std::int64_t> conversationId;
    std::optional<std::int64_t> analyseId;
    std::optional<std::int64_t> tacheId;
    std::optional<QString> planId;
    bool planValidable = false;
    std::optional<std::int64_t> espaceId;
    std::optional<QString> prenom;
    QStringList instanceHotes;
    std::optional<PushDev> dev;
    std::optional<std::int64_t> travailId;
    std::optional<QString> hebergAction;
    std::optional<std::int64_t> serviceId;
    std::optional<std::int64_t> prId;
    std::optional<std::int64_t> filId;
    std::optional<std::int64_t> deploiementId;
    std::optional<std::int64_t> executionId;
    std::optional<QString> actionPublication;
    std::optional<std::int64_t> publicationId;
    std::optional<std::int64_t> versionOtaId;
    std::optional<std::int64_t> projetId;

    // Never fails: missing keys and wrong types read as none or the default.
    [[nodiscard]] static DonneesPush depuis(const Json &payload);
    [[nodiscard]] Json versJson() const;

    [[nodiscard]] bool estMessage() const;
    // The conversation thread: "chat-dm-<id>", "chat-groupe-<id>" or the thread id given.
    [[nodiscard]] std::optional<QString> fil() const;
    // The notification belongs to the active server.
    [[nodiscard]] bool deLInstanceActive() const;
};

}  // namespace brivo
