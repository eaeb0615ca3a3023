#pragma once

#include <QWidget>

#include <optional>

#include <qcoro/qcorotask.h>

namespace brivo {
class BrivoButton;
class BrivoField;
class BrivoPage;
}  // namespace brivo

namespace brivo::auth {

// Resets a forgotten account password with a six-digit code sent by e-mail, through the
// principal client; closes with the e-mail used once the password changed.
class MotDePasseOublieScreen final : public QWidget {
    Q_OBJECT
public:
    struct Etat {
        bool codeEnvoye = false;
        bool occupe = false;
        bool cache = true;
        std::optional<QString> erreur;
        std::optional<QString> information;
        bool operator==(const Etat &) const = default;
    };

    explicit MotDePasseOublieScreen(QString email = {}, QWidget *parent = nullptr);

    [[nodiscard]] const Etat &etat() const { return etat_; }
    [[nodiscard]] BrivoField *champEmail() const { return email_; }
    [[nodiscard]] BrivoField *champCode() const { return code_; }
    [[nodiscard]] BrivoField *champNouveau() const { return nouveau_; }
    [[nodiscard]] BrivoField *champConfirmation() const { return confirmation_; }
    [[nodiscard]] BrivoButton *boutonPrincipal() const { return principal_; }
    [[nodiscard]] BrivoButton *boutonRenvoyer() const { return renvoyer_; }

    void envoyerCode();
    void valider();
    // The message of a failure, first matching rule.
    [[nodiscard]] static QString message(std::exception_ptr erreur);

    static inline const QString kTitre = QStringLiteral("Mot de passe oublié");
    static inline const QString kSucces =
        QStringLiteral("Mot de passe réinitialisé. Tu peux te connecter.");

private:
    QCoro::Task<void> demanderCode(QString email);
    QCoro::Task<void> changer(QString email, QString code, QString motDePasse);
    void appliquer();
    void setEtat(const Etat &etat);

    Etat etat_;
    BrivoPage *page_ = nullptr;
    QWidget *intro_ = nullptr;
    BrivoField *email_ = nullptr;
    QWidget *blocInfo_ = nullptr;
    QWidget *blocCode_ = nullptr;
    BrivoField *code_ = nullptr;
    BrivoField *nouveau_ = nullptr;
    BrivoField *confirmation_ = nullptr;
    QWidget *blocErreur_ = nullptr;
    BrivoButton *principal_ = nullptr;
    BrivoButton *renvoyer_ = nullptr;
};

}  // namespace brivo::auth
