#pragma once

#include "core/storage/app_preferences.h"

#include <QWidget>

#include <optional>

namespace brivo {
class BrivoButton;
class BrivoOrb;
}  // namespace brivo

namespace brivo::setup {

class CadreAccueil;
class ChampEspace;

// The welcome screen of "/installation": the spaces already known here, the space address
// field, and the other ways in (browser, connection code, the service's site).
class SetupScreen final : public QWidget {
    Q_OBJECT
public:
    explicit SetupScreen(std::optional<QString> message = std::nullopt, QWidget *parent = nullptr);

    // The three saved servers added last, newest first.
    [[nodiscard]] static QList<SavedServer> espacesConnus(QList<SavedServer> serveurs);

    [[nodiscard]] CadreAccueil *cadre() const { return cadre_; }
    [[nodiscard]] ChampEspace *champ() const { return champ_; }
    [[nodiscard]] BrivoButton *boutonContinuer() const { return continuer_; }
    [[nodiscard]] QWidget *carteEspaces() const { return carte_; }
    [[nodiscard]] const QList<SavedServer> &connus() const { return connus_; }
    [[nodiscard]] std::optional<QString> erreurGenerale() const { return erreur_; }
    // The field's error as shown under it, or none.
    [[nodiscard]] std::optional<QString> erreurChamp() const;
    [[nodiscard]] BrivoOrb *orbe() const { return orbe_; }
    [[nodiscard]] bool occupe() const { return enCours_.has_value(); }
    // Runs "Continuer" with a known space's address, or the field's text.
    void continuer(std::optional<QString> url = std::nullopt);

    static inline const QString kTitre = QStringLiteral("Bienvenue");

private:
    QWidget *construire();
    void appliquer();
    void reconstruireEspaces();
    void ouvrirSite(const QString &chemin);

    std::optional<QString> message_;
    QList<SavedServer> connus_;
    std::optional<QString> enCours_;  // the address being opened
    std::optional<QString> erreur_;
    bool erreurChamp_ = false;
    CadreAccueil *cadre_ = nullptr;
    BrivoOrb *orbe_ = nullptr;
    QWidget *blocEspaces_ = nullptr;
    QWidget *carte_ = nullptr;
    ChampEspace *champ_ = nullptr;
    QWidget *blocErreur_ = nullptr;
    BrivoButton *continuer_ = nullptr;
    BrivoButton *navigateur_ = nullptr;
    BrivoButton *code_ = nullptr;
};

}  // namespace brivo::setup
