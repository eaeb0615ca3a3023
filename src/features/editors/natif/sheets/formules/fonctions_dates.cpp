#include "features/editors/natif/sheets/formules/fonctions.h"

#include "features/editors/natif/sheets/formules/dates.h"

#include <cmath>
#include <set>

namespace brivo::editors::sheets {

namespace {

using A = const Args &;
using C = const ContexteFonction &;

// Longest span of days WORKDAY and NETWORKDAYS walk through.
constexpr double kJoursMax = 10'000'000;

std::int64_t entier(double x)
{
    const double t = std::trunc(x);
    if (!std::isfinite(t) || std::fabs(t) > 1e9)
        lever(erreurs::num);
    return std::int64_t(t);
}

double fraction(double x) { return x - std::floor(x); }

// A date result, #NUM! beyond the calendar.
double serie(double x)
{
    if (!serieDansPlage(x))
        lever(erreurs::num);
    return x;
}

Valeur date(A a, C)
{
    return serie(serieDeDate(entier(arg::n(a, 0)), entier(arg::n(a, 1)), entier(arg::n(a, 2))));
}
Valeur time(A a, C)
{
    const double s = (arg::n(a, 0) * 3600 + arg::n(a, 1) * 60 + arg::n(a, 2)) / 86400;
    return fraction(s);
}
Valeur today(A, C c)
{
    const QDate d = c.evaluateur.maintenant().date();
    return serieDeDate(d.year(), d.month(), d.day());
}
Valeur now(A, C c) { return serieDeDateTime(c.evaluateur.maintenant()); }
Valeur year(A a, C) { return double(dateDeSerie(arg::date(a, 0)).an); }
Valeur month(A a, C) { return double(dateDeSerie(arg::date(a, 0)).mois); }
Valeur day(A a, C) { return double(dateDeSerie(arg::date(a, 0)).jour); }
Valeur hour(A a, C) { return std::floor(fraction(arg::date(a, 0)) * 24 + 1e-9); }
Valeur minute(A a, C) { return std::floor(std::fmod(fraction(arg::date(a, 0)) * 1440 + 1e-9, 60)); }
Valeur second(A a, C) { return std::floor(std::fmod(fraction(arg::date(a, 0)) * 86400 + 0.5, 60)); }
Valeur weekday(A a, C)
{
    const int j = dateDeSerie(arg::date(a, 0)).jourSemaine();
    const double type = std::trunc(arg::n(a, 1, 1));
    if (type == 2)
        return double(j == 0 ? 7 : j);
    if (type == 3)
        return double(j == 0 ? 6 : j - 1);
    return double(j + 1);
}
Valeur weeknum(A a, C)
{
    const DateUtc d = dateDeSerie(arg::date(a, 0));
    DateUtc j;
    j.an = d.an;
    j.mois = 1;
    j.jour = 1;
    const double type = arg::n(a, 1, 1);
    int c = j.jourSemaine();
    if (type == 2)
        c = (c + 6) % 7;
    return double((c + (d.jours() - j.jours())) / 7 + 1);
}
Valeur edate(A a, C)
{
    const DateUtc d = dateDeSerie(arg::date(a, 0));
    const std::int64_t m = d.mois + entier(arg::n(a, 1));
    const std::int64_t an = d.an + (m - 1 >= 0 ? (m - 1) / 12 : (m - 12) / 12);
    const int mois = int(((m - 1) % 12 + 12) % 12 + 1);
    return serie(serieDeDate(an, mois, std::min(d.jour, joursDansMois(an, mois))));
}
Valeur eomonth(A a, C)
{
    const DateUtc d = dateDeSerie(arg::date(a, 0));
    return serie(serieDeDate(d.an, d.mois + entier(arg::n(a, 1)) + 1, 0));
}
Valeur days(A a, C) { return std::floor(arg::date(a, 0)) - std::floor(arg::date(a, 1)); }
Valeur datedif(A a, C)
{
    const double ds = arg::date(a, 0), de = arg::date(a, 1);
    const DateUtc s = dateDeSerie(ds), e = dateDeSerie(de);
    auto instant = [](const DateUtc &t) {
        return double(t.jours()) * 86400 + t.heure * 3600 + t.minute * 60 + t.seconde;
    };
    if (instant(e) < instant(s))
        lever(erreurs::num);
    const QString unite = arg::s(a, 2).toUpper();
    std::int64_t mois = (e.an - s.an) * 12 + (e.mois - s.mois) - (e.jour < s.jour ? 1 : 0);
    if (unite == QLatin1String("D"))
        return std::trunc((instant(e) - instant(s)) / 86400);
    if (unite == QLatin1String("M"))
        return double(mois);
    if (unite == QLatin1String("Y"))
        return double(mois / 12);
    if (unite == QLatin1String("YM"))
        return double(mois % 12);
    if (unite == QLatin1String("MD")) {
        if (e.jour < s.jour) {
            const int precedent =
                e.mois == 1 ? joursDansMois(e.an - 1, 12) : joursDansMois(e.an, e.mois - 1);
            return double(e.jour + precedent - s.jour);
        }
        return double(e.jour - s.jour);
    }
    if (unite == QLatin1String("YD")) {
        double aSerie = double(joursCivils(e.an, s.mois, s.jour));
        DateUtc ae = e;
        const double eJours = double(joursCivils(ae.an, ae.mois, ae.jour))
                              + (e.heure * 3600 + e.minute * 60 + e.seconde) / 86400.0;
        if (aSerie > eJours)
            aSerie = double(joursCivils(e.an - 1, s.mois, s.jour));
        return std::trunc(eJours - aSerie);
    }
    lever(erreurs::num);
}
std::set<double> feries(A a)
{
    std::set<double> f;
    if (a.size() > 2)
        for (double x : arg::nombres(a, 2, 3))
            f.insert(std::floor(x));
    return f;
}
bool ouvre(double serie)
{
    const int j = dateDeSerie(serie).jourSemaine();
    return j != 0 && j != 6;
}
Valeur networkdays(A a, C)
{
    const double x = std::floor(arg::date(a, 0)), y = std::floor(arg::date(a, 1));
    const auto f = feries(a);
    const double lo = std::min(x, y), hi = std::max(x, y);
    if (hi - lo > kJoursMax)
        lever(erreurs::num);
    double n = 0;
    for (double d = lo; d <= hi; ++d)
        if (ouvre(d) && !f.count(d))
            ++n;
    return y < x ? -n : n;
}
Valeur workday(A a, C)
{
    double d = std::floor(arg::date(a, 0));
    const std::int64_t n = entier(arg::n(a, 1));
    const auto f = feries(a);
    if (std::abs(n) > kJoursMax / 2)
        lever(erreurs::num);
    const int pas = n > 0 ? 1 : -1;
    for (std::int64_t reste = std::abs(n); reste > 0;) {
        d += pas;
        if (!serieDansPlage(d))
            lever(erreurs::num);
        if (ouvre(d) && !f.count(d))
            --reste;
    }
    return d;
}
Valeur datevalue(A a, C)
{
    const auto d = lireDate(arg::s(a, 0));
    if (!d)
        lever(erreurs::valeur);
    return std::floor(*d);
}
Valeur pmt(A a, C)
{
    const double r = arg::n(a, 0), n = arg::n(a, 1), pv = arg::n(a, 2), fv = arg::n(a, 3, 0),
                 t = arg::n(a, 4, 0);
    if (r == 0)
        return -(pv + fv) / n;
    const double f = std::pow(1 + r, n);
    return -r * (fv + f * pv) / ((1 + r * t) * (f - 1));
}
Valeur fv(A a, C)
{
    const double r = arg::n(a, 0), n = arg::n(a, 1), p = arg::n(a, 2), pv = arg::n(a, 3, 0),
                 t = arg::n(a, 4, 0);
    if (r == 0)
        return -(pv + p * n);
    const double f = std::pow(1 + r, n);
    return -(pv * f + p * (1 + r * t) * (f - 1) / r);
}
Valeur pv(A a, C)
{
    const double r = arg::n(a, 0), n = arg::n(a, 1), p = arg::n(a, 2), fv = arg::n(a, 3, 0),
                 t = arg::n(a, 4, 0);
    if (r == 0)
        return -(fv + p * n);
    const double f = std::pow(1 + r, n);
    return -(fv + p * (1 + r * t) * (f - 1) / r) / f;
}
Valeur npv(A a, C)
{
    const double r = arg::n(a, 0);
    double s = 0, k = 1;
    for (double x : arg::nombres(a, 1))
        s += x / std::pow(1 + r, k++);
    return s;
}

}  // namespace

void ajouterDates(Table &t)
{
    t.insert(t.end(), {{"DATE", date},
                       {"TIME", time},
                       {"TODAY", today},
                       {"NOW", now},
                       {"YEAR", year},
                       {"MONTH", month},
                       {"DAY", day},
                       {"HOUR", hour},
                       {"MINUTE", minute},
                       {"SECOND", second},
                       {"WEEKDAY", weekday},
                       {"WEEKNUM", weeknum},
                       {"EDATE", edate},
                       {"EOMONTH", eomonth},
                       {"DAYS", days},
                       {"DATEDIF", datedif},
                       {"NETWORKDAYS", networkdays},
                       {"WORKDAY", workday},
                       {"DATEVALUE", datevalue},
                       {"PMT", pmt},
                       {"FV", fv},
                       {"PV", pv},
                       {"NPV", npv}});
}

}  // namespace brivo::editors::sheets
