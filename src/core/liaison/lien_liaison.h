#pragma once

// Pairing links and codes as they reach this computer: the QR link, its form in the app's
// scheme, the 8-character code, and the rule for addresses that come from outside.

#include "core/crypto/secret_bytes.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>
#include <variant>

namespace brivo {

// A pairing link: the server's origin, the request's token and the 32-byte secret.
struct LienLiaison {
    QString origine;
    QString jeton;
    SecretBytes secret;
};

enum class RefusLien {
    pasUnLien,     // not a web link
    adresseSeule,  // a web address that is not a pairing link
    incomplet,     // a pairing link with a bad or missing token or secret
};

using AnalyseLien = std::variant<LienLiaison, RefusLien>;

inline constexpr int kTailleSecretLiaison = 32;

// Whether an address that arrived from outside (a link) may be followed: https, or plain http
// only towards this machine's loopback (a local service). Typed addresses do not go through
// this rule.
[[nodiscard]] bool adresseExterieureAcceptee(const QUrl &url);

[[nodiscard]] AnalyseLien analyserLienLiaison(const QString &text);
// "dadididi://connecter?hote=...#j=...&s=..." as its web link; none for anything else.
[[nodiscard]] std::optional<QString> lienLiaisonDepuisSchema(const QUrl &uri);
// base64url with optional padding; none for the empty text, another alphabet or bad data.
[[nodiscard]] std::optional<QByteArray> decoderB64Url(const QString &text);
// Upper case, every character other than A-Z and 0-9 removed.
[[nodiscard]] QString normaliserCode(const QString &text);

}  // namespace brivo
