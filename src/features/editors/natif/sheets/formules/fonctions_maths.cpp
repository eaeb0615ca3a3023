#include "features/editors/natif/sheets/formules/fonctions.h"

#include <cmath>
#include <random>

namespace brivo::editors::sheets {

namespace {

using A = const Args &;
using C = const ContexteFonction &;

double signe(double x) { return x > 0 ? 1 : x < 0 ? -1 : 0; }

double puissanceDix(double d) { return d >= 0 ? std::pow(10.0, d) : 1 / std::pow(10.0, -d); }

double modPositif(double a, double b)
{
    const double m = std::fmod(a, b);
    return m < 0 ? m + b : m;
}

double pgcd(double a, double b)
{
    // Euclid with the non-negative remainder, bounded so that hostile inputs end quickly.
    for (int i = 0; b != 0 && i < 10000; ++i) {
        const double r = modPositif(a, std::fabs(b));
        a = b;
        b = r;
    }
    return a;
}

double arrondi(double x, double p, int mode)
{
    const double c = arrondiQuinze(std::fabs(x) * p);
    const double r = mode == 0 ? std::round(c) : mode > 0 ? std::ceil(c) : std::floor(c);
    return signe(x) * r / p;
}

Valeur somme(A a, C)
{
    double s = 0;
    for (double x : arg::nombres(a))
        s += x;
    return s;
}
Valeur produit(A a, C)
{
    const auto n = arg::nombres(a);
    if (n.empty())
        return 0.0;
    double p = 1;
    for (double x : n)
        p *= x;
    return p;
}
Valeur sommeCarres(A a, C)
{
    double s = 0;
    for (double x : arg::nombres(a))
        s += x * x;
    return s;
}
Valeur abs_(A a, C) { return std::fabs(arg::n(a, 0)); }
Valeur sign(A a, C)
{
    const double x = arg::n(a, 0);
    return x > 0 ? 1.0 : x < 0 ? -1.0 : x;
}
Valeur racine(A a, C)
{
    const double x = arg::n(a, 0);
    if (x < 0)
        lever(erreurs::num);
    return std::sqrt(x);
}
Valeur puissance(A a, C) { return std::pow(arg::n(a, 0), arg::n(a, 1)); }
Valeur exp_(A a, C) { return std::exp(arg::n(a, 0)); }
Valeur ln(A a, C)
{
    const double x = arg::n(a, 0);
    if (x <= 0)
        lever(erreurs::num);
    return std::log(x);
}
Valeur log_(A a, C)
{
    const double x = arg::n(a, 0), b = arg::n(a, 1, 10);
    if (x <= 0 || b <= 0)
        lever(erreurs::num);
    return std::log(x) / std::log(b);
}
Valeur log10_(A a, C)
{
    const double x = arg::n(a, 0);
    if (x <= 0)
        lever(erreurs::num);
    return std::log(x) / 2.302585092994046;
}
Valeur pi(A, C) { return 3.141592653589793; }
Valeur mod(A a, C)
{
    const double x = arg::n(a, 0), d = arg::n(a, 1);
    if (d == 0)
        lever(erreurs::div0);
    const double m = modPositif(x, std::fabs(d));
    return d < 0 && m != 0 ? m + d : m;
}
Valeur quotient(A a, C)
{
    const double x = arg::n(a, 0), d = arg::n(a, 1);
    if (d == 0)
        lever(erreurs::div0);
    return std::trunc(x / d);
}
Valeur int_(A a, C) { return std::floor(arg::n(a, 0)); }
Valeur trunc_(A a, C)
{
    const double x = arg::n(a, 0), p = std::pow(10.0, arg::n(a, 1, 0));
    return std::trunc(x * p) / p;
}
Valeur round_(A a, C)
{
    return arrondi(arg::n(a, 0), puissanceDix(std::trunc(arg::n(a, 1, 0))), 0);
}
Valeur roundup(A a, C) { return arrondi(arg::n(a, 0), std::pow(10.0, arg::n(a, 1, 0)), 1); }
Valeur rounddown(A a, C) { return arrondi(arg::n(a, 0), std::pow(10.0, arg::n(a, 1, 0)), -1); }
Valeur ceiling(A a, C)
{
    const double x = arg::n(a, 0), s = arg::n(a, 1, 1);
    if (s == 0)
        return 0.0;
    return std::ceil(x / s) * s;
}
Valeur floor_(A a, C)
{
    const double x = arg::n(a, 0), s = arg::n(a, 1, 1);
    if (s == 0)
        lever(erreurs::div0);
    return std::floor(x / s) * s;
}
Valeur even(A a, C)
{
    const double x = arg::n(a, 0);
    const double r = 2 * std::ceil(std::fabs(x) / 2);
    return x < 0 ? -r : r;
}
Valeur odd(A a, C)
{
    const double x = arg::n(a, 0);
    double c = std::ceil(std::fabs(x));
    if (std::fmod(c, 2) == 0)
        c += 1;
    return x < 0 ? -c : c;
}
Valeur fact(A a, C)
{
    const double n = std::floor(arg::n(a, 0));
    if (n < 0)
        lever(erreurs::num);
    double p = 1;
    for (double i = 2; i <= n && std::isfinite(p); ++i)
        p *= i;
    return p;
}
Valeur gcd(A a, C)
{
    double g = 0;
    for (double x : arg::nombres(a))
        g = pgcd(g, std::floor(x));
    return g;
}
Valeur lcm(A a, C)
{
    const auto n = arg::nombres(a);
    double l = 1;
    for (double x : n)
        if (std::floor(x) == 0)
            return 0.0;
    for (double x : n) {
        const double f = std::floor(x);
        l = std::trunc((l * f) / pgcd(l, f));
    }
    return l;
}
Valeur rand_(A, C)
{
    std::random_device rd;
    std::mt19937_64 g(rd());
    return std::uniform_real_distribution<double>(0.0, 1.0)(g);
}
Valeur randbetween(A a, C)
{
    const double lo = std::ceil(arg::n(a, 0)), hi = std::floor(arg::n(a, 1));
    if (!(hi >= lo) || !std::isfinite(hi - lo))
        lever(erreurs::num);
    std::random_device rd;
    std::mt19937_64 g(rd());
    return lo + std::floor(std::uniform_real_distribution<double>(0.0, 1.0)(g) * (hi - lo + 1));
}
Valeur sumproduct(A a, C)
{
    if (a.empty())
        return 0.0;
    std::vector<std::vector<Valeur>> listes;
    for (const Valeur &v : a)
        listes.push_back(arg::plage(v)->valeurs());
    for (const auto &l : listes)
        if (l.size() != listes[0].size())
            lever(erreurs::valeur);
    double s = 0;
    for (std::size_t p = 0; p < listes[0].size(); ++p) {
        double prod = 1;
        for (const auto &l : listes) {
            verifier(l[p]);
            prod *= estNombre(l[p]) ? std::get<double>(l[p]) : 0;
        }
        s += prod;
    }
    return s;
}
Valeur radians(A a, C) { return arg::n(a, 0) * 3.141592653589793 / 180; }
Valeur degrees(A a, C) { return arg::n(a, 0) * 180 / 3.141592653589793; }
Valeur sin_(A a, C) { return std::sin(arg::n(a, 0)); }
Valeur cos_(A a, C) { return std::cos(arg::n(a, 0)); }
Valeur tan_(A a, C) { return std::tan(arg::n(a, 0)); }
Valeur asin_(A a, C) { return std::asin(arg::n(a, 0)); }
Valeur acos_(A a, C) { return std::acos(arg::n(a, 0)); }
Valeur atan_(A a, C) { return std::atan(arg::n(a, 0)); }
Valeur atan2_(A a, C) { return std::atan2(arg::n(a, 1), arg::n(a, 0)); }

}  // namespace

void ajouterMaths(Table &t)
{
    t.insert(t.end(), {{"SUM", somme},
                       {"PRODUCT", produit},
                       {"SUMSQ", sommeCarres},
                       {"ABS", abs_},
                       {"SIGN", sign},
                       {"SQRT", racine},
                       {"POWER", puissance},
                       {"EXP", exp_},
                       {"LN", ln},
                       {"LOG", log_},
                       {"LOG10", log10_},
                       {"PI", pi},
                       {"MOD", mod},
                       {"QUOTIENT", quotient},
                       {"INT", int_},
                       {"TRUNC", trunc_},
                       {"ROUND", round_},
                       {"ROUNDUP", roundup},
                       {"ROUNDDOWN", rounddown},
                       {"CEILING", ceiling},
                       {"FLOOR", floor_},
                       {"EVEN", even},
                       {"ODD", odd},
                       {"FACT", fact},
                       {"GCD", gcd},
                       {"LCM", lcm},
                       {"RAND", rand_},
                       {"RANDBETWEEN", randbetween},
                       {"SUMPRODUCT", sumproduct},
                       {"RADIANS", radians},
                       {"DEGREES", degrees},
                       {"SIN", sin_},
                       {"COS", cos_},
                       {"TAN", tan_},
                       {"ASIN", asin_},
                       {"ACOS", acos_},
                       {"ATAN", atan_},
                       {"ATAN2", atan2_}});
}

}  // namespace brivo::editors::sheets
