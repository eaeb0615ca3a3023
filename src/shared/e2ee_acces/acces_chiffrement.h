#pragma once

// The encryption access sheet: creates the user's end-to-end key, unlocks it with the
// encryption password (or a password kept behind biometrics), reopens it with the recovery
// phrase, and shows the new phrase once. The panel shown over locked content opens it.

#include "core/session/user_model.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace brivo {

class BrivoButton;
class BrivoField;

namespace acces_textes {
inline const QString kInjoignable = QStringLiteral(
    "Impossible de joindre ton espace Brivo DAV. Vérifie ta connexion internet, puis réessaie.");
inline const QString kMessageVerrou = QStringLiteral(
    "Pour les ouvrir, tape ton mot de passe de chiffrement : celui que tu as choisi pour protéger "
    "tes fichiers, différent de ton mot de passe de connexion.");
inline const QString kTitreVerrou = QStringLiteral("Tes données sont protégées sur cet appareil");
}  // namespace acces_textes

// Answers true when the key is unlocked after the sheet (at once when it already was).
QCoro::Task<bool> ouvrirChiffrement(QWidget *context, UserModel user, bool auDemarrage = false,
                                    bool recuperer = false);
// Offers the sheet once per run, unless the user asked not to be asked at start-up.
QCoro::Task<void> proposerChiffrementAuDemarrage(QWidget *context, UserModel user);
[[nodiscard]] QString _cleRefus(std::int64_t userId);
// Forgets that the start-up offer was made (tests).
void reinitialiserPropositionChiffrement();

// The sheet's content; it says when it is done through `termine`.
class AccesChiffrement final : public QWidget {
    Q_OBJECT
public:
    enum class Mode { acces, recuperer, sequence };
    struct Options {
        UserModel user;
        bool creation = false;
        bool auDemarrage = false;
        bool recuperer = false;
    };
    explicit AccesChiffrement(Options options, QWidget *parent = nullptr);
    ~AccesChiffrement() override;

    // How "Enregistrer…" hands the phrase's text on (the system has no share sheet here: by
    // default a text file the user picks, readable by the user only).
    using Partager = std::function<void(QWidget *context, QString texte, QString sujet)>;
    static Partager &partager();

    [[nodiscard]] Mode mode() const { return mode_; }
    [[nodiscard]] const std::optional<QString> &erreur() const { return erreur_; }
    [[nodiscard]] bool occupe() const { return occupe_; }
    [[nodiscard]] bool masque() const { return masque_; }
    [[nodiscard]] const QStringList &sequence() const { return sequence_; }
    [[nodiscard]] bool biometrieOfferte() const { return biometrieOfferte_; }
    [[nodiscard]] BrivoField *champMotDePasse() const { return motDePasse_; }
    [[nodiscard]] BrivoField *champConfirmation() const { return confirmation_; }
    [[nodiscard]] BrivoField *champCode() const { return code_; }
    [[nodiscard]] BrivoButton *boutonTerminer() const { return terminer_; }
    // The phrase's readable form and the text handed to "Enregistrer…".
    [[nodiscard]] QString texteAPartager() const;

    // The user's gestures.
    void soumettre();
    void rouvrir();
    void oublie();
    void revenir();
    void basculerMasque();
    void cocherEnLieuSur(bool coche);
    void copier();
    void enregistrer();
    void plusTard();
    void nePlusProposer();
    void finir();

signals:
    void termine(bool ouvert);

private:
    void construire();
    QCoro::Task<void> preparerBiometrie();
    QCoro::Task<void> valider(QString motDePasse, bool depuisBiometrie);
    QCoro::Task<void> deverrouillerBiometrie();
    QCoro::Task<void> recuperer(QString nouveau, QString code);
    QCoro::Task<void> offrirBiometrie(QString motDePasse);
    void setOccupe(bool occupe);

    Options o_;
    Mode mode_;
    std::optional<QString> erreur_;
    QStringList sequence_;
    bool enLieuSur_ = false;
    bool masque_ = true;
    bool occupe_ = false;
    bool biometrieDisponible_ = false;
    bool biometrieOfferte_ = false;
    QString libelleBiometrie_ = QStringLiteral("Face ID");
    BrivoField *motDePasse_ = nullptr;
    BrivoField *confirmation_ = nullptr;
    BrivoField *code_ = nullptr;
    BrivoButton *terminer_ = nullptr;
};

// The panel shown in place of locked content: unlock, or reopen with the recovery phrase;
// `action` runs once the key is open (the caller reloads its content).
class E2eeLockedOverlay final : public QWidget {
    Q_OBJECT
public:
    E2eeLockedOverlay(QString message, std::function<void()> action,
                      QString retour = QStringLiteral("Revenir"), QWidget *parent = nullptr);
    // Whether the back link is shown (the screen can go back).
    [[nodiscard]] bool retourVisible() const;
    void deverrouiller(bool recuperer = false);

private:
    QCoro::Task<void> ouvrir(bool recuperer);
    std::function<void()> action_;
    QWidget *retour_ = nullptr;
};

}  // namespace brivo
