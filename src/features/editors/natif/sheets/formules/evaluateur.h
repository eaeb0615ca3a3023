#pragma once
// Evaluates one formula tree for one cell, reading cells through a Calcul.

#include "features/editors/natif/sheets/formules/analyseur.h"
#include "features/editors/natif/sheets/formules/valeurs.h"

#include <QDateTime>

#include <functional>

namespace brivo::editors::sheets {

class Calcul;
class Evaluateur;

// Handed to every function implementation.
struct ContexteFonction {
    const Evaluateur &evaluateur;
};

class Evaluateur final {
public:
    explicit Evaluateur(Calcul &calcul);

    // The value a formula cell shows: a range is reduced to its top-left value.
    [[nodiscard]] Valeur resultat(const Noeud &noeud, int feuille, int ligne, int col);
    // Catches ExceptionF; FonctionInconnue passes through.
    [[nodiscard]] Valeur evaluer(const Noeud &noeud, int feuille, int ligne, int col);
    [[nodiscard]] PlagePtr plage(const Noeud &plage, int feuille);
    [[nodiscard]] QDateTime maintenant() const { return horloge_(); }
    void setHorloge(std::function<QDateTime()> horloge) { horloge_ = std::move(horloge); }

    // Blocks larger than this are kept sparse when their stored cells fill little of them.
    static constexpr std::int64_t kBlocDenseMax = 4096;
    // Column ranges shorter than this are read cell by cell rather than from running aggregates.
    static constexpr int kCumulLignesMin = 64;

private:
    struct Ctx {
        int feuille, ligne, col;
    };
    Valeur eval(const Noeud &n, const Ctx &ctx);
    Valeur appel(const Noeud &n, const Ctx &ctx);
    Valeur binaire(const Noeud &n, const Ctx &ctx);
    int feuilleDe(const NRef &ref, const Ctx &ctx) const;
    // SUM, COUNT, COUNTA, COUNTBLANK, AVERAGE, MIN or MAX of one long column range, from the
    // grid's running aggregates; nothing when the call is read the ordinary way.
    std::optional<Valeur> agregatCumule(const Noeud &appel, const Ctx &ctx);

    Calcul &calcul_;
    std::function<QDateTime()> horloge_;
};

// What a call node does: its parentheses, ROW, COLUMN, an unknown bare name, a function of the
// table (its implementation is then in `fonction`) or a function missing from the table.
enum class SorteAppel : std::int8_t { parentheses, ligne, colonne, nom, fonction, inconnue };
[[nodiscard]] SorteAppel sorteAppel(const Noeud &appel);

// Loose comparison and conversion rules of the operators.
[[nodiscard]] double versNombreJs(const Valeur &v);
[[nodiscard]] QString texteJs(const Valeur &v);
[[nodiscard]] bool strictementEgal(const Valeur &a, const Valeur &b);

}  // namespace brivo::editors::sheets
