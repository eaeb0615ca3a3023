#pragma once

// The notification settings as the service holds them, the registered push devices, and what
// the settings screen reads of them.

#include "core/json/brivo_json.h"
#include "design/theme/brivo_theme.h"

#include <QDateTime>
#include <QMap>
#include <QString>

#include <optional>
#include <vector>

namespace brivo::notifications {

struct Prereglage {
    QString cle, libelle, description;
};

struct ReglageNotification {
    QString cle, libelle, description;
    bool actif = false, defaut = false, verrouille = false;
    QString raisonVerrou;
};

struct GroupeReglages {
    QString cle, libelle, icone;
    std::vector<ReglageNotification> reglages;
    [[nodiscard]] std::vector<ReglageNotification> modifiables() const;
};

struct SocieteReglage {
    std::int64_t id = 0;
    QString nom;
    bool actif = true;
};

struct BoiteSuivie {
    QString adresse, nom, genre = QStringLiteral("perso"), libelle;
    bool actif = false;
};

using Changements = QMap<QString, bool>;

struct ReglagesNotifications {
    std::vector<Prereglage> prereglages;
    std::optional<QString> prereglage;
    std::vector<GroupeReglages> groupes;
    std::vector<SocieteReglage> societes;
    std::vector<BoiteSuivie> boites;

    // Throws BrivoApiError when the answer is not an object or lacks a required key.
    [[nodiscard]] static ReglagesNotifications fromJson(const Json &json);
    // The optimistic copy shown while a save runs.
    [[nodiscard]] ReglagesNotifications avec(const Changements &types, const Changements &societes,
                                             const Changements &boites) const;
};

struct AppareilPush {
    QString plateforme = QStringLiteral("ios");
    bool actif = false;
    QString jetonFin;
    std::optional<QDateTime> dernierSucces;
    QString derniereErreur, derniereErreurMessage;
};

struct EtatAppareils {
    bool configure = false;
    std::vector<AppareilPush> appareils;
    [[nodiscard]] static EtatAppareils fromJson(const Json &json);
};

// This computer among the devices: never a VoIP one, never one whose token end is empty.
[[nodiscard]] std::optional<AppareilPush> cetAppareil(const std::optional<QString> &jeton,
                                                      const std::optional<EtatAppareils> &etat);

struct BadgeReception {
    QString libelle;
    BrivoTone ton = BrivoTone::Neutral;
};
[[nodiscard]] BadgeReception badgeReception(const std::optional<EtatAppareils> &etat,
                                            const std::optional<QString> &jeton);

}  // namespace brivo::notifications
