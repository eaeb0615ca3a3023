#pragma once

// The pairing screen: links this computer to a space through a device where the person is
// signed in (a link or an 8-character code), then waits for the account's encryption key.

#include "core/crypto/liaison_service.h"
#include "core/liaison/demande_liaison.h"
#include "core/liaison/liaison_appareil.h"
#include "core/session/user_model.h"
#include "core/storage/app_preferences.h"
#include "features/setup/arrivee/ecran_arrivee.h"

#include <QStringList>

#include <optional>

namespace brivo::setup {

class FonduEnchaine;

enum class EtapeLiaison { connexion, cle, emojis, erreur, ajoute };

class LiaisonScreen final : public EcranArrivee {
    Q_OBJECT
public:
    explicit LiaisonScreen(DemandeLiaison demande, QWidget *parent = nullptr);
    ~LiaisonScreen() override;

    [[nodiscard]] EtapeLiaison etape() const { return etape_; }
    // The 380 ms cross-fade of a change of step.
    [[nodiscard]] FonduEnchaine *fonduEtapes() const { return fonduEtapes_; }
    static constexpr int kFonduEtapesMs = 380;
    [[nodiscard]] const QString &titreStatut() const { return titre_; }
    [[nodiscard]] const QString &erreur() const { return erreur_; }
    [[nodiscard]] const std::optional<QString> &note() const { return note_; }
    [[nodiscard]] const QStringList &emojis() const { return emojis_; }
    [[nodiscard]] const std::optional<SavedServer> &ajoute() const { return ajoute_; }
    [[nodiscard]] bool retourPermis() const
    {
        return etape_ == EtapeLiaison::erreur || etape_ == EtapeLiaison::ajoute;
    }

    void abandonner() { abandon_ = true; }
    // Told before each wait of the key poll with its length (tests move the clock with it).
    void observerAttente(std::function<void(std::int64_t)> attente)
    {
        attente_ = std::move(attente);
    }
    void recommencer();
    // Leaves the screen with an optional result (the code screen reads it).
    // Leaves this screen, then switches to the space just added.
    void ouvrirAjoute();
    void quitter(std::optional<QString> resultat = std::nullopt);

    static inline const QString kNonStaff = QStringLiteral(
        "Ce compte n’a pas accès à l’administration. Demande à un administrateur de ton espace "
        "de t’y inviter.");
    static inline const QString kCoupure = QStringLiteral(
        "Les clés échangées ne correspondent pas : la connexion a été interrompue par sécurité. "
        "Recommence depuis ton navigateur.");

signals:
    // The browser sign-in in place of this screen ("Recommencer depuis mon navigateur").
    void navigateurDemande();

protected:
    void construire(QVBoxLayout *c) override;

private:
    QCoro::Task<void> derouler();
    QCoro::Task<bool> accepterRemplacement(InstanceVerifiee instance, UserModel user);
    QCoro::Task<void> adopter(InstanceVerifiee instance, SessionLiee session);
    QCoro::Task<void> couperPourSecurite();
    QCoro::Task<void> garderCle(SecretBytes cle);
    void setEtape(EtapeLiaison etape);

    DemandeLiaison demande_;
    EtapeLiaison etape_ = EtapeLiaison::connexion;
    FonduEnchaine *fonduEtapes_ = nullptr;
    QString titre_;
    QString libelle_;
    QString erreur_;
    std::optional<QString> note_;
    QStringList emojis_;
    std::optional<UserModel> user_;
    std::optional<SavedServer> ajoute_;
    std::optional<SavedServer> actif_;  // the saved server made active by the adoption
    std::function<void(std::int64_t)> attente_;
    bool abandon_ = false;
    bool quitte_ = false;
};

}  // namespace brivo::setup
