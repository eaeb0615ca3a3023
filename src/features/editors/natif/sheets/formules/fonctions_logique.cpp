#include "features/editors/natif/sheets/formules/fonctions.h"

#include <cmath>

namespace brivo::editors::sheets {

namespace {

using A = const Args &;
using C = const ContexteFonction &;

Valeur sansVide(const Valeur &v) { return estTexteVide(v) ? Valeur(0.0) : v; }

Valeur si(A a, C)
{
    const Valeur c = arg::valeur(a, 0);
    if (estErreur(c))
        return c;
    if (versBooleen(c))
        return a.size() < 2 ? Valeur(true) : sansVide(a[1]);
    return a.size() < 3 ? Valeur(false) : sansVide(a[2]);
}
Valeur ifs(A a, C)
{
    for (std::size_t i = 0; i + 1 < a.size(); i += 2) {
        const Valeur c = scalaire(a[i]);
        if (estErreur(c))
            return c;
        if (versBooleen(c))
            return scalaire(a[i + 1]);
    }
    return erreurs::na;
}
Valeur iferror(A a, C)
{
    const Valeur v = arg::valeur(a, 0);
    return estErreur(v) ? arg::valeur(a, 1, 0.0) : v;
}
Valeur ifna(A a, C)
{
    const Valeur v = arg::valeur(a, 0);
    return estErreur(v) && std::get<ErreurF>(v) == erreurs::na ? arg::valeur(a, 1, 0.0) : v;
}
// Values of AND, OR and XOR: empty values and texts dropped.
std::vector<Valeur> logiques(A a)
{
    std::vector<Valeur> out;
    aplatir(a, [&out](const Valeur &v) {
        if (!estVide(v) && !estTexte(v))
            out.push_back(v);
        return true;
    });
    return out;
}
Valeur et(A a, C)
{
    const auto v = logiques(a);
    for (const Valeur &x : v)
        if (estErreur(x))
            return x;
    if (v.empty())
        return erreurs::valeur;
    for (const Valeur &x : v)
        if (!versBooleen(x))
            return false;
    return true;
}
Valeur ou(A a, C)
{
    const auto v = logiques(a);
    for (const Valeur &x : v)
        if (estErreur(x))
            return x;
    if (v.empty())
        return erreurs::valeur;
    for (const Valeur &x : v)
        if (versBooleen(x))
            return true;
    return false;
}
Valeur oux(A a, C)
{
    int n = 0;
    for (const Valeur &x : logiques(a))
        if (versBooleen(x))
            ++n;
    return n % 2 == 1;
}
Valeur non(A a, C) { return !arg::b(a, 0, false); }
Valeur vrai(A, C) { return true; }
Valeur faux(A, C) { return false; }
Valeur switch_(A a, C)
{
    const Valeur e = arg::valeur(a, 0);
    for (std::size_t i = 1; i + 1 < a.size(); i += 2) {
        const Valeur cas = scalaire(a[i]);
        if (egalRecherche(cas, e) || strictementEgal(cas, e))
            return arg::valeur(a, i + 1);
    }
    if (a.size() % 2 == 0 && a.size() >= 2)
        return arg::valeur(a, a.size() - 1);
    return erreurs::na;
}
Valeur choose(A a, C)
{
    const double k = std::floor(arg::n(a, 0));
    if (!(k >= 1 && k <= double(a.size()) - 1))
        return erreurs::valeur;
    return scalaire(a[std::size_t(k)]);
}
Valeur isblank(A a, C) { return estVide(arg::valeur(a, 0)); }
Valeur isnumber(A a, C) { return estNombre(arg::valeur(a, 0)); }
Valeur istext(A a, C) { return estTexte(arg::valeur(a, 0)); }
Valeur islogical(A a, C) { return estBooleen(arg::valeur(a, 0)); }
Valeur iserror(A a, C) { return estErreur(arg::valeur(a, 0)); }
Valeur iserr(A a, C)
{
    const Valeur v = arg::valeur(a, 0);
    return estErreur(v) && !(std::get<ErreurF>(v) == erreurs::na);
}
Valeur isna(A a, C)
{
    const Valeur v = arg::valeur(a, 0);
    return estErreur(v) && std::get<ErreurF>(v) == erreurs::na;
}
Valeur iseven(A a, C) { return std::fmod(std::trunc(arg::n(a, 0)), 2) == 0; }
Valeur isodd(A a, C) { return std::fabs(std::fmod(std::trunc(arg::n(a, 0)), 2)) == 1; }
Valeur na(A, C) { return erreurs::na; }
Valeur n_(A a, C)
{
    const Valeur v = arg::valeur(a, 0);
    if (estNombre(v))
        return v;
    if (estBooleen(v) && std::get<bool>(v))
        return 1.0;
    return 0.0;
}
Valeur t_(A a, C)
{
    const Valeur v = arg::valeur(a, 0);
    return estTexte(v) ? v : Valeur(QString());
}

}  // namespace

void ajouterLogique(Table &t)
{
    t.insert(t.end(), {{"IF", si},
                       {"IFS", ifs},
                       {"IFERROR", iferror},
                       {"IFNA", ifna},
                       {"AND", et},
                       {"OR", ou},
                       {"XOR", oux},
                       {"NOT", non},
                       {"TRUE", vrai},
                       {"FALSE", faux},
                       {"SWITCH", switch_},
                       {"CHOOSE", choose},
                       {"ISBLANK", isblank},
                       {"ISNUMBER", isnumber},
                       {"ISTEXT", istext},
                       {"ISLOGICAL", islogical},
                       {"ISERROR", iserror},
                       {"ISERR", iserr},
                       {"ISNA", isna},
                       {"ISEVEN", iseven},
                       {"ISODD", isodd},
                       {"NA", na},
                       {"N", n_},
                       {"T", t_}});
}

}  // namespace brivo::editors::sheets
