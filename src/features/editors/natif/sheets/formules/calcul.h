#pragma once
// Cell snapshot, recalculation on demand, dependency finding and stored results.

#include "features/editors/natif/sheets/formules/analyseur.h"
#include "features/editors/natif/sheets/formules/evaluateur.h"
#include "features/editors/natif/sheets/modele/classeur.h"

#include <QHash>
#include <QString>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace brivo::editors::sheets {

// (sheet index, row, column) packed in one integer.
using CleCellule = std::uint64_t;
[[nodiscard]] inline CleCellule cle(int feuille, int ligne, int col)
{
    return (std::uint64_t(std::uint32_t(feuille)) << 52)
           | (std::uint64_t(std::uint32_t(ligne)) << 20)
           | std::uint64_t(std::uint32_t(col) & 0xFFFFF);
}
[[nodiscard]] inline int feuilleDeCle(CleCellule k) { return int(k >> 52); }
[[nodiscard]] inline int ligneDeCle(CleCellule k) { return int(std::uint32_t(k >> 20)); }
[[nodiscard]] inline int colDeCle(CleCellule k) { return int(k & 0xFFFFF); }

// (column, row) packed as a key of a sheet's cells: the rows of a column hash to neighbouring
// buckets, so reading a range walks memory in order.
[[nodiscard]] inline std::uint64_t positionCellule(int ligne, int col)
{
    return (std::uint64_t(std::uint32_t(col)) << 32) | std::uint32_t(ligne);
}
[[nodiscard]] inline int ligneDePosition(std::uint64_t p) { return int(std::uint32_t(p)); }
[[nodiscard]] inline int colDePosition(std::uint64_t p) { return int(p >> 32); }
// Rows of a column stay neighbours; each column starts at a scattered offset, so that no two
// columns share their buckets whatever the table's size.
struct HashPosition {
    std::size_t operator()(std::uint64_t p) const
    {
        return std::size_t(std::uint32_t(p)) + std::size_t((p >> 32) * 0x9E3779B97F4A7C15ULL);
    }
};

// Keeps the rows of a column in neighbouring buckets (see HashPosition).
struct HashCle {
    std::size_t operator()(CleCellule k) const
    {
        return std::size_t(std::uint64_t(ligneDeCle(k))
                           + std::uint64_t(colDeCle(k)) * 0x9E3779B97F4A7C15ULL
                           + std::uint64_t(feuilleDeCle(k)) * 0xC2B2AE3D27D4EB4FULL);
    }
};

// One cell as the engine sees it.
struct CelluleGrille {
    bool aFormule = false;     // "f" is a text
    bool formuleEgal = false;  // ... starting with "="
    bool aV = false;           // "v" present
    QString formule;
    Valeur stockee;                    // valeurStockee of the cell map
    std::shared_ptr<const Json> json;  // the cell map, when the cell came from one
    std::uint64_t ordre = 0;           // snapshot order
    // The parsed formula, taken from the parse cache once per snapshot cell (arbreDeCellule).
    mutable NoeudPtr arbre;
    mutable bool arbreLu = false;
    // Entry of the cell's reads in the grid's reverse index (0: not indexed), and the last
    // dependants search that took the cell.
    mutable std::uint32_t indexee = 0;
    mutable std::uint32_t marque = 0;
    // The computation (Calcul) that is computing the cell or has computed it into `resultat`.
    mutable std::uint32_t calcul = 0;
    mutable bool enCours = false;
    mutable Valeur resultat;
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

// Which formula cells read which cells, kept with the grid between searches. Entries of a cell
// whose formula was replaced or removed go stale (their number no longer matches the cell's)
// and are dropped at the next rebuild.
struct IndexLectures {
    struct Lecteur {
        CleCellule cle;
        std::uint32_t numero;
    };
    struct Groupe {
        Lectures::Plage p;
        std::vector<Lecteur> lecteurs;
        std::uint32_t vu = 0;
    };
    bool pret = false;          // every formula indexed, parCellule sorted
    bool reconstruire = false;  // stale entries or a new sheet: index everything again
    std::vector<std::pair<CleCellule, Lecteur>> parCellule;       // sorted by cell read
    std::unordered_map<CleCellule, std::vector<Lecteur>> ajouts;  // added since the last build
    std::vector<Groupe> groupes;
    std::map<std::tuple<int, int, int, int, int>, int> groupeDe;
    std::unordered_map<std::uint64_t, std::vector<int>> parColonne;  // (sheet, column) -> groups
    std::unordered_map<int, std::vector<int>> larges;                // sheet -> wide groups
    std::size_t vivantes = 0, perimees = 0;
    std::uint32_t numero = 0, recherche = 0;
    Lectures tampon;  // reads of the cell being indexed
};

// Running aggregates of one column from an anchor row down, kept with the grid so that
// growing ranges (A$1:A5, A$1:A6...) and whole columns reuse what was read: a write into the
// column cuts them at its row.
struct Cumul {
    struct Etat {
        int ligne;
        double somme, min, max;          // the numbers, summed from 0 in row order
        std::int64_t nombres, nonVides;  // numbers; values neither empty nor the empty text
    };
    int ancre = 0;
    int jusqua = -1;           // rows [ancre, jusqua] are taken
    int jusquaStable = -1;     // ... of which [ancre, jusquaStable] from stored values only
    std::uint32_t calcul = 0;  // the computation whose own results the rows after it hold
    std::vector<Etat> etats;   // after each stored cell, rows ascending
    std::optional<std::pair<int, ErreurF>> erreur;  // the first error and its row
    void couper(int ligne);                         // forgets rows from `ligne` on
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
    void poser(int feuille, int ligne, int col, Json &&cellule);
    // Fast paths for a cell holding a plain value or a formula (no cell map kept).
    void poserValeur(int feuille, int ligne, int col, Valeur v);
    void poserFormule(int feuille, int ligne, int col, const QString &formule);
    void retirer(int feuille, int ligne, int col);
    // Room for this many cells in the sheet (a loader that knows the count).
    void reserver(int feuille, std::size_t cellules);
    [[nodiscard]] std::pair<int, int> etendue(int feuille) const;

