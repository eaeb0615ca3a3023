#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>

#include "core/json/brivo_json.h"

namespace brivo {

// A hot key: a logical key or a physical key (USB HID usage, page and usage as one number),
// modifiers among "alt", "capsLock", "control", "fn", "meta", "shift", and a scope.
struct RaccourciClavier {
    static constexpr std::int64_t kUsageEspace = 458796;

    QString identifiant;
    std::optional<std::int64_t> keyId;
    std::optional<std::int64_t> usageCode;
    QStringList modificateurs;
    QString portee = QStringLiteral("system");

    // Option + Space, system-wide, with an identifier made once.
    [[nodiscard]] static const RaccourciClavier &parDefaut();
    // None when neither "keyId" nor "usageCode" names a key (the stored value is then ignored).
    [[nodiscard]] static std::optional<RaccourciClavier> lire(const Json &json);
    [[nodiscard]] Json versJson() const;
    // "⌥ Espace", "⇧⌘K"...
    [[nodiscard]] QString libelle() const;
    bool operator==(const RaccourciClavier &) const = default;
};

// The tray's view of the Mac's AI workstation.
struct EtatPoste {
    struct Demande {
        QString id;
        QString prenom;
        QString titre;
        QString libelle;
    };
    bool iaLocaleActive = true;
    bool connecte = false;
    bool autorise = false;
    bool enPause = false;
    std::optional<QDateTime> finPause;
    int enCours = 0;
    std::optional<Demande> courante;
    int enFile = 0;  // requests held by the activity, the current one included
};

// "9 h", "14 h05", "demain 8 h".
[[nodiscard]] QString heureTray(const QDateTime &t, const QDateTime &maintenant);
// The workstation's status line of the tray menu.
[[nodiscard]] QString etatPosteTexte(const EtatPoste &etat, const QDateTime &maintenant);
// The pause "Jusqu’à demain": until tomorrow 08:00 local time, in seconds.
[[nodiscard]] std::int64_t secondesJusquADemain(const QDateTime &maintenant);

}  // namespace brivo
