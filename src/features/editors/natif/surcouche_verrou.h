#pragma once

// What the editors show while the user's encryption keys are locked: a padlock, "Tes données
// sont protégées sur cet appareil", the screen's message, the encryption password and
// "Déverrouiller"; once the keys open, the screen's callback runs.

#include <QPointer>
#include <QWidget>
#include <functional>

namespace brivo {
class BrivoButton;
class BrivoField;
}  // namespace brivo

namespace brivo::editors {

class SurcoucheVerrouCles final : public QWidget {
    Q_OBJECT
public:
    static inline const QString kTitre =
        QStringLiteral("Tes données sont protégées sur cet appareil");
    static inline const QString kMauvaisMotDePasse =
        QStringLiteral("Ce mot de passe de chiffrement n’ouvre pas tes clés.");

    // `retour`: the label of the back link, none without one.
    SurcoucheVerrouCles(QString message, std::function<void()> deverrouille,
                        std::optional<QString> retour = std::nullopt, QWidget *parent = nullptr);

    // The recovery of a forgotten encryption password, when the app has one: "Je ne m’en
    // souviens plus" opens it.
    static inline std::function<void(QWidget *)> ouvrirRecuperation;

    [[nodiscard]] BrivoField *champ() const { return champ_; }
    // Tries the typed password.
    void essayer();

private:
    std::function<void()> deverrouille_;
    BrivoField *champ_ = nullptr;
    BrivoButton *bouton_ = nullptr;
    bool enCours_ = false;
};

}  // namespace brivo::editors
