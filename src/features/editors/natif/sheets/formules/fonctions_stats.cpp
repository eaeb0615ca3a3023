#include "features/editors/natif/sheets/formules/fonctions.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace brivo::editors::sheets {

namespace {

using A = const Args &;
using C = const ContexteFonction &;

double moyenne(const std::vector<double> &n) {
    if (n.empty()) lever(erreurs::div0);
    double s = 0;
    for (double x : n) s += x;
    return s / double(n.size());
}

double variance(const std::vector<double> &n, bool echantillon) {
    if (n.size() < (echantillon ? 2u : 1u)) lever(erreurs::div0);
    const double m = moyenne(n);
    double s = 0;
    for (double x : n) s += (x - m) * (x - m);
    return s / double(echantillon ? n.size() - 1 : n.size());
}

Valeur average(A a, C) { return moyenne(arg::nombres(a)); }
Valeur averagea(A a, C) {
    std::vector<double> n;
    aplatir(a, [&n](const Valeur &v) {
        verifier(v);
        if (estVide(v)) return true;
        if (estNombre(v)) n.push_back(std::get<double>(v));
        else if (estBooleen(v)) n.push_back(std::get<bool>(v) ? 1 : 0);
        else n.push_back(0);
        return true;
    });
    return moyenne(n);
}
Valeur min_(A a, C) {
    const auto n = arg::nombres(a);
    return n.empty() ? 0.0 : *std::min_element(n.begin(), n.end());
}
Valeur max_(A a, C) {
    const auto n = arg::nombres(a);
    return n.empty() ? 0.0 : *std::max_element(n.begin(), n.end());
}
Valeur count(A a, C) {
    double c = 0;
    for (const Valeur &v : a) {
        if (estPlage(v)) {
            std::get<PlagePtr>(v)->pourChaque([&c](const Valeur &x) {
                if (estNombre(x)) ++c;
                return true;
            });
        } else if (estNombre(v) || estBooleen(v)) {
            ++c;
        } else if (estTexte(v) && !std::get<QString>(v).trimmed().isEmpty() && lireDecimal(std::get<QString>(v))) {
            ++c;
        }
    }
    return c;
}
Valeur counta(A a, C) {
    double c = 0;
    aplatir(a, [&c](const Valeur &v) {
        if (!estVide(v) && !estTexteVide(v)) ++c;
        return true;
    });
    return c;
}
Valeur countblank(A a, C) {
    double c = 0;
    aplatir(a, [&c](const Valeur &v) {
        if (estVide(v) || estTexteVide(v)) ++c;
        return true;
    });
    return c;
}
Valeur median(A a, C) {
    auto n = arg::nombres(a);
    if (n.empty()) lever(erreurs::num);
    std::sort(n.begin(), n.end());
    const std::size_t m = n.size() / 2;
    return n.size() % 2 ? n[m] : (n[m - 1] + n[m]) / 2;
}
Valeur mode(A a, C) {
    const auto n = arg::nombres(a);
    std::map<double, int> compte;
    for (double x : n) ++compte[x];
    int meilleur = 0;
    double valeur = 0;
    for (double x : n)
        if (compte[x] > meilleur) meilleur = compte[x], valeur = x;
    if (meilleur <= 1) lever(erreurs::na);
    return valeur;
}
Valeur stdev(A a, C) { return std::sqrt(variance(arg::nombres(a), true)); }
Valeur stdevp(A a, C) { return std::sqrt(variance(arg::nombres(a), false)); }
Valeur var(A a, C) { return variance(arg::nombres(a), true); }
Valeur varp(A a, C) { return variance(arg::nombres(a), false); }
Valeur kieme(A a, bool grand) {
    auto n = arg::nombres(a, 0, 1);
    const double k = std::ceil(arg::n(a, 1));
    if (!(k >= 1 && k <= double(n.size()))) lever(erreurs::num);
    if (grand) std::sort(n.begin(), n.end(), std::greater<>());
    else std::sort(n.begin(), n.end());
    return n[std::size_t(k) - 1];
}
Valeur large(A a, C) { return kieme(a, true); }
Valeur small(A a, C) { return kieme(a, false); }
Valeur rank(A a, C) {
    const double x = arg::n(a, 0);
    const auto n = arg::nombres(a, 1, 2);
    const double ordre = arg::n(a, 2, 0);
    if (std::find(n.begin(), n.end(), x) == n.end()) lever(erreurs::na);
    double r = 1;
    for (double y : n)
        if (ordre == 0 ? y > x : y < x) ++r;
    return r;
}
double centile(A a, double k) {
    auto n = arg::nombres(a, 0, 1);
    if (n.empty() || k < 0 || k > 1 || std::isnan(k)) lever(erreurs::num);
    std::sort(n.begin(), n.end());
    const double pos = k * double(n.size() - 1);
    const std::size_t b = std::size_t(std::floor(pos));
    if (b + 1 < n.size()) return n[b] + (pos - double(b)) * (n[b + 1] - n[b]);
    return n[b];
}
Valeur percentile(A a, C) { return centile(a, arg::n(a, 1)); }
Valeur quartile(A a, C) { return centile(a, arg::n(a, 1) / 4); }
Valeur countif(A a, C) { return double(correspondances(a, 0).size()); }

// Numbers of the value range at the selected positions.
std::vector<double> selection(const Valeur &plageValeurs, const std::vector<std::size_t> &positions) {
    const PlagePtr valeurs = arg::plage(plageValeurs);
    std::vector<double> out;
    for (std::size_t p : positions) {
        if (std::int64_t(p) >= valeurs->taille()) continue;
        const Valeur &x = valeurs->position(std::int64_t(p));
        if (estNombre(x)) out.push_back(std::get<double>(x));
    }
    return out;
}
Args paire(A a) {
    Args p;
    for (std::size_t i = 0; i < 2 && i < a.size(); ++i) p.push_back(a[i]);
    return p;
}
Valeur sumif(A a, C) {
    const auto pos = correspondances(paire(a), 0);
    double s = 0;
    for (double x : selection(a.size() > 2 ? a[2] : a[0], pos)) s += x;
    return s;
}
Valeur sumifs(A a, C) {
    if (a.empty()) lever(erreurs::valeur);
    double s = 0;
    for (double x : selection(a[0], correspondances(a, 1))) s += x;
    return s;
}
Valeur averageif(A a, C) {
    if (a.empty()) lever(erreurs::valeur);
    return moyenne(selection(a.size() > 2 ? a[2] : a[0], correspondances(paire(a), 0)));
}
Valeur averageifs(A a, C) {
    if (a.empty()) lever(erreurs::valeur);
    return moyenne(selection(a[0], correspondances(a, 1)));
}
Valeur maxifs(A a, C) {
    if (a.empty()) lever(erreurs::valeur);
    const auto n = selection(a[0], correspondances(a, 1));
    return n.empty() ? 0.0 : *std::max_element(n.begin(), n.end());
}
Valeur minifs(A a, C) {
    if (a.empty()) lever(erreurs::valeur);
    const auto n = selection(a[0], correspondances(a, 1));
    return n.empty() ? 0.0 : *std::min_element(n.begin(), n.end());
}

}  // namespace

void ajouterStats(Table &t) {
    t.insert(t.end(), {{"AVERAGE", average}, {"AVERAGEA", averagea}, {"MIN", min_}, {"MAX", max_},
                       {"COUNT", count}, {"COUNTA", counta}, {"COUNTBLANK", countblank}, {"MEDIAN", median},
                       {"MODE", mode}, {"STDEV", stdev}, {"STDEVP", stdevp}, {"VAR", var}, {"VARP", varp},
                       {"LARGE", large}, {"SMALL", small}, {"RANK", rank}, {"PERCENTILE", percentile},
                       {"QUARTILE", quartile}, {"COUNTIF", countif}, {"COUNTIFS", countif}, {"SUMIF", sumif},
                       {"SUMIFS", sumifs}, {"AVERAGEIF", averageif}, {"AVERAGEIFS", averageifs},
                       {"MAXIFS", maxifs}, {"MINIFS", minifs}});
}

}  // namespace brivo::editors::sheets
