#pragma once

#include <QMap>
#include <QString>
#include <QUrl>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace brivo {

// The gestures the desktop's quick actions ask of the app.
inline const QStringList kGestesSysteme = {QStringLiteral("creer"),   QStringLiteral("sivane"),
                                           QStringLiteral("message"), QStringLiteral("consulter"),
                                           QStringLiteral("scanner"), QStringLiteral("note")};

// The "dadididi://admin" link of a web-admin address, with the instance host; none when the
// address is not under "/admin".
[[nodiscard]] std::optional<QString> lienSysteme(const QString &adresse, const QString &instance);
// The search domain of a host and user.
[[nodiscard]] QString domaineSpotlight(const QString &hote,
                                       std::optional<std::int64_t> utilisateur = std::nullopt);
// "/action/<gesture>?..." for a "dadididi://action/<gesture>" link; none otherwise.
[[nodiscard]] std::optional<QString> emplacementActionSysteme(const QUrl &uri);
// A "dadididi://admin" link as the https address of its instance; any other link unchanged.
[[nodiscard]] QUrl lienSystemeVersHttps(const QUrl &uri);
[[nodiscard]] bool estActionSysteme(const QString &location);
// Two or more labels of lower-case letters, digits and inner hyphens.
[[nodiscard]] bool hoteValide(const QString &hote);

// One parsed action location.
struct ActionSysteme {
    QString geste;
    QMap<QString, QString> parametres;
    QString texte;  // "texte", trimmed

    [[nodiscard]] static std::optional<ActionSysteme> lire(const QString &location);
    [[nodiscard]] QString parametre(const QString &nom) const { return parametres.value(nom); }
};

// Lower case, accents removed ("œ" -> "o", "æ" -> "a"), white space collapsed and trimmed.
[[nodiscard]] QString normaliserNom(const QString &texte);

// The one element whose name matches, trying equality, then "name + space" prefix, then a
// whole word, then containment; none when no test or an ambiguous test matches.
template <typename T>
[[nodiscard]] std::optional<T> trouverConversation(const QString &nom,
                                                   const std::vector<T> &elements,
                                                   const std::function<QString(const T &)> &nomDe)
{
    const QString n = normaliserNom(nom);
    if (n.isEmpty())
        return std::nullopt;
    const std::function<bool(const QString &)> tests[] = {
        [&n](const QString &x) { return x == n; },
        [&n](const QString &x) { return x.startsWith(n + u' '); },
        [&n](const QString &x) { return x.split(u' ').contains(n); },
        [&n](const QString &x) { return x.contains(n); }};
    for (const auto &test : tests) {
        std::vector<const T *> trouves;
        for (const T &e : elements)
            if (test(normaliserNom(nomDe(e))))
                trouves.push_back(&e);
        if (trouves.size() == 1)
            return *trouves.front();
        if (trouves.size() > 1)
            return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace brivo
