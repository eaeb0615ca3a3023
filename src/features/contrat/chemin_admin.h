#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace brivo {

// A segment or parameter of an admin path read as an integer: an optional "+" or "-" then
// decimal digits only (no spaces, no hexadecimal), within 64 bits.
[[nodiscard]] std::optional<std::int64_t> entierChemin(const QString &texte);

// One parsed web-admin path: what follows the leading "admin" segment, with its query and
// fragment.
struct CheminAdmin {
    QStringList segments;            // percent-decoded, empty segments dropped
    QMap<QString, QString> requete;  // form-decoded; the first of repeated names is kept
    QString fragment;

    // None when the text is not a URI reference whose first path segment is "admin".
    [[nodiscard]] static std::optional<CheminAdmin> lire(const QString &texte);
    // The integer at segment index, or none.
    [[nodiscard]] std::optional<std::int64_t> n(int index) const;
    // The query parameter, or none.
    [[nodiscard]] std::optional<QString> q(const QString &nom) const;
    // The query parameter read as an integer, or none.
    [[nodiscard]] std::optional<std::int64_t> qEntier(const QString &nom) const;
    // The fragment, none when empty.
    [[nodiscard]] std::optional<QString> fragmentOuRien() const;
};

// Query parameters in their order, decoded as HTML forms do ("+" is a space).
[[nodiscard]] QList<QPair<QString, QString>> pairesRequete(const QString &requeteEncodee);
// The same as a map; the first of repeated names wins.
[[nodiscard]] QMap<QString, QString> lireRequeteFormulaire(const QString &requeteEncodee);

}  // namespace brivo
