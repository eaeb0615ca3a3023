#pragma once

// One pairing request, from a pairing link or from a code typed on the code screen. It
// travels with the navigation as a QVariant.

#include "core/crypto/secret_bytes.h"
#include "core/liaison/lien_liaison.h"

#include <QMetaType>
#include <QString>

#include <optional>

namespace brivo {

struct DemandeLiaison {
    QString adresse;
    std::optional<QString> jeton;       // link requests only
    std::optional<SecretBytes> secret;  // link requests only, 32 bytes
    std::optional<QString> code;        // code requests only, 8 characters of A-Z and 0-9

    [[nodiscard]] static DemandeLiaison qr(const LienLiaison &lien);
    [[nodiscard]] static DemandeLiaison depuisCode(const QString &adresse, const QString &code);

    // The link token, else the address, "#" and the code: one pairing screen per fingerprint.
    [[nodiscard]] QString empreinte() const;
    [[nodiscard]] bool parCode() const { return code.has_value(); }
};

}  // namespace brivo

Q_DECLARE_METATYPE(brivo::DemandeLiaison)
