#pragma once

// The invitation screen: reads the invitation, lets the invited person create their account
// (or sign a confidentiality agreement in the browser first), then adopts the space.

#include "core/crypto/liaison_service.h"
#include "features/setup/arrivee/ecran_arrivee.h"
#include "features/setup/arrivee/invitation_service.h"

#include <optional>

namespace brivo {
class BrivoField;
}

namespace brivo::setup {

enum class EtapeInvitation { chargement, formulaire, nda, refus, envoi };

class InvitationScreen final : public EcranArrivee {
    Q_OBJECT
public:
    explicit InvitationScreen(DemandeInvitation demande, QWidget *parent = nullptr);

    [[nodiscard]] EtapeInvitation etape() const { return etape_; }
    [[nodiscard]] const std::optional<RefusInvitation> &refus() const { return refus_; }
    [[nodiscard]] const std::optional<QString> &erreurFormulaire() const { return erreur_; }
    [[nodiscard]] const std::optional<InfosInvitation> &infos() const { return infos_; }

    // Fields by name: "prenom", "nom", "motDePasse", "confirmation".
    [[nodiscard]] BrivoField *champ(const QString &nom) const;
    void envoyer();
    void fermer();

    [[nodiscard]] static QString phrase(const InfosInvitation &infos);

protected:
    void construire(QVBoxLayout *c) override;

private:
    QCoro::Task<void> charger();
    QCoro::Task<void> creer();
    [[nodiscard]] bool valider();
    [[nodiscard]] QString nomEspace() const;
    void ouvrirNavigateur();

    DemandeInvitation demande_;
    EtapeInvitation etape_ = EtapeInvitation::chargement;
    std::optional<InstanceVerifiee> instance_;
    std::optional<InfosInvitation> infos_;
    std::optional<RefusInvitation> refus_;
    std::optional<QString> erreur_;
    BrivoField *prenom_ = nullptr;
    BrivoField *nom_ = nullptr;
    BrivoField *motDePasse_ = nullptr;
    BrivoField *confirmation_ = nullptr;
};

}  // namespace brivo::setup
