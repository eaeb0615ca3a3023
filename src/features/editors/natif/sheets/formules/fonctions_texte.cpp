#include "features/editors/natif/sheets/formules/fonctions.h"

#include "features/editors/natif/sheets/formules/dates.h"
#include "features/editors/natif/sheets/modele/format_nombre.h"

#include <cmath>

namespace brivo::editors::sheets {

namespace {

using A = const Args &;
using C = const ContexteFonction &;

// Longest text a function may build (REPT and the like), in UTF-16 code units.
constexpr double kTexteMax = 10'000'000;

qsizetype entier(double x)
{
    const double t = std::trunc(x);
    if (std::isnan(t))
        lever(erreurs::valeur);
    return qsizetype(std::clamp(t, -1e15, 1e15));
}

Valeur concatenate(A a, C)
{
    QString s;
    for (const Valeur &v : a)
        s += versTexte(scalaire(v));
    return s;
}
Valeur concat(A a, C)
{
    QString s;
    aplatir(a, [&s](const Valeur &v) {
        s += versTexte(v);
        return true;
    });
    return s;
}
Valeur textjoin(A a, C)
{
    const QString sep = arg::s(a, 0);
    const bool ignorer = arg::b(a, 1, true);
    QStringList parts;
    Args reste(a.begin() + std::min<std::size_t>(2, a.size()), a.end());
    aplatir(reste, [&](const Valeur &v) {
        const QString t = versTexte(v);
        if (!(ignorer && t.isEmpty()))
            parts << t;
        return true;
    });
    return parts.join(sep);
}
Valeur left(A a, C)
{
    const QString s = arg::s(a, 0);
    const auto n = entier(arg::n(a, 1, 1));
    if (n < 0)
        lever(erreurs::valeur);
    return s.left(n);
}
Valeur right(A a, C)
{
    const QString s = arg::s(a, 0);
    const auto n = entier(arg::n(a, 1, 1));
    if (n < 0)
        lever(erreurs::valeur);
    return s.right(n);
}
Valeur mid(A a, C)
{
    const QString s = arg::s(a, 0);
    const auto debut = entier(arg::n(a, 1)), n = entier(arg::n(a, 2));
    if (debut < 1 || n < 0)
        lever(erreurs::valeur);
    if (debut > s.size())
        return QString();
    return s.mid(debut - 1, n);
}
Valeur len(A a, C) { return double(arg::s(a, 0).size()); }
Valeur upper(A a, C) { return arg::s(a, 0).toUpper(); }
Valeur lower(A a, C) { return arg::s(a, 0).toLower(); }
bool lettreMot(QChar c)
{
    const auto u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= 0xC0 && u <= 0xFF);
}
Valeur proper(A a, C)
{
    QString s = arg::s(a, 0).toLower();
    for (int i = 0; i < s.size(); ++i) {
        const auto u = s[i].unicode();
        const bool minuscule = (u >= 'a' && u <= 'z') || (u >= 0xE0 && u <= 0xFF);
        if (minuscule && (i == 0 || !lettreMot(s[i - 1])))
            s[i] = s[i].toUpper();
    }
    return s;
}
Valeur trim(A a, C)
{
    const QString s = arg::s(a, 0).trimmed();
    QString out;
    for (int i = 0; i < s.size(); ++i)
        if (!(s[i] == ' ' && i > 0 && s[i - 1] == ' '))
            out += s[i];
    return out;
}
Valeur clean(A a, C)
{
    QString s = arg::s(a, 0);
    s.removeIf([](QChar c) { return c.unicode() < 0x20; });
    return s;
}
Valeur substitute(A a, C)
{
    const QString s = arg::s(a, 0), ancien = arg::s(a, 1), nouveau = arg::s(a, 2);
    if (ancien.isEmpty())
        return s;
    if (a.size() < 4) {
        QString r = s;
        return r.replace(ancien, nouveau);
    }
    const auto n = entier(arg::n(a, 3));
    if (n < 1)
        lever(erreurs::valeur);
    qsizetype p = -1;
    for (qsizetype k = 0; k < n; ++k) {
        p = s.indexOf(ancien, p + 1);
        if (p < 0)
            return s;
    }
    return s.left(p) + nouveau + s.mid(p + ancien.size());
}
Valeur replace(A a, C)
{
    const QString s = arg::s(a, 0);
    const auto debut = entier(arg::n(a, 1)) - 1, n = entier(arg::n(a, 2));
    const QString nouveau = arg::s(a, 3);
    if (debut >= s.size())
        return s + nouveau;
    const qsizetype de = std::max<qsizetype>(debut, 0);
    const qsizetype a2 = std::min<qsizetype>(debut + n, s.size());
    if (a2 < de)
        lever(erreurs::valeur);
    return s.left(de) + nouveau + s.mid(a2);
}
Valeur find(A a, C)
{
    const QString aiguille = arg::s(a, 0), s = arg::s(a, 1);
    const auto debut = entier(arg::n(a, 2, 1));
    if (debut < 1 || debut > s.size() + 1)
        lever(erreurs::valeur);
    if (aiguille.isEmpty())
        return double(debut);
    const auto p = s.indexOf(aiguille, debut - 1);
    if (p < 0)
        lever(erreurs::valeur);
    return double(p + 1);
}
// Wildcard search: '*' any run, '?' one character but a line break; case ignored.
bool correspondIci(const QString &m, qsizetype i, const QString &s, qsizetype j)
{
    // Iterative with star back-tracking.
    qsizetype etoile = -1, reprise = 0;
    while (i < m.size()) {
        if (m[i] == '*') {
            etoile = i++;
            reprise = j;
            continue;
        }
        if (j < s.size() && ((m[i] == '?' && s[j] != '\n') || m[i] == s[j])) {
            ++i, ++j;
            continue;
        }
        if (etoile < 0 || reprise >= s.size())
            return false;
        i = etoile + 1;
        j = ++reprise;
    }
    return true;
}
Valeur search(A a, C)
{
    const QString m = arg::s(a, 0).toLower(), texte = arg::s(a, 1).toLower();
    const auto debut = entier(arg::n(a, 2, 1));
    if (debut < 1)
        lever(erreurs::valeur);
    const qsizetype depart = std::min<qsizetype>(debut - 1, texte.size());
    const QString reste = texte.mid(depart);
    for (qsizetype j = 0; j <= reste.size(); ++j)
        if (correspondIci(m, 0, reste, j))
            return double(debut + j);
    lever(erreurs::valeur);
}
Valeur rept(A a, C)
{
    const QString s = arg::s(a, 0);
    const double n = std::trunc(arg::n(a, 1));
    if (!(n > 0) || s.isEmpty())
        return QString();
    if (!std::isfinite(n) || n * double(s.size()) > kTexteMax)
        lever(erreurs::valeur);
    return s.repeated(qsizetype(n));
}
Valeur exact(A a, C) { return arg::s(a, 0) == arg::s(a, 1); }
Valeur char_(A a, C)
{
    const double c = std::trunc(arg::n(a, 0));
    if (!(c >= 0 && c <= 0x10FFFF) || (c >= 0xD800 && c <= 0xDFFF))
        lever(erreurs::valeur);
    const char32_t u = char32_t(c);
    return QString::fromUcs4(&u, 1);
}
Valeur code(A a, C)
{
    const QString s = arg::s(a, 0);
    if (s.isEmpty())
        lever(erreurs::valeur);
    return double(s[0].unicode());
}
Valeur value(A a, C)
{
    const Valeur v = arg::valeur(a, 0);
    if (estNombre(v))
        return v;
    QString t = versTexte(v).trimmed();
    t.remove(' ');
    QString n = t;
    double facteur = 1;
    if (n.endsWith('%')) {
        n.chop(1);
        facteur = 100;
    }
    n.replace(',', '.');
    if (!n.trimmed().isEmpty())
        if (auto d = lireDecimal(n))
            return *d / facteur;
    if (auto d = lireDate(t))
        return *d;
    lever(erreurs::valeur);
}
Valeur text(A a, C)
{
    const Valeur v = arg::valeur(a, 0);
    verifier(v);
    const QString format = arg::s(a, 1);
    auto formater = [&format](double x) -> Valeur {
        // A date code names no date beyond the calendar.
        if (!serieDansPlage(x) && estFormatDate(format))
            lever(erreurs::num);
        return formaterNombre(format, x);
    };
    if (estNombre(v))
        return formater(std::get<double>(v));
    if (estTexte(v) && !std::get<QString>(v).trimmed().isEmpty())
        if (auto d = lireDecimal(std::get<QString>(v)))
            return formater(*d);
    return versTexte(v);
}

}  // namespace

void ajouterTexte(Table &t)
{
    t.insert(t.end(), {{"CONCATENATE", concatenate},
                       {"CONCAT", concat},
                       {"TEXTJOIN", textjoin},
                       {"LEFT", left},
                       {"RIGHT", right},
                       {"MID", mid},
                       {"LEN", len},
                       {"UPPER", upper},
                       {"LOWER", lower},
                       {"PROPER", proper},
                       {"TRIM", trim},
                       {"CLEAN", clean},
                       {"SUBSTITUTE", substitute},
                       {"REPLACE", replace},
                       {"FIND", find},
                       {"SEARCH", search},
                       {"REPT", rept},
                       {"EXACT", exact},
                       {"CHAR", char_},
                       {"CODE", code},
                       {"VALUE", value},
                       {"TEXT", text}});
}

}  // namespace brivo::editors::sheets
