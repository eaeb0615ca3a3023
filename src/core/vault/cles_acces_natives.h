#pragma once

// Passkeys: the service's options, the platform's ceremony through the channel
// "brivo/cles_acces", and the WebAuthn JSON sent back. Where no platform authenticator answers
// the channel, the ceremony fails with the platform error "indisponible".

#include "core/api/http_client.h"
#include "core/channels/channel_value.h"
#include "core/json/brivo_json.h"

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace brivo {

class ClesAccesNatives final {
public:
    ClesAccesNatives() = delete;

    static inline const QString kCanal = QStringLiteral("brivo/cles_acces");
    static inline const QString kIndisponible = QStringLiteral("indisponible");

    // Signs in with a passkey: the answer holding "access" and "refresh", or none when the
    // user cancelled. HTTP failures and platform errors (ChannelError) are thrown.
    static QCoro::Task<std::optional<Json>> connecter(std::shared_ptr<HttpClient> client);
    // Adds a passkey to the signed-in account; false when the user cancelled.
    static QCoro::Task<bool> ajouter(std::shared_ptr<HttpClient> client, QString motDePasse,
                                     QString nom);
    // The WebAuthn credential of a native result (registration when it has an attestation).
    [[nodiscard]] static Json credential(const ChannelMap &natif);
};

}  // namespace brivo
