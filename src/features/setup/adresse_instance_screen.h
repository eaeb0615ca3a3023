#pragma once

#include <QWidget>

#include <optional>

namespace brivo {
class BrivoButton;
}

namespace brivo::setup {

class CadreAccueil;
class ChampEspace;

// Asks only for the space's address, then hands over to the password sign-in on it (as the
// active space, or, with `ajout`, beside the active one).
class AdresseInstanceScreen final : public QWidget {
    Q_OBJECT
public:
    explicit AdresseInstanceScreen(QString adresse = {}, bool ajout = false,
                                   QWidget *parent = nullptr);

    [[nodiscard]] ChampEspace *champ() const { return champ_; }
    [[nodiscard]] BrivoButton *boutonContinuer() const { return continuer_; }
    [[nodiscard]] std::optional<QString> erreurGenerale() const { return erreur_; }
    [[nodiscard]] bool occupe() const { return occupe_; }
    [[nodiscard]] CadreAccueil *cadre() const { return cadre_; }
    void verifier();

private:
    QWidget *construire();
    void appliquer();

    bool ajout_;
    bool occupe_ = false;
    std::optional<QString> erreur_;
    CadreAccueil *cadre_ = nullptr;
    ChampEspace *champ_ = nullptr;
    QWidget *blocErreur_ = nullptr;
    BrivoButton *continuer_ = nullptr;
};

}  // namespace brivo::setup
