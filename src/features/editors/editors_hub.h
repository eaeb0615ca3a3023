#pragma once

// The list of the collaborative documents a user can reach: search, views, kind filter,
// creation, opening in the editor frame and each document's actions.

#include "features/editors/editors_models.h"

#include <QProperty>
#include <QWidget>
#include <array>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

class QVBoxLayout;

namespace brivo {
class BrivoPaintedList;
class BrivoSegmentedTabs;
}  // namespace brivo

namespace brivo::editors {

class ModeleLignesEditeurs;

namespace textes_hub {
inline const QString kAucunEditeur = QStringLiteral("Aucun éditeur ouvert");
inline const QString kRoleSansEditeur = QStringLiteral(
    "Ton rôle ne donne accès ni aux documents, ni aux feuilles, ni aux présentations, ni aux "
    "tableaux blancs.");
inline const QString kTitreIllisible = QStringLiteral("Titre illisible avec ta clé actuelle");
inline const QString kVideTexte = QStringLiteral(
    "Rédige, calcule, présente ou dessine à plusieurs — tout est chiffré sur ton téléphone avant "
    "de partir.");
}  // namespace textes_hub

enum class VueHub { tous, miens, recus };

// The pure part of the hub: filters, counts and texts over a list of items.
struct FiltresHub {
    QString recherche;
    VueHub vue = VueHub::tous;
    std::optional<EditorKind> kind;

    [[nodiscard]] std::vector<EditorItem> visibles(const std::vector<EditorItem> &items) const;
};
// "Tous", "Les miens", "Partagés" counts over all items.
[[nodiscard]] std::array<int, 3> comptesVues(const std::vector<EditorItem> &items);
// The centred count under the list ("3 éléments · chiffrés de bout en bout").
[[nodiscard]] QString texteCompte(int n);
// A row's subtitle (relative date, shares, owner), or the unreadable-title text.
[[nodiscard]] QString sousTitreLigne(const EditorItem &item);
// Sorted on "updated_at", newest first, as text.
void trierParDate(std::vector<EditorItem> &items);

class EditorListScreen final : public QWidget {
    Q_OBJECT
public:
    explicit EditorListScreen(std::optional<EditorKind> fixe = std::nullopt,
                              QWidget *ongletsDrive = nullptr, QWidget *parent = nullptr);
    ~EditorListScreen() override;

    void charger();
    void setRecherche(const QString &texte);
    void setVue(VueHub vue);
    void setFiltreKind(std::optional<EditorKind> kind);
    void nouveau();
    void actions(int ligneVisible);
    void ouvrir(int ligneVisible);

    [[nodiscard]] const std::vector<EditorItem> &items() const { return items_; }
    [[nodiscard]] std::vector<EditorItem> visibles() const { return filtres_.visibles(items_); }
    [[nodiscard]] std::vector<EditorKind> kinds() const;
    [[nodiscard]] bool chargement() const { return chargement_; }
    // What the page shows now: "liste", "vide", "erreur", "chargement", "verrouille",
    // "sans_editeur".
    [[nodiscard]] QString etatAffiche() const { return etatAffiche_; }
    [[nodiscard]] QWidget *contenu() const;
    [[nodiscard]] BrivoPaintedList *liste() const { return liste_; }

private:
    QCoro::Task<void> load();
    QCoro::Task<void> creer();
    QCoro::Task<void> menuLigne(EditorItem item);
    QCoro::Task<void> ouvrirItem(EditorItem item);
    void maj();
    void majFiltres();

    std::optional<EditorKind> fixe_;
    std::vector<EditorItem> items_;
    bool chargement_ = true;
    std::optional<QString> erreur_;
    FiltresHub filtres_;
    int generation_ = 0;
    QString etatAffiche_;

    QVBoxLayout *corps_ = nullptr;
    QWidget *filtresVue_ = nullptr;
    BrivoSegmentedTabs *onglets_ = nullptr;
    QWidget *puces_ = nullptr;
    QWidget *zone_ = nullptr;
    BrivoPaintedList *liste_ = nullptr;
    ModeleLignesEditeurs *modele_ = nullptr;
    QPropertyNotifier notificateur_;
};

}  // namespace brivo::editors
