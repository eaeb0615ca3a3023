#pragma once

#include "core/json/brivo_json.h"
#include "design/components/brivo_a_faire.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace brivo {

// The home's to-do block.
struct AFaireAccueil {
    std::vector<ElementAFaire> items;
    std::int64_t total = 0;
    std::int64_t plus = 0;
    std::optional<QString> url;

    [[nodiscard]] static AFaireAccueil fromJson(const std::optional<Json> &json);
};

// One line of the home's day overview.
struct LigneJournee {
    QString genre;  // "event", "visio", or another kind that is not an appointment
    QString titre;
    QString detail;
    QString heure;  // the time as displayed ("14h30")
    bool enCours = false;
    QString meetingId;
    QString url;
};

// One item of the calendar's upcoming groups.
struct ElementProchain {
    QString genre;
    QString titre;
    QString meta;
    QDate jour;
    QString heure;
    bool journee = false;  // all day
    bool enCours = false;
    QString meetingId;
};

struct GroupeProchains {
    QString libelle;
    bool retard = false;
    std::vector<ElementProchain> elements;
};

// One mail of the home's mail card.
struct CourrielAccueil {
    QString nom;
    QString expediteur;  // the sender's address
    QString quand;
    QString url;
    QString adresse;  // the mailbox
    QString uid;
    bool nonLu = true;
};

struct CarteCourriels {
    std::int64_t nonLus = 0;
    std::vector<CourrielAccueil> courriels;
};

// What the snapshot takes from one home load.
struct TableauAccueil {
    AFaireAccueil aFaire;
    std::vector<LigneJournee> journee;
    std::optional<CarteCourriels> courriels;
    std::optional<QString> projet;  // the header's project name
    QString prenom;                 // the header's first name, empty when none
};

// One conversation with unread messages.
struct NonLuSysteme {
    QString nom;
    std::optional<QDateTime> quand;
    std::int64_t nombre = 1;
    bool groupe = false;
    std::int64_t id = 0;
};

// The home snapshot of one user on one host, as the native surfaces read it.
struct EtatInstantane {
    QString hote;
    std::int64_t utilisateurId = 0;
    Json blocs =
        Json::object();  // insertion-ordered blocks, plus "projet" and "prenom" until written
    std::optional<QDateTime> agendaMaj;

    // The document: "v", "hote", "projet", "maj", "prenom", "gerant", then the blocks.
    [[nodiscard]] Json json(bool gerant, const std::optional<QString> &prenom,
                            const std::optional<QString> &projet) const;
};

[[nodiscard]] Json blocJournee(const AFaireAccueil &aFaire, const QString &hote);
[[nodiscard]] Json blocAgendaDuJour(const std::vector<LigneJournee> &lignes, const QString &hote);
[[nodiscard]] Json blocAgendaProchains(const std::vector<GroupeProchains> &groupes,
                                       const QString &hote);
[[nodiscard]] std::optional<Json> blocCourriels(const std::optional<CarteCourriels> &carte,
                                                const QString &hote);
[[nodiscard]] std::optional<Json> blocChiffres(const Json &valeur, const QString &hote);
[[nodiscard]] Json blocConversations(const std::vector<NonLuSysteme> &nonLus, const QString &hote,
                                     std::int64_t total);
// The hour and minute at the start of a time text ("14h30", "9:05"), on that day; none otherwise.
[[nodiscard]] std::optional<QDateTime> aHeure(const QDate &jour, const QString &texte);

}  // namespace brivo