    // Formula cells ("=...") of a sheet by column, rows ascending.
    [[nodiscard]] const std::map<int, std::vector<int>> &formulesParColonne(int feuille) const;
    // Every stored cell of a sheet by column, rows ascending.
    [[nodiscard]] const std::map<int, std::vector<int>> &lignesParColonne(int feuille) const;
    // Every cell with a formula text, in snapshot order.
    [[nodiscard]] std::vector<CleCellule> cellulesFormules() const;
    // Formula cells reading any of the keys, directly or not, through the reverse index.
    [[nodiscard]] std::vector<CleCellule> dependants(const std::vector<CleCellule> &cles) const;
    // Indexes the reads of a formula cell being computed, so that the index is built with the
    // first computation; true when it did.
    bool indexerCalculee(CleCellule k, const CelluleGrille &c) const;
    // Completes the reverse index (cells not computed yet) when it is not ready.
    void finirIndex() const;

    // Formula cells reading whole columns (`colonnes`) or whole rows of a sheet: what they
    // read grows and shrinks with the sheet's extent.
    [[nodiscard]] std::vector<CleCellule> lecteursEntiers(int feuille, bool colonnes,
                                                          bool lignes) const;

    // The running aggregate of a column from an anchor row, created when missing; nullptr
    // when the column already keeps too many.
    [[nodiscard]] Cumul *cumul(int feuille, int col, int ancre) const;
    // Cuts the column's running aggregates at the row (a cell there changed).
    void couperCumuls(int feuille, int ligne, int col) const;

private:
    using Cellules = std::unordered_map<std::uint64_t, CelluleGrille, HashPosition>;
    struct Feuille {
        QString id;
        QString nom;
        Cellules cellules;
        mutable int maxLigne = -1, maxCol = -1;
        mutable bool etendueSale = false;
        mutable bool indexSale = true;
        mutable std::map<int, std::vector<int>> parColonne;
        mutable std::map<int, std::vector<int>> lignes;
        mutable bool lignesPretes = false;
    };
    // Places `c`, dropping the cell it replaces; `trouvee`, when given, is where the cell was
    // looked up.
    void placer(int feuille, int ligne, int col, CelluleGrille c,
                const Cellules::iterator *trouvee = nullptr);
    void oublierLectures(const CelluleGrille &c);
    void indexer(CleCellule k, const CelluleGrille &c) const;
    void construireIndex() const;

    std::vector<Feuille> feuilles_;
    mutable IndexLectures index_;
    mutable std::unordered_map<std::uint64_t, std::vector<Cumul>> cumuls_;  // by (sheet, column)
    QHash<QString, int> parId_;
    std::uint64_t ordre_ = 0;
    std::size_t nbFormules_ = 0;  // cells with a formula text
};

// Parse cache shared by the process (emptied above 5000 entries).
[[nodiscard]] NoeudPtr arbreDe(const QString &texte);
// arbreDe of the cell's formula, kept in the cell for the life of the snapshot.
[[nodiscard]] const NoeudPtr &arbreDeCellule(const CelluleGrille &cellule);
// The same for the cell at (ligne, col): a formula of the same relative form as one parsed
// before (a column of =A1*2, =A2*2...) is that tree moved rather than parsed again.
[[nodiscard]] const NoeudPtr &arbreDeCellule(const CelluleGrille &cellule, int ligne, int col);
[[nodiscard]] Lectures lecturesDe(const Noeud &arbre, int feuille, const Grille &grille);
void ajouterLectures(const Noeud &arbre, int feuille, const Grille &grille, Lectures &out);

// The stored value of a cell map as formulas read it.
[[nodiscard]] Valeur valeurStockee(const Json *cellule);
// A new cell map holding the value ("v", "m", "ct").
[[nodiscard]] Json avecResultat(const Json &cellule, const Valeur &valeur);

class Calcul final {
public:
    explicit Calcul(Grille &grille);
    Calcul(const Calcul &) = delete;
    Calcul &operator=(const Calcul &) = delete;
    ~Calcul();

