#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "core/json/brivo_json.h"

namespace brivo {

// One application of a company's catalogue.
struct ApplicationSociete {
    QString cle, nom, accroche, prerequis;
    bool ouverte = false;
    [[nodiscard]] static ApplicationSociete fromJson(const Json &json);
};

// A trade and the applications it suggests.
struct MetierSociete {
    QString cle, nom, description;
    QStringList applications;
    [[nodiscard]] static MetierSociete fromJson(const Json &json);
};

// A company's (or a project's) application catalogue as the service returns it.
struct ApplicationsSociete {
    struct Socle {
        QString cle, nom, accroche;
    };
    QString societe;
    std::vector<ApplicationSociete> applications;
    std::vector<Socle> socle;
    std::vector<MetierSociete> metiers;

    [[nodiscard]] static ApplicationsSociete fromJson(const Json &json);
    // Keys of the enabled applications, in catalogue order.
    [[nodiscard]] QStringList ouvertes() const;
    // "Toujours inclus : A, B." or "" without base applications.
    [[nodiscard]] QString phraseSocle() const;
    // The trade's keys that the catalogue knows, in the trade's order, each once.
    [[nodiscard]] QStringList selonMetier(const MetierSociete &metier) const;
    // The first trade whose applications are exactly these keys (any order).
    [[nodiscard]] std::optional<MetierSociete> metierDe(const QStringList &cles) const;
};

// The module key of a "/m/<key>" path (percent-decoded), or none.
[[nodiscard]] std::optional<QString> moduleDuChemin(const std::optional<QString> &chemin);

}  // namespace brivo
