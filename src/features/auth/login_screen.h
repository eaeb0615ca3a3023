#pragma once

#include "core/storage/app_preferences.h"

#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include <optional>

class QLabel;
class QVBoxLayout;

namespace brivo {
class BrivoAlert;
class BrivoButton;
class BrivoField;
class BrivoTextLabel;
}  // namespace brivo

namespace brivo::setup {
class CadreAccueil;
}

namespace brivo::auth {

class LoginController;

// The sign-in screen of "/connexion": e-mail and password (or a passkey) on the active server,
// or, given a server, on that further server while the active one stays open.
class LoginScreen final : public QWidget {
    Q_OBJECT
public:
    explicit LoginScreen(std::optional<SavedServer> serveur = std::nullopt,
                         QWidget *parent = nullptr);

    [[nodiscard]] LoginController *controller() const { return controller_; }
    [[nodiscard]] setup::CadreAccueil *cadre() const { return cadre_; }
    [[nodiscard]] BrivoField *champEmail() const { return email_; }
    [[nodiscard]] BrivoField *champMotDePasse() const { return motDePasse_; }
    [[nodiscard]] BrivoButton *boutonConnexion() const { return connexion_; }
    [[nodiscard]] BrivoButton *boutonCleAcces() const { return cle_; }
    [[nodiscard]] BrivoButton *boutonReessayer() const { return reessayer_; }
    [[nodiscard]] QString erreurAffichee() const;
    // The 220 ms scroll that brings "Se connecter" into view while a field has focus.
    [[nodiscard]] QVariantAnimation &defilement() { return defile_; }
    static constexpr int kDefilementMs = 220;

    static inline const QString kTitre = QStringLiteral("Brivo DAV");
    static inline const QString kSansServeur =
        QStringLiteral("Connecte-toi à ton espace Brivo DAV");

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *construire();
    void appliquer();
    void motDePasseOublie();
    void amenerConnexion();

    LoginController *controller_;
    setup::CadreAccueil *cadre_ = nullptr;
    QWidget *ligneServeur_ = nullptr;
    QVBoxLayout *colonneServeur_ = nullptr;
    BrivoField *email_ = nullptr;
    BrivoField *motDePasse_ = nullptr;
    QWidget *blocErreur_ = nullptr;
    BrivoTextLabel *texteErreur_ = nullptr;
    BrivoButton *reessayer_ = nullptr;
    BrivoButton *connexion_ = nullptr;
    BrivoButton *cle_ = nullptr;
    BrivoButton *oublie_ = nullptr;
    BrivoButton *changer_ = nullptr;
    BrivoButton *visio_ = nullptr;
    std::optional<SavedServer> serveurAffiche_;
    bool ouvert_ = false;
    bool biometrieLancee_ = false;
    QVariantAnimation defile_;
};

}  // namespace brivo::auth
