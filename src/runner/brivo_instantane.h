#pragma once

#include <QDateTime>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

namespace brivo::runner {

// The home snapshot that App writes for the native surfaces, stored unparsed under
// "systeme_instantane". Reading is strict: one ill-typed or missing required key makes the
// whole snapshot unreadable.
struct BrivoInstantane {
    struct Ligne {
        QString titre;
        std::optional<QString> detail, symbole, gravite, lien;
        bool operator==(const Ligne &) const = default;
    };
    struct Rendezvous {
        QString titre;
        std::optional<QString> detail, debut, jour, heure;
        QString genre;
        std::optional<bool> enCours;
        std::optional<QString> lien, rejoindre;
        bool operator==(const Rendezvous &) const = default;
    };
    struct NonLu {
        QString nom;
        std::optional<QString> quand;
        std::optional<qint64> nombre;
        std::optional<QString> lien;
        bool operator==(const NonLu &) const = default;
    };
    struct Chiffre {
        QString cle, libelle, valeur;
        std::optional<QString> contexte, niveau, lien;
        bool operator==(const Chiffre &) const = default;
    };
    template <typename T>
    struct Bloc {
        qint64 total = 0;
        std::vector<T> items;
        std::optional<QString> lien;
        bool operator==(const Bloc &) const = default;
    };

    static inline const QString kCle = QStringLiteral("systeme_instantane");

    qint64 v = 0;
    QString hote;
    std::optional<QString> espace, projet;
    QString maj;
    std::optional<QString> prenom;
    bool gerant = false;
    std::optional<Bloc<Ligne>> journee;
    std::optional<Bloc<Rendezvous>> agenda;
    std::optional<Bloc<NonLu>> conversations, courriels;
    std::optional<std::vector<Chiffre>> chiffres;

    bool operator==(const BrivoInstantane &) const = default;

    // The stored snapshot, or nothing when none is stored or it cannot be read.
    [[nodiscard]] static std::optional<BrivoInstantane> lire();
    [[nodiscard]] static std::optional<BrivoInstantane> depuisTexte(const QString &json);
    [[nodiscard]] nlohmann::ordered_json versJson() const;
    // ISO 8601 with a zone (fractional seconds or not), else the first 19 characters as a
    // local date and time.
    [[nodiscard]] static std::optional<QDateTime> lireDate(const QString &texte);
    // Appointments in progress or still to come at apres, in stored order.
    [[nodiscard]] std::vector<Rendezvous> prochains(const QDateTime &apres) const;
};

}  // namespace brivo::runner
