#pragma once

// Runner's side of "brivo/cle_biometrique" and "brivo/cles_acces". This desktop has neither a
// keychain guarded by biometrics nor a platform passkey authenticator: the state says so, a
// secret is never stored nor found there, and a passkey ceremony answers "indisponible" once
// its arguments are checked.

#include "core/channels/method_channel.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace brivo::runner {

class BrivoIdentite final {
public:
    BrivoIdentite() = delete;

    static inline const QString kCanalCle = QStringLiteral("brivo/cle_biometrique");
    static inline const QString kCanalCles = QStringLiteral("brivo/cles_acces");
    static inline const QString kIndisponible = QStringLiteral("indisponible");
    // No keychain that biometrics guard (the keychain's "not available" status).
    static constexpr qint64 kStatutIndisponible = -25291;

    static void enregistrer(BinaryMessenger *messagerie);
    [[nodiscard]] static MethodResult cleBiometrique(const MethodCall &appel);
    [[nodiscard]] static MethodResult clesAcces(const MethodCall &appel);
    // base64url or base64, with or without padding; none outside the alphabet.
    [[nodiscard]] static std::optional<QByteArray> decoder(const QString &texte);
};

}  // namespace brivo::runner
