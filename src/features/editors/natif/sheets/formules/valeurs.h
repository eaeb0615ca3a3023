#pragma once
// Values of the formula engine: errors, ranges and the conversions between kinds.

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <variant>
#include <vector>

namespace brivo::editors::sheets {

// A spreadsheet error travelling as a value ("#N/A", "#VALUE!"...).
struct ErreurF {
    QString code;
    bool operator==(const ErreurF &o) const { return code == o.code; }
    // The error whose code is the text (any case), or nothing.
    static std::optional<ErreurF> lire(const QString &texte);
};

namespace erreurs {
inline const ErreurF div0{QStringLiteral("#DIV/0!")};
inline const ErreurF valeur{QStringLiteral("#VALUE!")};
inline const ErreurF ref{QStringLiteral("#REF!")};
inline const ErreurF nom{QStringLiteral("#NAME?")};
inline const ErreurF num{QStringLiteral("#NUM!")};
inline const ErreurF na{QStringLiteral("#N/A")};
inline const ErreurF nul{QStringLiteral("#NULL!")};
inline const ErreurF erreur{QStringLiteral("#ERROR!")};
}  // namespace erreurs

class Plage;
using PlagePtr = std::shared_ptr<const Plage>;

// Empty, number, text, boolean, error or range.
using Valeur = std::variant<std::monostate, double, QString, bool, ErreurF, PlagePtr>;

[[nodiscard]] inline bool estVide(const Valeur &v) { return v.index() == 0; }
[[nodiscard]] inline bool estNombre(const Valeur &v) { return v.index() == 1; }
[[nodiscard]] inline bool estTexte(const Valeur &v) { return v.index() == 2; }
[[nodiscard]] inline bool estBooleen(const Valeur &v) { return v.index() == 3; }
[[nodiscard]] inline bool estErreur(const Valeur &v) { return v.index() == 4; }
[[nodiscard]] inline bool estPlage(const Valeur &v) { return v.index() == 5; }
[[nodiscard]] inline bool estTexteVide(const Valeur &v)
{
    return estTexte(v) && std::get<QString>(v).isEmpty();
}

// Raised to leave a function early with an error; becomes a value again in the evaluator.
struct ExceptionF {
    ErreurF erreur;
};

// Raised when a call names a function missing from the table.
struct FonctionInconnue {};

// Largest number of positions a function walks one by one (empty cells included); ranges
// themselves may be larger, functions that skip empty cells visit the stored ones only.
inline constexpr std::int64_t kPositionsMax = 20'000'000;

struct IndexPlage;

// A rectangular block of values. Only the top-left part that holds stored cells is kept, and
// a block mostly empty keeps its non-empty values alone; other positions are empty, so a huge
// range over a small sheet stays small.
class Plage final {
public:
    Plage(int lignes, int colonnes, int blocLignes, int blocColonnes, std::vector<Valeur> bloc);
    // Sparse: the non-empty values with their row-by-row positions, ascending.
    Plage(int lignes, int colonnes, std::vector<std::pair<std::int64_t, Valeur>> creux);
    ~Plage();
    static PlagePtr unique(Valeur v);

    [[nodiscard]] int nbLignes() const { return lignes_; }
    [[nodiscard]] int nbColonnes() const { return lignes_ == 0 ? 0 : colonnes_; }
    [[nodiscard]] std::int64_t taille() const { return std::int64_t(lignes_) * colonnes_; }
    [[nodiscard]] std::int64_t nbValeursStockees() const
    {
        return std::int64_t(creuse_ ? creux_.size() : bloc_.size());
    }
    [[nodiscard]] const Valeur &at(int i, int j) const;
    // The p-th value row by row (0 <= p < taille()).
    [[nodiscard]] const Valeur &position(std::int64_t p) const;
    // Every value row by row; fn returns false to stop. #NUM! beyond kPositionsMax positions.
    void pourChaque(const std::function<bool(const Valeur &)> &fn) const;
    // The stored values with their positions, row by row; positions skipped are empty.
    void pourChaqueStockee(const std::function<bool(std::int64_t, const Valeur &)> &fn) const;
    // Values row by row, as a list (functions that index or sort).
    [[nodiscard]] std::vector<Valeur> valeurs() const;

    // Indexes of the range built by the functions that search it, kept as long as the range
    // (one computation when the range is shared through the computation's cache).
    [[nodiscard]] IndexPlage &index() const;

private:
    int lignes_;
    int colonnes_;
    int blocLignes_ = 0;
    int blocColonnes_ = 0;
    bool creuse_ = false;
    std::vector<Valeur> bloc_;
    std::vector<std::pair<std::int64_t, Valeur>> creux_;
    mutable std::unique_ptr<IndexPlage> index_;
};

// Number to text: integers below 1e21 plainly, others with 15 significant digits.
[[nodiscard]] QString nombreEnTexte(double x);
// Reads a decimal number (sign, digits, dot, exponent, Infinity, NaN) after trimming.
[[nodiscard]] std::optional<double> lireDecimal(const QString &texte);

[[nodiscard]] double versNombre(const Valeur &v);
[[nodiscard]] QString versTexte(const Valeur &v);
[[nodiscard]] bool versBooleen(const Valeur &v);
[[nodiscard]] QString versTexteSur(const Valeur &v);
// Top-left value of a range, the value itself otherwise.
[[nodiscard]] Valeur scalaire(const Valeur &v);
// Every value of the arguments, ranges row by row; fn returns false to stop.
void aplatir(const std::vector<Valeur> &args, const std::function<bool(const Valeur &)> &fn);

[[noreturn]] inline void lever(const ErreurF &e) { throw ExceptionF{e}; }
inline void verifier(const Valeur &v)
{
    if (estErreur(v))
        lever(std::get<ErreurF>(v));
}

}  // namespace brivo::editors::sheets
