#pragma once

#include "core/bureau/bureau_mac.h"
#include "core/channels/channel_value.h"
#include "core/services/clock.h"
#include "features/contrat/poste_ia.h"
#include "features/contrat/registre_app.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QWidget;

namespace brivo {

class UserModel;

// The tray item and its menu of quick actions, drawn by Runner on "brivo/plateau"; the
// assistant's hot key and the update feed that Runner registers and checks.
class BureauMac final : public QObject {
    Q_OBJECT
public:
    static inline const QString kCanal = QStringLiteral("brivo/plateau");
    static constexpr std::int64_t kImageMs = 160;

    static BureauMac &instance();

    // Once near the end of start-up: the status-bar preference, the menu, its listeners.
    void init();
    QCoro::Task<void> montrer();
    QCoro::Task<void> quitter();
    // Checks for updates now; Runner shows the result.
    void rechercherMisesAJour() const;
    QCoro::Task<void> ouvrirAssistant();
    QCoro::Task<void> ouvrirTableauDeBord();
    QCoro::Task<void> afficherBarreEtat(bool afficher);
    [[nodiscard]] bool barreEtat() const { return barreEtat_; }
    // Follows the beta update feed instead of the stable one.
    QCoro::Task<void> basculerBeta();
    [[nodiscard]] bool beta() const { return beta_; }
    // The assistant's hot key; none restores Option + Space.
    QCoro::Task<void> changerRaccourci(std::optional<RaccourciClavier> raccourci);
    [[nodiscard]] const RaccourciClavier &raccourci() const { return raccourci_; }
    // Whether Runner could register it (a system-wide key may be refused: it then stays off).
    [[nodiscard]] bool raccourciEnregistre() const { return raccourciEnregistre_; }
    [[nodiscard]] static QString libelleRaccourci(const RaccourciClavier &raccourci)
    {
        return raccourci.libelle();
    }
    // The feed parameters sent to Runner: "id", "build", "beta".
    [[nodiscard]] ChannelMap parametresFlux();

    // The workstation (none: offline) and the user's quick-create entries.
    void setPoste(PosteIA *poste);
    void setCreations(std::function<std::vector<CreationRapide>(const UserModel &)> creations);
    // The workstation's values or its activity changed.
    void posteChange();

    // The menu's items as sent to Runner, and what choosing one does.
    [[nodiscard]] ChannelList elementsMenu() const;
    [[nodiscard]] QString infobulle() const;
    void choisir(const QString &id);
    [[nodiscard]] int image() const { return image_; }
    [[nodiscard]] bool anime() const { return animation_.isActive(); }
    // Back to the state before init (tests).
    void reinitialiser();

signals:
    void raccourciChange();
    void barreEtatChange();
    void betaChange();

private:
    BureauMac() = default;
    void menu();
    void activiteChange();
    void envoyer(const QString &methode, ChannelValue argument = {}) const;
    void enregistrerRaccourci();
    void poserFlux();
    void apparence() const;
    [[nodiscard]] EtatPoste etatPoste() const;

    bool initialise_ = false;
    bool barreEtat_ = true;
    PosteIA *poste_ = nullptr;
    std::function<std::vector<CreationRapide>(const UserModel &)> creations_;
    std::vector<CreationRapide> entrees_;
    Timer animation_;
    int image_ = 0;
    QString cleActivite_;
    RaccourciClavier raccourci_ = RaccourciClavier::parDefaut();
    bool raccourciEnregistre_ = false;
    bool beta_ = false;
};

}  // namespace brivo
