#include "features/editors/natif/sheets/formules/fonctions.h"
#include "features/editors/natif/sheets/formules/index_plage.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

namespace brivo::editors::sheets {

namespace {

using A = const Args &;
using C = const ContexteFonction &;

double moyenne(const std::vector<double> &n)
{
    if (n.empty())
        lever(erreurs::div0);
    double s = 0;
    for (double x : n)
        s += x;
    return s / double(n.size());
}

double variance(const std::vector<double> &n, bool echantillon)
{
    if (n.size() < (echantillon ? 2u : 1u))
        lever(erreurs::div0);
    const double m = moyenne(n);
    double s = 0;
    for (double x : n)
        s += (x - m) * (x - m);
    return s / double(echantillon ? n.size() - 1 : n.size());
}

double moyenneDe(const Agregat &g)
{
    if (g.nombres == 0)
        lever(erreurs::div0);
    return g.somme / double(g.nombres);
}

Valeur average(A a, C) { return moyenne(arg::nombres(a)); }
// Every non-empty value of the arguments, ranges row by row (their empty cells skipped).
void pourChaqueNonVide(A a, const std::function<void(const Valeur &)> &fn)
{
    for (const Valeur &v : a) {
        if (estPlage(v)) {
            std::get<PlagePtr>(v)->pourChaqueStockee([&fn](std::int64_t, const Valeur &x) {
                if (!estVide(x))
                    fn(x);
                return true;
            });
        } else if (!estVide(v)) {
            fn(v);
        }
    }
}
Valeur averagea(A a, C)
{
    std::vector<double> n;
    pourChaqueNonVide(a, [&n](const Valeur &v) {
        verifier(v);
        if (estNombre(v))
            n.push_back(std::get<double>(v));
        else if (estBooleen(v))
            n.push_back(std::get<bool>(v) ? 1 : 0);
        else
            n.push_back(0);
    });
    return moyenne(n);
}
Valeur min_(A a, C)
{
    const auto n = arg::nombres(a);
    return n.empty() ? 0.0 : *std::min_element(n.begin(), n.end());
}
Valeur max_(A a, C)
{
    const auto n = arg::nombres(a);
    return n.empty() ? 0.0 : *std::max_element(n.begin(), n.end());
}
Valeur count(A a, C)
{
    double c = 0;
    for (const Valeur &v : a) {
        if (estPlage(v)) {
            std::get<PlagePtr>(v)->pourChaqueStockee([&c](std::int64_t, const Valeur &x) {
                if (estNombre(x))
                    ++c;
                return true;
            });
        } else if (estNombre(v) || estBooleen(v)) {
            ++c;
        } else if (estTexte(v) && !std::get<QString>(v).trimmed().isEmpty()
                   && lireDecimal(std::get<QString>(v))) {
            ++c;
        }
    }
    return c;
}
Valeur counta(A a, C)
{
    double c = 0;
    pourChaqueNonVide(a, [&c](const Valeur &v) {
        if (!estTexteVide(v))
            ++c;
    });
    return c;
}
Valeur countblank(A a, C)
{
    // Positions minus the values that are neither empty nor the empty text.
    double c = 0;
    for (const Valeur &v : a)
        c += estPlage(v) ? double(std::get<PlagePtr>(v)->taille()) : 1;
    pourChaqueNonVide(a, [&c](const Valeur &v) {
        if (!estTexteVide(v))
            --c;
    });
    return c;
}
Valeur median(A a, C)
{
    auto n = arg::nombres(a);
    if (n.empty())
        lever(erreurs::num);
    std::sort(n.begin(), n.end());
    const std::size_t m = n.size() / 2;
    return n.size() % 2 ? n[m] : (n[m - 1] + n[m]) / 2;
}
Valeur mode(A a, C)
{
    const auto n = arg::nombres(a);
    std::map<double, int> compte;
    for (double x : n)
        ++compte[x];
    int meilleur = 0;
    double valeur = 0;
    for (double x : n)
        if (compte[x] > meilleur)
            meilleur = compte[x], valeur = x;
    if (meilleur <= 1)
        lever(erreurs::na);
    return valeur;
}
Valeur stdev(A a, C) { return std::sqrt(variance(arg::nombres(a), true)); }
Valeur stdevp(A a, C) { return std::sqrt(variance(arg::nombres(a), false)); }
Valeur var(A a, C) { return variance(arg::nombres(a), true); }
Valeur varp(A a, C) { return variance(arg::nombres(a), false); }
Valeur kieme(A a, bool grand)
{
    auto n = arg::nombres(a, 0, 1);
    const double k = std::ceil(arg::n(a, 1));
    if (!(k >= 1 && k <= double(n.size())))
        lever(erreurs::num);
    if (grand)
        std::sort(n.begin(), n.end(), std::greater<>());
    else
        std::sort(n.begin(), n.end());
    return n[std::size_t(k) - 1];
}
Valeur large(A a, C) { return kieme(a, true); }
Valeur small(A a, C) { return kieme(a, false); }
Valeur rank(A a, C)
{
    const double x = arg::n(a, 0);
    const auto n = arg::nombres(a, 1, 2);
    const double ordre = arg::n(a, 2, 0);
    if (std::find(n.begin(), n.end(), x) == n.end())
        lever(erreurs::na);
    double r = 1;
    for (double y : n)
        if (ordre == 0 ? y > x : y < x)
            ++r;
    return r;
}
double centile(A a, double k)
{
    auto n = arg::nombres(a, 0, 1);
    if (n.empty() || k < 0 || k > 1 || std::isnan(k))
        lever(erreurs::num);
    std::sort(n.begin(), n.end());
    const double pos = k * double(n.size() - 1);
    const std::size_t b = std::size_t(std::floor(pos));
    if (b + 1 < n.size())
        return n[b] + (pos - double(b)) * (n[b + 1] - n[b]);
    return n[b];
}
Valeur percentile(A a, C) { return centile(a, arg::n(a, 1)); }
Valeur quartile(A a, C) { return centile(a, arg::n(a, 1) / 4); }
// The one pair (range, criterion) through the range's index when the criterion has an
// indexed form: the count of matching positions.
std::optional<double> compteIndexe(const Valeur &plageV, const Valeur &critereV)
{
    if (!estPlage(plageV))
        return std::nullopt;
    const Plage &plage = *std::get<PlagePtr>(plageV);
    if (plage.taille() < kIndexTailleMin)
        return std::nullopt;
    const auto cible = cibleCritere(critereV);
    if (!cible)
        return std::nullopt;
    const auto *ps = plage.index().positions(plage, *cible);
    const double n = ps ? double(ps->size()) : 0;
    return cible->negation ? double(plage.taille()) - n : n;
}
// The same for the numbers of a value range at the matching positions.
std::optional<Agregat> agregatIndexe(const Valeur &plageV, const Valeur &critereV,
                                     const Valeur &valeursV)
{
    if (!estPlage(plageV) || !estPlage(valeursV))
        return std::nullopt;
    const Plage &plage = *std::get<PlagePtr>(plageV);
    if (plage.taille() < kIndexTailleMin)
        return std::nullopt;
    const auto cible = cibleCritere(critereV);
    if (!cible || cible->negation)
        return std::nullopt;
    return plage.index().agregat(plage, *cible, std::get<PlagePtr>(valeursV));
}
// Arguments (values, range, criterion) of the *IFS functions with exactly one pair.
std::optional<Agregat> agregatIfs(A a)
{
    if (a.size() != 3 && a.size() != 4)
        return std::nullopt;
    return agregatIndexe(a[1], a[2], a[0]);
}
Valeur countif(A a, C)
{
    if (a.size() == 2 || a.size() == 3)
        if (const auto n = compteIndexe(a[0], a[1]))
            return *n;
    return double(correspondances(a, 0).size());
}

// Numbers of the value range at the selected positions.
std::vector<double> selection(const Valeur &plageValeurs, const std::vector<std::size_t> &positions)
{
    const PlagePtr valeurs = arg::plage(plageValeurs);
    std::vector<double> out;
    for (std::size_t p : positions) {
        if (std::int64_t(p) >= valeurs->taille())
            continue;
        const Valeur &x = valeurs->position(std::int64_t(p));
        if (estNombre(x))
            out.push_back(std::get<double>(x));
    }
    return out;
}
Args paire(A a)
{
    Args p;
    for (std::size_t i = 0; i < 2 && i < a.size(); ++i)
        p.push_back(a[i]);
    return p;
}
Valeur sumif(A a, C)
{
    if (a.size() >= 2)
        if (const auto g = agregatIndexe(a[0], a[1], a.size() > 2 ? a[2] : a[0]))
            return g->somme;
    const auto pos = correspondances(paire(a), 0);
    double s = 0;
    for (double x : selection(a.size() > 2 ? a[2] : a[0], pos))
        s += x;
    return s;
}
Valeur sumifs(A a, C)
{
    if (a.empty())
        lever(erreurs::valeur);
    if (const auto g = agregatIfs(a))
        return g->somme;
    double s = 0;
    for (double x : selection(a[0], correspondances(a, 1)))
        s += x;
    return s;
}
Valeur averageif(A a, C)
{
    if (a.empty())
        lever(erreurs::valeur);
    if (a.size() >= 2)
        if (const auto g = agregatIndexe(a[0], a[1], a.size() > 2 ? a[2] : a[0]))
            return moyenneDe(*g);
    return moyenne(selection(a.size() > 2 ? a[2] : a[0], correspondances(paire(a), 0)));
}
Valeur averageifs(A a, C)
{
    if (a.empty())
        lever(erreurs::valeur);
    if (const auto g = agregatIfs(a))
        return moyenneDe(*g);
    return moyenne(selection(a[0], correspondances(a, 1)));
}
Valeur maxifs(A a, C)
{
    if (a.empty())
        lever(erreurs::valeur);
    if (const auto g = agregatIfs(a))
        return g->nombres ? g->max : 0.0;
    const auto n = selection(a[0], correspondances(a, 1));
    return n.empty() ? 0.0 : *std::max_element(n.begin(), n.end());
}
Valeur minifs(A a, C)
{
    if (a.empty())
        lever(erreurs::valeur);
    if (const auto g = agregatIfs(a))
        return g->nombres ? g->min : 0.0;
    const auto n = selection(a[0], correspondances(a, 1));
    return n.empty() ? 0.0 : *std::min_element(n.begin(), n.end());
}

}  // namespace

void ajouterStats(Table &t)
{
    t.insert(t.end(), {{"AVERAGE", average},
                       {"AVERAGEA", averagea},
                       {"MIN", min_},
                       {"MAX", max_},
                       {"COUNT", count},
                       {"COUNTA", counta},
                       {"COUNTBLANK", countblank},
                       {"MEDIAN", median},
                       {"MODE", mode},
                       {"STDEV", stdev},
                       {"STDEVP", stdevp},
                       {"VAR", var},
                       {"VARP", varp},
                       {"LARGE", large},
                       {"SMALL", small},
                       {"RANK", rank},
                       {"PERCENTILE", percentile},
                       {"QUARTILE", quartile},
                       {"COUNTIF", countif},
                       {"COUNTIFS", countif},
                       {"SUMIF", sumif},
                       {"SUMIFS", sumifs},
                       {"AVERAGEIF", averageif},
                       {"AVERAGEIFS", averageifs},
                       {"MAXIFS", maxifs},
                       {"MINIFS", minifs}});
}

}  // namespace brivo::editors::sheets
