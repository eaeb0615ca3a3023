#pragma once

#include "core/json/brivo_json.h"

#include <QString>

#include <optional>

namespace brivo {

// One thing to do, as the service's "à faire" endpoints describe it.
struct ElementAFaire {
    QString gravite = QStringLiteral("info");  // "danger", "attention" or informational
    QString genre;
    QString texte;
    QString detail;
    std::optional<QString> montant;  // already formatted; none when absent
    QString url;
    QString action;  // label of the item's button; empty: no button
    QString icone;   // glyph key
    QString module;
    bool primaire = false;
    std::optional<Json> cible;  // an object, none otherwise

    [[nodiscard]] static ElementAFaire fromJson(const Json &json);
    // Détail and montant joined by " · ", the amount's spaces made non-breaking.
    [[nodiscard]] QString sousTitre() const;
};

// One key figure of a module dashboard.
struct ChiffreModule {
    QString libelle;
    QString valeur;
    QString sous;
    QString url;
    bool fort = false;    // only for the boolean true
    bool alerte = false;  // only for the boolean true

    [[nodiscard]] static ChiffreModule fromJson(const Json &json);
};

// The 24-unit glyph of a to-do item: its key's glyph, else the warning triangle for "danger"
// and the clock otherwise.
[[nodiscard]] QString symboleAFaire(const QString &icone, const QString &gravite);

}  // namespace brivo
