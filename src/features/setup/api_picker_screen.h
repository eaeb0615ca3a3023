#pragma once

#include "core/storage/app_preferences.h"
#include "features/setup/espaces/bascule_espace.h"

#include <QDateTime>
#include <QHash>
#include <QWidget>

#include <optional>

#include <qcoro/qcorotask.h>

class QVBoxLayout;

namespace brivo::setup {

class CarteEspace;

// "Espaces": every space saved on this computer, in the user's order; enter one (or one of its
// projects), reorder them by their handle or from the keyboard, sign out of one or remove it,
// link a further one.
class ApiPickerScreen final : public QWidget {
    Q_OBJECT
public:
    explicit ApiPickerScreen(QWidget *parent = nullptr);

    struct Action {
        QString libelle;
        QString cle;  // "ouvrir", "deconnecter", "reconnecter", "retirer"
        bool nouveauGroupe = false;
        bool operator==(const Action &) const = default;
    };

    [[nodiscard]] const QList<SavedServer> &serveurs() const { return serveurs_; }
    [[nodiscard]] bool chargement() const { return chargement_; }
    // The menu of a space, in order; empty for the space this computer is in.
    [[nodiscard]] QList<Action> actions(const SavedServer &serveur) const;
    // Moves a space and saves the order everywhere.
    void reordonner(int ancienne, int nouvelle);
    QCoro::Task<void> ouvrirEspace(SavedServer serveur,
                                   std::optional<ChoixProjet> projet = std::nullopt);
    QCoro::Task<void> deconnecter(SavedServer serveur);
    QCoro::Task<void> retirer(SavedServer serveur);
    // Reads everything again (opening, the refresh command).
    QCoro::Task<void> charger();
    // The line above the cards.
    [[nodiscard]] static QString ligneCompte(int n);
    [[nodiscard]] QWidget *listeCartes() const { return liste_; }
    [[nodiscard]] QList<CarteEspace *> cartes() const;
    [[nodiscard]] QWidget *etatVide() const { return vide_; }
    [[nodiscard]] QWidget *squelette() const { return squelette_; }
    // The space this computer is in: signed in, and the principal client's server.
    [[nodiscard]] static bool estCourant(const SavedServer &serveur);

    static inline const QString kIndice = QStringLiteral(
        "Glisse une carte par sa poignée pour changer l’ordre : il vaut partout, dans le choix du "
        "projet comme au lancement. Appui long pour plus d’options.");

private:
    void reconstruire();
    void menu(SavedServer serveur);
    void relier();

    QList<SavedServer> serveurs_;
    QHash<QString, QDateTime> utilises_;
    bool chargement_ = true;
    QVBoxLayout *colonne_ = nullptr;
    QWidget *liste_ = nullptr;
    QWidget *vide_ = nullptr;
    QWidget *squelette_ = nullptr;
};

}  // namespace brivo::setup
