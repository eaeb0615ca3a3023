#pragma once
// Indexes of one range for the criteria and the exact lookups that search it, built once and
// reused by every formula of a computation that reads the same range.

#include <QHash>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "features/editors/natif/sheets/formules/valeurs.h"

namespace brivo::editors::sheets {

// What an equality criterion (COUNTIF and its family) looks for: a number (numbers and numeric
// texts equal to it), a text (text forms equal ignoring case) or a boolean; `negation` for
// "<>". Wildcards, comparisons and empty criteria have no such form and are tested one by one.
struct CibleCritere {
    enum class Genre : std::int8_t { nombre, texte, booleen } genre = Genre::nombre;
    double nombre = 0;
    QString texte;  // lower case
    bool booleen = false;
    bool negation = false;
};
// The form of a criterion value, or nothing; an error criterion is raised, as critere() does.
[[nodiscard]] std::optional<CibleCritere> cibleCritere(const Valeur &critere);

// Numbers, count, smallest and largest of a value range over the positions of one key, taken
// in ascending positions as the conditional aggregates take them.
struct Agregat {
    double somme = 0;
    std::int64_t nombres = 0;
    double min = 0, max = 0;
};

// Adds a number to a running count, sum, minimum and maximum (any struct with those members).
template <typename A>
void ajouterNombre(A &a, double x)
{
    if (a.nombres == 0) {
        a.min = a.max = x;
    } else {
        if (x < a.min)
            a.min = x;
        if (a.max < x)
            a.max = x;
    }
    a.somme += x;
    ++a.nombres;
}

// The first position of each value in a list, as an exact search (mode 0) finds it.
struct IndexRecherche {
    std::unordered_map<double, std::int64_t> nombres;  // numbers and numeric texts
    QHash<QString, std::int64_t> textes;               // texts, lower case
    QHash<QString, std::int64_t> erreurs;
    std::array<std::int64_t, 2> booleens{-1, -1};
    std::int64_t vide = -1;
    // The first position equal to v, -1 when none; nothing when v is a pattern (searched one by
    // one).
    [[nodiscard]] std::optional<std::int64_t> chercher(const Valeur &v) const;
};

struct IndexPlage {
    // Positions, ascending, of the range's values by key.
    struct Positions {
        std::unordered_map<double, std::vector<std::int64_t>> nombres;
        QHash<QString, std::vector<std::int64_t>> textes;
        std::array<std::vector<std::int64_t>, 2> booleens;
        // Aggregates of value ranges by key, per value range (kept alive here).
        struct Agregats {
            PlagePtr valeurs;
            std::unordered_map<double, Agregat> nombres;
            QHash<QString, Agregat> textes;
            std::array<std::optional<Agregat>, 2> booleens;
        };
        std::vector<Agregats> agregats;
    };
    std::optional<Positions> nombresEtBooleens;
    std::optional<Positions> textes;
    // Exact lookups: over every value row by row, over the first column, over the first row.
    std::optional<IndexRecherche> tout, premiereColonne, premiereLigne;

    // Positions holding the key (not negated); nullptr when none does.
    [[nodiscard]] const std::vector<std::int64_t> *positions(const Plage &plage,
                                                             const CibleCritere &cible);
    // The aggregate of `valeurs` over the key's positions.
    [[nodiscard]] Agregat agregat(const Plage &plage, const CibleCritere &cible,
                                  const PlagePtr &valeurs);
};

// Ranges smaller than this are searched one by one.
inline constexpr std::int64_t kIndexTailleMin = 32;

// Exact search through the range's index: list 0 every value, 1 the first column, 2 the first row.
[[nodiscard]] std::optional<std::int64_t> chercherExact(const Plage &plage, int liste,
                                                        const Valeur &v);

}  // namespace brivo::editors::sheets
