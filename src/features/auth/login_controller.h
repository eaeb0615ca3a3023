#pragma once

#include "core/storage/app_preferences.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

class QWidget;

namespace brivo::auth {

// The password sign-in behind LoginScreen: its state, its checks and its sign-in paths. A
// sign-in that ends after the screen closed keeps its tokens and live services, but neither
// publishes the user nor navigates.
class LoginController final : public QObject {
    Q_OBJECT
public:
    struct Etat {
        QString email;
        QString motDePasse;
        std::optional<SavedServer> serveur;
        bool occupe = false;
        bool motDePasseCache = true;
        std::optional<QString> erreur;
        bool reessayer = false;
        bool identifiantsMemorises = false;
        std::optional<QString> erreurEmail;
        std::optional<QString> erreurMotDePasse;
        bool operator==(const Etat &) const = default;
    };

    // `serveur` given: the add-a-space mode on that server (the active one stays).
    explicit LoginController(std::optional<SavedServer> serveur, QObject *parent = nullptr);

    [[nodiscard]] const Etat &etat() const { return etat_; }
    [[nodiscard]] bool ajout() const { return ajout_; }
    // The screen the sign-in navigates from; nothing navigates once it is gone.
    void setEcran(QWidget *ecran) { ecran_ = ecran; }

    // Reads the server, refreshes its identity, checks for a saved sign-in.
    QCoro::Task<void> ouvrir();
    void setEmail(const QString &email);
    void setMotDePasse(const QString &motDePasse);
    void basculerMotDePasse();

    // Checks the form; when valid, runs the sign-in. False when a check failed.
    bool login();
    void parCleAcces();
    void loginWithBiometrics();
    // The e-mail back from the forgotten-password screen.
    void emailRetrouve(const QString &email);

    static inline const QString kEmailInvalide = QStringLiteral("Adresse e-mail invalide");
    static inline const QString kMotDePasseRequis = QStringLiteral("Mot de passe requis");

signals:
    void changed();
    // The password field should take the focus.
    void focusMotDePasse();

private:
    friend struct Connexion;
    void changer(const std::function<void(Etat &)> &f);
    void lancer(QCoro::Task<void> tache);

    Etat etat_;
    bool ajout_ = false;
    QPointer<QWidget> ecran_;
};

}  // namespace brivo::auth