    [[nodiscard]] Valeur calculer(CleCellule k);
    [[nodiscard]] Valeur valeur(int feuille, int ligne, int col);
    [[nodiscard]] std::optional<int> idFeuille(const QString &nom) const
    {
        return grille_.feuilleNommee(nom);
    }
    [[nodiscard]] std::pair<int, int> etendue(int feuille) const
    {
        return grille_.etendue(feuille);
    }
    // Formula cells reading any of the keys, directly or not, in recalculation order.
    [[nodiscard]] std::vector<CleCellule> dependants(const std::vector<CleCellule> &cles) const;
    // Marks what a write of these cells makes stale and computes it: written formula cells
    // first, then the others; returns each computed cell with its value.
    std::vector<std::pair<CleCellule, Valeur>> recalculer(const std::vector<CleCellule> &ecrites);

    // Set before computing: values and ranges already computed are not read again.
    std::unordered_set<CleCellule, HashCle> aRecalculer;
    [[nodiscard]] const std::unordered_set<CleCellule, HashCle> &inconnues() const
    {
        return inconnues_;
    }
    [[nodiscard]] Grille &grille() { return grille_; }
    [[nodiscard]] Evaluateur &evaluateur() { return ev_; }

    // Ranges read once per computation: every read of the same block gives the same values,
    // unless a cycle was met while reading it.
    struct ClePlage {
        int feuille, r1, c1, r2, c2;
        bool operator==(const ClePlage &) const = default;
    };
    [[nodiscard]] PlagePtr plageLue(const ClePlage &cle) const;
    void retenirPlage(const ClePlage &cle, const PlagePtr &plage);
    [[nodiscard]] std::uint64_t cyclesRencontres() const { return cycles_; }
    // The running aggregate of rows [r1, r2] of a column, as of this computation; nothing
    // when the grid keeps none for it.
    struct EtatCumule {
        Cumul::Etat etat;
        std::optional<ErreurF> erreur;  // the first error of the rows
    };
    [[nodiscard]] std::optional<EtatCumule> cumul(int feuille, int col, int r1, int r2);

private:
    bool aCalculer(CleCellule k, const CelluleGrille &c) const;
    Valeur evaluerCellule(CleCellule k, const CelluleGrille &c);
    Valeur calculerCellule(CleCellule k, const CelluleGrille *c);
    // Cells an evaluation will read, in reading order, stopping where evaluation stops.
    void dependancesDirectes(const Noeud &n, int feuille, std::vector<CleCellule> &out,
                             bool &arret) const;

    Grille &grille_;
    Evaluateur ev_;
    // Memo and cycle marks live in the cells, stamped with this number.
    std::uint32_t numero_;
    std::unordered_set<CleCellule, HashCle> inconnues_;
    struct HashPlage {
        std::size_t operator()(const ClePlage &c) const;
    };
    std::unordered_map<ClePlage, PlagePtr, HashPlage> plages_;
    std::int64_t valeursRetenues_ = 0;
    std::uint64_t cycles_ = 0;
    bool cumulsCoupes_ = false;  // cumuls cut at the stale cells
    // By (sheet, column): how many formula cells of the column, rows ascending, need nothing
    // more from this computation.
    mutable std::unordered_map<std::uint64_t, std::size_t> faites_;
    bool aIndexe_ = false;  // reads of computed cells went into the grid's index
    // Cells the computation under way looked up for what a formula reads, which its evaluation
    // reads next: a few, by key, valid while a computation runs (cells do not move then).
    struct Vue {
        CleCellule cle = ~CleCellule{0};
        const CelluleGrille *cellule = nullptr;
    };
    std::array<Vue, 16> vues_{};
    int enCalcul_ = 0;
    [[nodiscard]] static std::size_t caseVue(CleCellule k)
    {
        return (k * 0x9E3779B97F4A7C15ULL) >> 60;
    }
};

}  // namespace brivo::editors::sheets
