#pragma once

#include <QWidget>

#include <optional>

namespace brivo {
class BrivoButton;
class BrivoOrb;
}  // namespace brivo

namespace brivo::setup {

class FonduEnchaine;

class CadreAccueil;
class ChampEspace;

// Links this app through the user's browser: verifies the space, opens its connection page
// and waits; the page answers with a device-link request that the pairing screen completes.
class ConnexionNavigateurScreen final : public QWidget {
    Q_OBJECT
public:
    explicit ConnexionNavigateurScreen(QWidget *parent = nullptr);

    // The connection page of a verified address.
    [[nodiscard]] static QUrl pageConnexion(const QString &urlVerifiee);

    [[nodiscard]] ChampEspace *champ() const { return champ_; }
    // The 320 ms cross-fade between the form and the waiting view.
    [[nodiscard]] FonduEnchaine *fonduVues() const { return fonduVues_; }
    static constexpr int kFonduVuesMs = 320;
    [[nodiscard]] BrivoButton *boutonOuvrir() const { return ouvrir_; }
    [[nodiscard]] BrivoButton *boutonRouvrir() const { return rouvrir_; }
    [[nodiscard]] BrivoButton *boutonChanger() const { return changer_; }
    [[nodiscard]] std::optional<QString> erreur() const { return erreur_; }
    [[nodiscard]] std::optional<QString> espaceOuvert() const { return nom_; }
    [[nodiscard]] bool occupe() const { return occupe_; }
    [[nodiscard]] CadreAccueil *cadre() const { return cadre_; }
    [[nodiscard]] QString texteAttente() const;
    void ouvrir();

    static inline const QString kNavigateurFerme =
        QStringLiteral("Impossible d’ouvrir ton navigateur.");

private:
    QWidget *construire();
    QWidget *formulaire();
    QWidget *attente();
    void appliquer();

    bool occupe_ = false;
    std::optional<QString> nom_;
    std::optional<QString> erreur_;
    CadreAccueil *cadre_ = nullptr;
    QWidget *vueFormulaire_ = nullptr;
    QWidget *vueAttente_ = nullptr;
    FonduEnchaine *fonduVues_ = nullptr;
    bool attenteMontree_ = false;
    BrivoOrb *orbeForm_ = nullptr;
    BrivoOrb *orbeAttente_ = nullptr;
    ChampEspace *champ_ = nullptr;
    QWidget *blocErreur_ = nullptr;
    QWidget *etapesForm_ = nullptr;
    QWidget *texteAttente_ = nullptr;
    BrivoButton *ouvrir_ = nullptr;
    BrivoButton *rouvrir_ = nullptr;
    BrivoButton *changer_ = nullptr;
};

}  // namespace brivo::setup
