#include "features/editors/natif/sheets/formules/fonctions.h"
#include "features/editors/natif/sheets/formules/index_plage.h"

#include <cmath>

namespace brivo::editors::sheets {

namespace {

using A = const Args &;
using C = const ContexteFonction &;

PlagePtr plageRequise(A a, std::size_t i)
{
    if (i >= a.size())
        lever(erreurs::valeur);
    return arg::plage(a[i]);
}

int entier(double x)
{
    const double t = std::trunc(x);
    if (std::isnan(t))
        lever(erreurs::valeur);
    return int(std::clamp(t, -2e9, 2e9));
}

// A search over every value of the range row by row, without copying them.
long chercherDansPlage(const Valeur &v, const Plage &l, int mode)
{
    if (l.taille() > kPositionsMax)
        lever(erreurs::num);
    return chercherIndexDans(
        v, long(l.taille()), [&l](long p) -> const Valeur & { return l.position(p); }, mode);
}

bool approche(A a) { return a.size() > 3 ? versBooleen(scalaire(a[3])) : true; }

Valeur vlookup(A a, C)
{
    const Valeur v = arg::valeur(a, 0);
    if (estErreur(v))
        return v;
    const PlagePtr t = plageRequise(a, 1);
    const int col = entier(arg::n(a, 2));
    const bool approx = approche(a);
    if (col < 1 || col > t->nbColonnes())
        return erreurs::ref;
    if (!approx)
        if (const auto r = chercherExact(*t, 1, v))
            return *r < 0 ? Valeur(erreurs::na) : t->at(int(*r), col - 1);
    const long r = chercherIndexDans(
        v, t->nbLignes(), [&t](long i) -> const Valeur & { return t->at(int(i), 0); },
        approx ? 1 : 0);
    if (r < 0)
        return erreurs::na;
    return t->at(int(r), col - 1);
}
Valeur hlookup(A a, C)
{
    const Valeur v = arg::valeur(a, 0);
    if (estErreur(v))
        return v;
    const PlagePtr t = plageRequise(a, 1);
    const int ligne = entier(arg::n(a, 2));
    const bool approx = approche(a);
    if (ligne < 1 || ligne > t->nbLignes())
        return erreurs::ref;
    if (!approx)
        if (const auto c = chercherExact(*t, 2, v))
            return *c < 0 ? Valeur(erreurs::na) : t->at(ligne - 1, int(*c));
    const long c = chercherIndexDans(
        v, t->nbColonnes(), [&t](long j) -> const Valeur & { return t->at(0, int(j)); },
        approx ? 1 : 0);
    if (c < 0)
        return erreurs::na;
    return t->at(ligne - 1, int(c));
}
Valeur lookup(A a, C)
{
    const Valeur v = arg::valeur(a, 0);
    const PlagePtr t = plageRequise(a, 1);
    const bool large = t->nbLignes() < t->nbColonnes();
    std::vector<Valeur> liste;
    if (large)
        for (int j = 0; j < t->nbColonnes(); ++j)
            liste.push_back(t->at(0, j));
    else
        for (int i = 0; i < t->nbLignes(); ++i)
            liste.push_back(t->at(i, 0));
    const long p = chercherIndex(v, liste, 1);
    if (p < 0)
        return erreurs::na;
    if (a.size() > 2) {
        const PlagePtr r = arg::plage(a[2]);
        if (p >= r->taille())
            return erreurs::na;
        return r->at(int(p / r->nbColonnes()), int(p % r->nbColonnes()));
    }
    return large ? t->at(t->nbLignes() - 1, int(p)) : t->at(int(p), t->nbColonnes() - 1);
}
Valeur match(A a, C)
{
    const Valeur v = arg::valeur(a, 0);
    if (estErreur(v))
        return v;
    const PlagePtr l = plageRequise(a, 1);
    const double type = std::trunc(arg::n(a, 2, 1));
    const int mode = type > 0 ? 1 : type < 0 ? -1 : 0;
    const std::optional<std::int64_t> exact = mode == 0 ? chercherExact(*l, 0, v) : std::nullopt;
    const long p = exact ? long(*exact) : chercherDansPlage(v, *l, mode);
    if (p < 0)
        return erreurs::na;
    return double(p + 1);
}
Valeur index(A a, C)
{
    const PlagePtr r = plageRequise(a, 0);
    int ligne = entier(arg::n(a, 1, 0)), col = entier(arg::n(a, 2, 0));
    if (r->nbLignes() == 1 && a.size() < 3) {
        col = ligne;
        ligne = 1;
    } else {
        if (ligne == 0 && r->nbLignes() == 1)
            ligne = 1;
        if (col == 0 && r->nbColonnes() == 1)
            col = 1;
    }
    if (ligne >= 1 && ligne <= r->nbLignes() && col >= 1 && col <= r->nbColonnes())
        return r->at(ligne - 1, col - 1);
    return erreurs::ref;
}
Valeur xlookup(A a, C)
{
    const Valeur v = arg::valeur(a, 0);
    const PlagePtr l = plageRequise(a, 1);
    const PlagePtr r = plageRequise(a, 2);
    const std::optional<std::int64_t> exact = chercherExact(*l, 0, v);
    const long p = exact ? long(*exact) : chercherDansPlage(v, *l, 0);
    if (p < 0)
        return a.size() < 4 ? Valeur(erreurs::na) : arg::valeur(a, 3);
    if (r->nbLignes() != 1)
        return p < r->nbLignes() ? r->at(int(p), 0) : Valeur{};
    return p < r->nbColonnes() ? r->at(0, int(p)) : Valeur{};
}
Valeur rows(A a, C) { return double(plageRequise(a, 0)->nbLignes()); }
Valeur columns(A a, C) { return double(plageRequise(a, 0)->nbColonnes()); }

}  // namespace

void ajouterRecherche(Table &t)
{
    t.insert(t.end(), {{"VLOOKUP", vlookup},
                       {"HLOOKUP", hlookup},
                       {"LOOKUP", lookup},
                       {"MATCH", match},
                       {"INDEX", index},
                       {"XLOOKUP", xlookup},
                       {"ROWS", rows},
                       {"COLUMNS", columns}});
}

}  // namespace brivo::editors::sheets
