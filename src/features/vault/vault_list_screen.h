#pragma once

#include "core/session/user_model.h"
#include "features/vault/coffre_modele.h"

#include <QPointer>
#include <QPropertyNotifier>
#include <QWidget>

#include <qcoro/qcorotask.h>

namespace brivo::vault {

class LignesCoffre;

// The password vault's folders: mine and those colleagues share with me, and the creation
// of a folder. Nothing of the vault shows while the encryption key is locked.
class VaultListScreen final : public QWidget {
    Q_OBJECT
public:
    // What the body shows, in order of precedence.
    enum class Corps { verrou, chargement, erreur, liste, vide };

    explicit VaultListScreen(UserModel user, QWidget *parent = nullptr);
    ~VaultListScreen() override;

    QCoro::Task<void> _load();
    // Asks the name in a sheet, then creates.
    QCoro::Task<void> _createVault();
    // Seals the name, creates the folder and opens it; false when the name is blank or the
    // request failed (its toast shown).
    QCoro::Task<bool> creer(QString nom);
    void _openVault(const VaultSummary &summary);
    void choisirOnglet(int onglet);

    [[nodiscard]] int onglet() const { return onglet_; }
    [[nodiscard]] const std::vector<VaultSummary> &owned() const { return owned_; }
    [[nodiscard]] const std::vector<VaultSummary> &shared() const { return shared_; }
    [[nodiscard]] bool chargement() const { return chargement_; }
    [[nodiscard]] bool echec() const { return echec_; }
    [[nodiscard]] Corps corps() const;
    // The rows shown (title, subtitle) for the selected tab.
    [[nodiscard]] std::vector<std::pair<QString, QString>> lignes() const;
    [[nodiscard]] bool actionPrincipale() const;
    // Opens a folder screen (replaceable in tests); completes when it is closed.
    using Ouvrir = std::function<QCoro::Task<void>(QWidget *from, VaultSummary, UserModel)>;
    static Ouvrir &ouvreur();

    static QString titreCoffre(const VaultSummary &s);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void reconstruire();
    QWidget *construireCorps();
    QCoro::Task<void> ouvrir(VaultSummary summary);

    UserModel user_;
    int onglet_ = 0;
    std::vector<VaultSummary> owned_, shared_;
    bool chargement_ = true;
    bool echec_ = false;
    bool premiereVue_ = false;
    QWidget *page_ = nullptr;
    LignesCoffre *modele_ = nullptr;
    QPropertyNotifier suivi_;
};

}  // namespace brivo::vault
