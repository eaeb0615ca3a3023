#pragma once

// The reading of what the user types as a space: a bare name on the service's own domain,
// or an address; and the routine that verifies an address, saves it and opens the sign-in.

#include <qcoro/qcorotask.h>

#include <QString>

#include <optional>

class QWidget;

namespace brivo::setup {

class SaisieEspace final {
public:
    SaisieEspace() = delete;

    // The bare space name, or a host possibly followed by ":" and a port.
    [[nodiscard]] static QString nettoyer(const QString &saisie);
    // A saved address as the field shows it: cleaned, with "http://" kept in front when the
    // address is plain http, so that the field reads back the same address.
    [[nodiscard]] static QString pourChamp(const QString &adresse);
    // A bare space name: no "." and no ":".
    [[nodiscard]] static bool estNom(const QString &saisie);
    // Scheme (http or https, https when none is typed) + "://" + host; never a path.
    [[nodiscard]] static QString url(const QString &saisie);
    [[nodiscard]] static QString hote(const QString &saisie);
    // The error to show, or none when the text can be opened.
    [[nodiscard]] static std::optional<QString> valider(const QString &saisie);
    // The scheme typed before "://" (lower case), empty when none.
    [[nodiscard]] static QString schemaSaisi(const QString &saisie);

    static inline const QString kVide = QStringLiteral("Saisis le nom de ton espace Brivo DAV.");
    static inline const QString kLettres = QStringLiteral(
        "Le nom de ton espace ne contient que des lettres sans accent, des chiffres et des "
        "tirets.");
    static inline const QString kNomInvalide =
        QStringLiteral("Ce nom d’espace n’est pas valide. Vérifie-le sur ton ordinateur.");
    [[nodiscard]] static QString adresseInvalide();
};

// The result of relierParAdresse: nothing, or the error text to show.
using ErreurLiaison = std::optional<QString>;

// Verifies the typed address, saves it, and opens the password sign-in on it: as the active
// server, or (ajout) beside the active one. Navigates only while `contexte` is still shown.
QCoro::Task<ErreurLiaison> relierParAdresse(QWidget *contexte, QString saisie, bool ajout = false);

// Texts of relierParAdresse.
namespace textes_liaison {
inline const QString kDejaDedans = QStringLiteral("Tu es déjà dans cet espace.");
inline const QString kNonVerifiee = QStringLiteral(
    "Cette adresse n’a pas pu être vérifiée. Vérifie-la et ta connexion internet, puis "
    "réessaie.");
[[nodiscard]] QString injoignable(const QString &hote);
[[nodiscard]] QString aucunEspace(const QString &hote);
}  // namespace textes_liaison

}  // namespace brivo::setup
