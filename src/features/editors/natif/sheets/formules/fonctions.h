#pragma once
// The function table, the argument readers and criteria matching.

#include "features/editors/natif/sheets/formules/evaluateur.h"
#include "features/editors/natif/sheets/formules/valeurs.h"

#include <QHash>
#include <QStringList>

#include <functional>
#include <vector>

namespace brivo::editors::sheets {

using Args = std::vector<Valeur>;
using Implementation = Valeur (*)(const Args &, const ContexteFonction &);

// Upper-case English name -> implementation.
[[nodiscard]] const QHash<QString, Implementation> &fonctions();
// Names in table order.
[[nodiscard]] const QStringList &nomsFonctions();

// Argument readers.
namespace arg {
[[nodiscard]] Valeur valeur(const Args &a, std::size_t i, const Valeur &defaut = Valeur{});
[[nodiscard]] double n(const Args &a, std::size_t i);
[[nodiscard]] double n(const Args &a, std::size_t i, double defaut);
[[nodiscard]] QString s(const Args &a, std::size_t i);
[[nodiscard]] bool b(const Args &a, std::size_t i, bool defaut = false);
[[nodiscard]] double date(const Args &a, std::size_t i);
[[nodiscard]] PlagePtr plage(const Valeur &v);
[[nodiscard]] std::vector<double> nombres(const Args &a, std::size_t debut = 0,
                                          std::size_t fin = SIZE_MAX);
}  // namespace arg

// The text form a criterion compares a value by (empty "", numbers, error codes, TRUE/FALSE).
[[nodiscard]] QString texteCandidat(const Valeur &v);
// A number, or a non-blank text that reads as one.
[[nodiscard]] std::optional<double> numerique(const Valeur &v);

// A compiled criterion.
using Critere = std::function<bool(const Valeur &)>;
[[nodiscard]] Critere critere(const Valeur &critere);
[[nodiscard]] std::vector<std::size_t> correspondances(const Args &a, std::size_t premier);
[[nodiscard]] long chercherIndex(const Valeur &v, const std::vector<Valeur> &liste, int mode);
// The same search over n values given by position (no copy of the values).
[[nodiscard]] long chercherIndexDans(const Valeur &v, long n,
                                     const std::function<const Valeur &(long)> &at, int mode);
[[nodiscard]] bool egalRecherche(const Valeur &cherche, const Valeur &candidat);
[[nodiscard]] int comparerRecherche(const Valeur &entree, const Valeur &cherche);

// Family tables, registered in table order.
using Table = std::vector<std::pair<const char *, Implementation>>;
void ajouterMaths(Table &t);
void ajouterStats(Table &t);
void ajouterLogique(Table &t);
void ajouterTexte(Table &t);
void ajouterRecherche(Table &t);
void ajouterDates(Table &t);

// Shared helpers.
[[nodiscard]] QString enMinuscules(const QString &s);
[[nodiscard]] QString enMajuscules(const QString &s);
[[nodiscard]] double arrondiQuinze(double x);

}  // namespace brivo::editors::sheets
