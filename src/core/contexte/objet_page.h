#pragma once

// The object a detail screen shows, handed to the assistant with its request, and the
// workspace badge that the server attaches to some objects.

#include "core/json/brivo_json.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace brivo {

struct ObjetPage {
    QString type;     // a-z 0-9 _ . -, at most 40
    QString id;       // A-Z a-z 0-9 _ : . -, at most 40
    QString libelle;  // single spaces, at most 160

    [[nodiscard]] Json toJson() const;
    bool operator==(const ObjetPage &) const = default;

    // The bounded object; nullopt when the kind is empty or both id and title are.
    [[nodiscard]] static std::optional<ObjetPage> borne(const QString &type, const Json &id,
                                                        const Json &libelle);
    // Records that the screen `element` shows this object, replacing its previous declaration.
    static void declarer(QObject *element, const QString &type, const Json &id,
                         const Json &libelle);
    // The object of the page really visible now: the newest declaration whose element still
    // exists and is shown.
    [[nodiscard]] static std::optional<ObjetPage> courant();
    // The body with "objet" added when there is a visible object and the body has none.
    [[nodiscard]] static std::optional<Json> pourDemande(const std::optional<Json> &corps);

    // Whether an element is on the visible page. By default its "visible" property (a widget
    // hidden itself or through an ancestor, as in an inactive tab or a covered route).
    using Filtre = std::function<bool(QObject *)>;
    static void setFiltre(Filtre filtre);
    // Forgets every declaration (tests).
    static void oublierTout();
};

// The workspace badge of an object.
struct ProjetObjet {
    std::optional<std::int64_t> id;
    QString name;
    QString color;
    QString initials;
    QString logoUrl;

    bool operator==(const ProjetObjet &) const = default;

    [[nodiscard]] static std::optional<ProjetObjet> fromJson(const Json &value);
    // The badge of an object: absent without "workspace_badge", the company badge when that
    // member is null or unusable.
    [[nodiscard]] static std::optional<ProjetObjet> deLObjet(const Json &objet);

    static inline const QString kEntreprise = QStringLiteral("Entreprise");
};

}  // namespace brivo
