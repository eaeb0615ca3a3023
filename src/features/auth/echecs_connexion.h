#pragma once

// How a failed sign-in reads: answered or not, its status and body; and the message and retry
// offer of each sign-in path (password, a further space, passkey). Each path has its own
// table: they are not merged.

#include "core/json/brivo_json.h"

#include <QString>

#include <exception>
#include <optional>

namespace brivo::auth {

struct EchecConnexion {
    bool http = false;                      // an HTTP failure, answered or not
    std::optional<int> status;              // none: no answer (network failure, time-out)
    std::optional<Json> corps;              // the answer's JSON body
    std::optional<QString> codePlateforme;  // a platform error's code (passkeys)

    [[nodiscard]] static EchecConnexion lire(std::exception_ptr erreur);
    // The body's "detail" when it is a non-empty text.
    [[nodiscard]] std::optional<QString> detailTexte() const;
    // The first element of the body's "detail" when it is a non-empty list.
    [[nodiscard]] std::optional<QString> premierDetail() const;
};

struct MessageEchec {
    std::optional<QString> texte;
    bool reessayer = false;
    bool activation = false;  // the device activation takes over, without a message
    bool operator==(const MessageEchec &) const = default;
};

namespace textes {
inline const QString kIdentifiants = QStringLiteral(
    "E-mail ou mot de passe incorrect. Vérifie-les, ou touche « Mot de passe oublié ? ».");
inline const QString kTropDEssais =
    QStringLiteral("Trop d’essais d’affilée. Patiente une minute, puis réessaie.");
inline const QString kInjoignable = QStringLiteral(
    "Impossible de joindre ton espace Brivo DAV. Vérifie ta connexion internet (Wi-Fi ou "
    "données mobiles), puis réessaie.");
inline const QString kPassager = QStringLiteral(
    "Ton espace Brivo DAV rencontre un problème passager. Réessaie dans un instant.");
inline const QString kInattendue = QStringLiteral(
    "La connexion a échoué de façon inattendue. Réessaie ; si ça continue, préviens ton "
    "administrateur.");
inline const QString kPasStaff = QStringLiteral(
    "Ce compte n’a pas accès à l’administration. Demande à un administrateur de ton espace de "
    "t’y inviter.");
inline const QString kCleInjoignable = QStringLiteral(
    "Impossible de joindre ton espace Brivo DAV. Vérifie ta connexion internet, puis "
    "réessaie.");
inline const QString kCleIndisponible = QStringLiteral(
    "Les clés d’accès demandent iOS 16 ou macOS 13. Connecte-toi avec ton mot de passe.");
inline const QString kCleRefusee = QStringLiteral(
    "Aucune clé d’accès utilisable pour cet espace sur cet appareil. Connecte-toi avec ton mot "
    "de passe, puis ajoute une clé dans Mon profil › Sécurité.");
inline const QString kAucunIdentifiant = QStringLiteral(
    "Aucun identifiant n’est mémorisé sur ce téléphone. Saisis ton e-mail et ton mot de passe.");
[[nodiscard]] QString echecStatut(int status);
[[nodiscard]] QString injoignableEspace(const QString &nom);
[[nodiscard]] QString echecEspace(const QString &nom, int status);
}  // namespace textes

// The password sign-in to the active server.
[[nodiscard]] MessageEchec messageConnexion(const EchecConnexion &echec, bool avecServeur);
// The sign-in to a further space, named `nom`.
[[nodiscard]] MessageEchec messageAjout(const EchecConnexion &echec, const QString &nom);
// The passkey sign-in; none: no message (the failure goes to the error reporter).
[[nodiscard]] std::optional<MessageEchec> messageCleAcces(const EchecConnexion &echec);

}  // namespace brivo::auth
