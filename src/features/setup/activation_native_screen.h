#pragma once

// The activation screen: greeting, sign-in password, encryption password, rescue code, then
// the finish that enters the app. Also resumes an activation begun elsewhere (straight to the
// encryption step).

#include "core/crypto/e2ee_key_service.h"
#include "core/crypto/liaison_service.h"
#include "features/setup/arrivee/activation_api.h"
#include "features/setup/arrivee/ecran_arrivee.h"

#include <algorithm>
#include <optional>

namespace brivo {
class BrivoField;
}

namespace brivo::setup {

enum class EtapeActivation { chargement, refus, bienvenue, motDePasse, chiffrement, secours };

class ActivationNativeScreen final : public EcranArrivee {
    Q_OBJECT
public:
    explicit ActivationNativeScreen(DemandeActivation demande, QWidget *parent = nullptr);
    ~ActivationNativeScreen() override;

    [[nodiscard]] EtapeActivation etape() const { return etape_; }
    [[nodiscard]] bool occupe() const { return occupe_; }
    [[nodiscard]] bool fermable() const { return !occupe_ && etape_ != EtapeActivation::secours; }
    [[nodiscard]] const std::optional<QString> &erreur() const { return erreur_; }
    [[nodiscard]] const std::optional<RefusActivation> &refus() const { return refus_; }
    [[nodiscard]] const std::optional<ClesPreparees> &cles() const { return cles_; }
    [[nodiscard]] bool memeMotDePasse() const { return memeMotDePasse_; }
    // The password, its confirmation, the encryption password, its confirmation.
    [[nodiscard]] BrivoField *champ(int index) const
    {
        const BrivoField *const champs[] = {motDePasse_, confirmation_, chiffrement_,
                                            chiffrementConfirmation_};
        return const_cast<BrivoField *>(champs[std::clamp(index, 0, 3)]);
    }

    // Actions of the views (buttons call them; tests too).
    void commencer();
    void poserMotDePasse();
    void choisirMemeMotDePasse(bool meme);
    void creerCle();
    void confirmerSecours(bool fait);
    void terminer();
    void fermer();
    void copierCode();
    // Shown over another screen (a resumed activation): how it goes away.
    void setSurFermeture(std::function<void()> fermeture) { surFermeture_ = std::move(fermeture); }

    static inline const QString kChargement = QStringLiteral("Ouverture de ton espace…");
    static inline const QString kChoisis = QStringLiteral("Choisis ton mot de passe.");
    static inline const QString kDifferents =
        QStringLiteral("Les deux mots de passe ne correspondent pas.");
    static inline const QString kCleRatee =
        QStringLiteral("La clé n’a pas pu être créée sur cet appareil. Réessaie.");
    static inline const QString kNavigateur = QStringLiteral(
        "Le navigateur ne s’est pas ouvert. Rouvre le lien de l’e-mail depuis ton ordinateur.");

protected:
    void construire(QVBoxLayout *c) override;

private:
    QCoro::Task<void> charger();
    QCoro::Task<void> envoyerMotDePasse();
    QCoro::Task<void> preparer(QString motDePasse);
    QCoro::Task<void> finir();
    void setOccupe(bool occupe);
    void frise(QVBoxLayout *c, int n);
    void vueRefus(QVBoxLayout *c);
    void vueBienvenue(QVBoxLayout *c);
    void vueMotDePasse(QVBoxLayout *c);
    void vueChiffrement(QVBoxLayout *c);
    void vueSecours(QVBoxLayout *c);
    void ouvrirNavigateur();

    DemandeActivation demande_;
    EtapeActivation etape_ = EtapeActivation::chargement;
    std::optional<InstanceVerifiee> instance_;
    std::optional<InfosActivation> infos_;
    std::optional<SessionActivation> session_;
    std::optional<RefusActivation> refus_;
    std::optional<QString> erreur_;
    bool occupe_ = false;
    QString motDePasseConnexion_;
    bool memeMotDePasse_ = false;
    std::optional<ClesPreparees> cles_;
    bool secoursGarde_ = false;
    std::function<void()> surFermeture_;
    BrivoField *motDePasse_ = nullptr;
    BrivoField *confirmation_ = nullptr;
    BrivoField *chiffrement_ = nullptr;
    BrivoField *chiffrementConfirmation_ = nullptr;
};

}  // namespace brivo::setup

Q_DECLARE_METATYPE(brivo::setup::DemandeActivation)
