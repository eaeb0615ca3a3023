#pragma once
// Cell snapshot, recalculation on demand, dependency finding and stored results.

#include "features/editors/natif/sheets/formules/analyseur.h"
#include "features/editors/natif/sheets/formules/evaluateur.h"
#include "features/editors/natif/sheets/modele/classeur.h"

#include <QHash>
#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace brivo::editors::sheets {

// (sheet index, row, column) packed in one integer.
using CleCellule = std::uint64_t;
[[nodiscard]] inline CleCellule cle(int feuille, int ligne, int col) {
    return (std::uint64_t(std::uint32_t(feuille)) << 52) | (std::uint64_t(std::uint32_t(ligne)) << 20) |
           std::uint64_t(std::uint32_t(col) & 0xFFFFF);
}
[[nodiscard]] inline int feuilleDeCle(CleCellule k) { return int(k >> 52); }
[[nodiscard]] inline int ligneDeCle(CleCellule k) { return int(std::uint32_t(k >> 20)); }
[[nodiscard]] inline int colDeCle(CleCellule k) { return int(k & 0xFFFFF); }

// One cell as the engine sees it.
struct CelluleGrille {
    bool aFormule = false;       // "f" is a text
    bool formuleEgal = false;    // ... starting with "="
    bool aV = false;             // "v" present
    QString formule;
    Valeur stockee;              // valeurStockee of the cell map
    std::shared_ptr<const Json> json;  // the cell map, when the cell came from one
    std::uint64_t ordre = 0;     // snapshot order
    // The parsed formula, taken from the parse cache once per snapshot cell (arbreDeCellule).
    mutable NoeudPtr arbre;
    mutable bool arbreLu = false;
};

// The workbook's cells for one operation.
class Grille final {
public:
    Grille() = default;
    explicit Grille(const SourceClasseur &source);

    // Adds a sheet (id and name) and returns its index; an existing id keeps its index.
    int ajouterFeuille(const QString &id, const QString &nom);
    [[nodiscard]] std::optional<int> indexFeuille(const QString &id) const;
    [[nodiscard]] const QString &idDeFeuille(int index) const { return feuilles_[index].id; }
    [[nodiscard]] int nbFeuilles() const { return int(feuilles_.size()); }
    // The first sheet whose name equals it ignoring case.
    [[nodiscard]] std::optional<int> feuilleNommee(const QString &nom) const;

    [[nodiscard]] const CelluleGrille *at(int feuille, int ligne, int col) const;
    // A non-empty cell map replaces the cell; null or an empty map removes it.
    void poser(int feuille, int ligne, int col, const Json &cellule);
    // Fast paths for a cell holding a plain value or a formula (no cell map kept).
    void poserValeur(int feuille, int ligne, int col, Valeur v);
    void poserFormule(int feuille, int ligne, int col, const QString &formule);
    void retirer(int feuille, int ligne, int col);
    [[nodiscard]] std::pair<int, int> etendue(int feuille) const;

    // Formula cells ("=...") of a sheet by column, rows ascending.
    [[nodiscard]] const std::map<int, std::vector<int>> &formulesParColonne(int feuille) const;
    // Every cell with a formula text, in snapshot order.
    [[nodiscard]] std::vector<CleCellule> cellulesFormules() const;

private:
    struct Feuille {
        QString id;
        QString nom;
        std::unordered_map<std::uint64_t, CelluleGrille> cellules;
        mutable int maxLigne = -1, maxCol = -1;
        mutable bool etendueSale = false;
        mutable bool indexSale = true;
        mutable std::map<int, std::vector<int>> parColonne;
    };
    void placer(int feuille, int ligne, int col, CelluleGrille c);

    std::vector<Feuille> feuilles_;
    QHash<QString, int> parId_;
    std::uint64_t ordre_ = 0;
};

// What one formula reads.
struct Lectures {
    struct Plage {
        int feuille, r1, c1, r2, c2;
    };
    std::vector<CleCellule> cellules;
    std::vector<Plage> plages;
    [[nodiscard]] bool contient(int feuille, int ligne, int col) const;
};

// Parse cache shared by the process (emptied above 5000 entries).
[[nodiscard]] NoeudPtr arbreDe(const QString &texte);
// arbreDe of the cell's formula, kept in the cell for the life of the snapshot.
[[nodiscard]] const NoeudPtr &arbreDeCellule(const CelluleGrille &cellule);
[[nodiscard]] Lectures lecturesDe(const Noeud &arbre, int feuille, const Grille &grille);

// The stored value of a cell map as formulas read it.
[[nodiscard]] Valeur valeurStockee(const Json *cellule);
// A new cell map holding the value ("v", "m", "ct").
[[nodiscard]] Json avecResultat(const Json &cellule, const Valeur &valeur);

class Calcul final {
public:
    explicit Calcul(Grille &grille);

    [[nodiscard]] Valeur calculer(CleCellule k);
    [[nodiscard]] Valeur valeur(int feuille, int ligne, int col);
    [[nodiscard]] std::optional<int> idFeuille(const QString &nom) const { return grille_.feuilleNommee(nom); }
    [[nodiscard]] std::pair<int, int> etendue(int feuille) const { return grille_.etendue(feuille); }
    // Formula cells reading any of the keys, directly or not, in recalculation order.
    [[nodiscard]] std::vector<CleCellule> dependants(const std::vector<CleCellule> &cles) const;
    // Marks what a write of these cells makes stale and computes it: written formula cells
    // first, then the others; returns each computed cell with its value.
    std::vector<std::pair<CleCellule, Valeur>> recalculer(const std::vector<CleCellule> &ecrites);

    std::unordered_set<CleCellule> aRecalculer;
    [[nodiscard]] const std::unordered_set<CleCellule> &inconnues() const { return inconnues_; }
    [[nodiscard]] Grille &grille() { return grille_; }
    [[nodiscard]] Evaluateur &evaluateur() { return ev_; }

private:
    bool aCalculer(CleCellule k, const CelluleGrille &c) const;
    Valeur evaluerCellule(CleCellule k, const CelluleGrille &c);
    // Cells an evaluation will read, in reading order, stopping where evaluation stops.
    void dependancesDirectes(const Noeud &n, int feuille, std::vector<CleCellule> &out, bool &arret) const;

    Grille &grille_;
    Evaluateur ev_;
    std::unordered_map<CleCellule, Valeur> calcules_;
    std::unordered_set<CleCellule> enCours_;
    std::unordered_set<CleCellule> inconnues_;
};

}  // namespace brivo::editors::sheets
