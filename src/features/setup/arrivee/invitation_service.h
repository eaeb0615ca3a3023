#pragma once

// Invitations: the link and its request, what the service says about the invitation, the
// refusal mapping, account creation with its device session, and the adoption of the space
// (made active, or added beside the active one).

#include "core/crypto/liaison_service.h"
#include "core/json/brivo_json.h"
#include "core/session/user_model.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <exception>
#include <optional>

#include <qcoro/qcorotask.h>

namespace brivo::setup {

struct DemandeInvitation {
    QString origine;
    QString jeton;
    [[nodiscard]] QString pageNavigateur() const;
};

// "^[A-Za-z0-9_-]{20,100}$"
[[nodiscard]] bool jetonInvitationValide(const QString &jeton);
[[nodiscard]] std::optional<DemandeInvitation> analyserLienInvitation(const QUrl &lien);
[[nodiscard]] std::optional<DemandeInvitation> demandeInvitationDepuis(const QString &hote,
                                                                       const QString &t);

struct InfosInvitation {
    QString email, firstName, lastName, inviteur;
    std::optional<QString> role;
    QString espace;
    QStringList projets;
    bool ndaRequis = false;
    int motDePasseMin = 8;
    [[nodiscard]] static InfosInvitation fromJson(const Json &json);
};

class RefusInvitation final : public std::exception {
public:
    RefusInvitation(QString message, QString code);
    [[nodiscard]] const QString &message() const { return message_; }
    [[nodiscard]] const QString &code() const { return code_; }
    // The codes that end on the refusal view after a submission.
    [[nodiscard]] bool final() const;
    [[nodiscard]] const char *what() const noexcept override { return what_.c_str(); }
    [[nodiscard]] static RefusInvitation depuis(std::exception_ptr erreur);

    static inline const QString kEchec =
        QStringLiteral("L’invitation n’a pas pu être ouverte. Réessaie dans un instant.");
    static inline const QString kInjoignable = QStringLiteral(
        "Impossible de joindre l’espace Brivo DAV. Vérifie ta connexion internet, puis réessaie.");
    static inline const QString kIntrouvable = QStringLiteral(
        "Cette invitation est introuvable. Ouvre le lien du dernier e-mail reçu, ou demande une "
        "nouvelle invitation.");
    static inline const QString kPassager = QStringLiteral(
        "L’espace Brivo DAV rencontre un problème passager. Réessaie dans un instant.");

private:
    QString message_;
    QString code_;
    std::string what_;
};

struct PaireJetons {
    QString access;
    QString refresh;
};

// What the adoption did with the space.
enum class IssueAdoption { Active, Ajoute };

class InvitationService final {
public:
    InvitationService() = delete;
    static inline const QString kNoteSansCle = QStringLiteral(
        "Ton compte n’a pas encore de clé de chiffrement : l’app te proposera d’en créer une.");

    static QCoro::Task<InfosInvitation> consulter(QString adresse, QString jeton);
    // Creates the account, then exchanges its tokens for a device session when the service
    // agrees (silently keeping the account's own tokens otherwise).
    static QCoro::Task<PaireJetons> accepter(QString adresse, QString jeton, QString motDePasse,
                                             QString nom, QString prenom);
    // Saves the space and either makes it active with the session (stopping the previous
    // user's services) or, while another space stays active with a user, only stores its
    // tokens beside it. Both mark the team welcome for that space.
    static QCoro::Task<std::pair<IssueAdoption, SavedServer>> adopter(InstanceVerifiee instance,
                                                                      PaireJetons jetons,
                                                                      UserModel user);
};

}  // namespace brivo::setup
