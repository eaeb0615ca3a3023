#include "features/editors/natif/sheets/formules/fonctions.h"

#include "features/editors/natif/sheets/formules/dates.h"
#include "features/editors/natif/sheets/formules/index_plage.h"

#include <cmath>
#include <cstdio>

namespace brivo::editors::sheets {

namespace {
const Table &table()
{
    static const Table t = [] {
        Table t;
        ajouterMaths(t);
        ajouterStats(t);
        ajouterLogique(t);
        ajouterTexte(t);
        ajouterRecherche(t);
        ajouterDates(t);
        return t;
    }();
    return t;
}
}  // namespace

const QHash<QString, Implementation> &fonctions()
{
    static const QHash<QString, Implementation> h = [] {
        QHash<QString, Implementation> m;
        for (const auto &[nom, f] : table())
            m.insert(QString::fromLatin1(nom), f);
        return m;
    }();
    return h;
}

const QStringList &nomsFonctions()
{
    static const QStringList l = [] {
        QStringList l;
        for (const auto &e : table())
            l << QString::fromLatin1(e.first);
        return l;
    }();
    return l;
}

QString enMinuscules(const QString &s) { return s.toLower(); }
QString enMajuscules(const QString &s) { return s.toUpper(); }

double arrondiQuinze(double x)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14e", x);
    return std::strtod(buf, nullptr);
}

namespace arg {

Valeur valeur(const Args &a, std::size_t i, const Valeur &defaut)
{
    if (i >= a.size())
        return defaut;
    return scalaire(a[i]);
}

double n(const Args &a, std::size_t i)
{
    if (i >= a.size())
        lever(erreurs::valeur);
    return versNombre(valeur(a, i));
}

double n(const Args &a, std::size_t i, double defaut)
{
    if (i >= a.size() || estTexteVide(a[i]))
        return defaut;
    return versNombre(valeur(a, i));
}

QString s(const Args &a, std::size_t i)
{
    return i < a.size() ? versTexte(valeur(a, i)) : QString();
}

bool b(const Args &a, std::size_t i, bool defaut)
{
    return i < a.size() ? versBooleen(valeur(a, i)) : defaut;
}

double date(const Args &a, std::size_t i)
{
    const Valeur v = valeur(a, i);
    verifier(v);
    if (estNombre(v)) {
        // Beyond the calendar a serial names no date.
        if (!serieDansPlage(std::get<double>(v)))
            lever(erreurs::num);
        return std::get<double>(v);
    }
    if (estVide(v))
        return 0;
    if (estTexte(v))
        if (auto d = lireDate(std::get<QString>(v)))
            return *d;
    lever(erreurs::valeur);
}

PlagePtr plage(const Valeur &v) { return Plage::unique(v); }

std::vector<double> nombres(const Args &a, std::size_t debut, std::size_t fin)
{
    std::vector<double> out;
    for (std::size_t i = debut; i < a.size() && i < fin; ++i) {
        const Valeur &v = a[i];
        if (estPlage(v)) {
            std::get<PlagePtr>(v)->pourChaqueStockee([&out](std::int64_t, const Valeur &x) {
                verifier(x);
                if (estNombre(x))
                    out.push_back(std::get<double>(x));
                return true;
            });
            continue;
        }
        verifier(v);
        if (estNombre(v))
            out.push_back(std::get<double>(v));
        else if (estBooleen(v))
            out.push_back(std::get<bool>(v) ? 1 : 0);
        else if (estTexte(v) && !std::get<QString>(v).isEmpty()) {
            const QString t = std::get<QString>(v).trimmed();
            auto d = t.isEmpty() ? std::nullopt : lireDecimal(t);
            if (!d)
                lever(erreurs::valeur);
            out.push_back(*d);
        }
    }
    return out;
}

}  // namespace arg

namespace {

bool ascii(const QString &s)
{
    for (QChar c : s)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

// Equal ignoring ASCII case; both texts are ASCII.
bool egauxAsciiSansCasse(const QString &a, const QString &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        char16_t x = a[i].unicode(), y = b[i].unicode();
        if (x >= 'A' && x <= 'Z')
            x = char16_t(x + 32);
        if (y >= 'A' && y <= 'Z')
            y = char16_t(y + 32);
        if (x != y)
            return false;
    }
    return true;
}

// a.toLower() == bas, where bas is already in lower case, without building a new text when
// both are ASCII.
bool egalEnMinuscules(const QString &a, const QString &bas, bool basAscii)
{
    if (basAscii && ascii(a))
        return egauxAsciiSansCasse(a, bas);
    return a.toLower() == bas;
}

// Wildcard pattern: '*' any run, '?' one character, '~*' and '~?' literal.
struct Motif {
    struct Piece {
        enum { lettre, un, etoile } genre;
        QChar c;
    };
    std::vector<Piece> pieces;

    explicit Motif(const QString &texte)
    {
        for (int i = 0; i < texte.size(); ++i) {
            const QChar c = texte[i];
            if (c == '~' && i + 1 < texte.size() && (texte[i + 1] == '*' || texte[i + 1] == '?')) {
                pieces.push_back({Piece::lettre, texte[++i].toLower()});
            } else if (c == '*') {
                pieces.push_back({Piece::etoile, c});
            } else if (c == '?') {
                pieces.push_back({Piece::un, c});
            } else {
                pieces.push_back({Piece::lettre, c.toLower()});
            }
        }
    }
    // Iterative match with back-tracking on the last star (linear memory).
    bool correspond(const QString &brut) const
    {
        const QString s = brut.toLower();
        std::size_t p = 0, i = 0, etoile = SIZE_MAX, reprise = 0;
        const std::size_t n = std::size_t(s.size());
        while (i < n) {
            if (p < pieces.size() && pieces[p].genre != Piece::etoile
                && (pieces[p].genre == Piece::un || pieces[p].c == s[qsizetype(i)])) {
                ++p, ++i;
            } else if (p < pieces.size() && pieces[p].genre == Piece::etoile) {
                etoile = p++;
                reprise = i;
            } else if (etoile != SIZE_MAX) {
                p = etoile + 1;
                i = ++reprise;
            } else {
                return false;
            }
        }
        while (p < pieces.size() && pieces[p].genre == Piece::etoile)
            ++p;
        return p == pieces.size();
    }
};

}  // namespace

QString texteCandidat(const Valeur &v)
{
    switch (v.index()) {
    case 0: return {};
    case 1: return nombreEnTexte(std::get<double>(v));
    case 2: return std::get<QString>(v);
    case 3: return std::get<bool>(v) ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case 4: return std::get<ErreurF>(v).code;
    default: return {};
    }
}

std::optional<double> numerique(const Valeur &v)
{
    if (estNombre(v))
        return std::get<double>(v);
    if (estTexte(v)) {
        const QString &t = std::get<QString>(v);
        if (t.trimmed().isEmpty())
            return std::nullopt;
        return lireDecimal(t);
    }
    return std::nullopt;
}

Critere critere(const Valeur &brut)
{
    const Valeur c = scalaire(brut);
    if (estNombre(c)) {
        const double n = std::get<double>(c);
        return [n](const Valeur &v) {
            const auto x = numerique(v);
            return x && *x == n;
        };
    }
    if (estBooleen(c)) {
        const bool b = std::get<bool>(c);
        return [b](const Valeur &v) { return estBooleen(v) && std::get<bool>(v) == b; };
    }
    const QString texte = versTexte(c);
    QString op;
    for (const char *o : {"<=", ">=", "<>", "<", ">", "="})
        if (texte.startsWith(QLatin1String(o))) {
            op = QLatin1String(o);
            break;
        }
    const QString operande = texte.mid(op.size());
    if (const auto n = operande.trimmed().isEmpty() ? std::nullopt : lireDecimal(operande)) {
        const double N = *n;
        return [op, N](const Valeur &v) {
            const auto x = numerique(v);
            if (!x)
                return op == QLatin1String("<>");
            if (op == QLatin1String("<"))
                return *x < N;
            if (op == QLatin1String(">"))
                return *x > N;
            if (op == QLatin1String("<="))
                return *x <= N;
            if (op == QLatin1String(">="))
                return *x >= N;
            if (op == QLatin1String("<>"))
                return *x != N;
            return *x == N;
        };
    }
    const bool jokers = operande.contains('*') || operande.contains('?');
    auto motif = std::make_shared<const Motif>(operande);
    const QString bas = operande.toLower();
    const bool basAscii = ascii(bas);
    auto egal = [jokers, motif, bas, basAscii](const Valeur &v) {
        if (!jokers && estTexte(v))
            return egalEnMinuscules(std::get<QString>(v), bas, basAscii);
        const QString t = texteCandidat(v);
        return jokers ? motif->correspond(t) : egalEnMinuscules(t, bas, basAscii);
    };
    if (op == QLatin1String("<>"))
        return [egal](const Valeur &v) { return !egal(v); };
    if (!op.isEmpty() && op != QLatin1String("=")) {
        return [op, bas](const Valeur &v) {
            if (!estTexte(v))
                return false;
            const int c = QString::compare(std::get<QString>(v).toLower(), bas, Qt::CaseSensitive);
            if (op == QLatin1String("<"))
                return c < 0;
            if (op == QLatin1String(">"))
                return c > 0;
            if (op == QLatin1String("<="))
                return c <= 0;
            return c >= 0;
        };
    }
    if (op.isEmpty() && operande.isEmpty())
        return [](const Valeur &v) { return estVide(v) || estTexteVide(v); };
    if (op == QLatin1String("=") && operande.isEmpty())
        return [](const Valeur &v) { return estVide(v) || estTexteVide(v); };
    return egal;
}

std::vector<std::size_t> correspondances(const Args &a, std::size_t premier)
{
    std::vector<PlagePtr> plages;
    std::vector<Critere> criteres;
    std::optional<std::size_t> indexee;  // a pair whose matches an index of its range gives
    std::optional<CibleCritere> cible;
    for (std::size_t i = premier; i + 1 < a.size(); i += 2) {
        plages.push_back(arg::plage(a[i]));
        criteres.push_back(critere(scalaire(a[i + 1])));
        if (!indexee && plages.back()->taille() >= kIndexTailleMin)
            if (auto c = cibleCritere(a[i + 1]); c && !c->negation) {
                indexee = plages.size() - 1;
                cible = std::move(c);
            }
    }
    std::vector<std::size_t> out;
    if (plages.empty())
        return out;
    auto retenue = [&](std::int64_t p, std::size_t sauf) {
        for (std::size_t k = 0; k < plages.size(); ++k)
            if (p >= plages[k]->taille() || (k != sauf && !criteres[k](plages[k]->position(p))))
                return false;
        return true;
    };
    if (indexee) {
        // Only the positions holding the indexed key can match.
        const Plage &plage = *plages[*indexee];
        if (const auto *ps = plage.index().positions(plage, *cible))
            for (std::int64_t p : *ps)
                if (retenue(p, *indexee))
                    out.push_back(std::size_t(p));
        return out;
    }
    for (std::size_t k = 0; k < plages.size(); ++k) {
        if (criteres[k](Valeur{}))
            continue;
        // Empty cells never match this pair: only its stored values can.
        plages[k]->pourChaqueStockee([&](std::int64_t p, const Valeur &) {
            if (retenue(p, SIZE_MAX))
                out.push_back(std::size_t(p));
            return true;
        });
        return out;
    }
    if (plages[0]->taille() > kPositionsMax)
        lever(erreurs::num);
    for (std::int64_t p = 0; p < plages[0]->taille(); ++p)
        if (retenue(p, SIZE_MAX))
            out.push_back(std::size_t(p));
    return out;
}

bool egalRecherche(const Valeur &cherche, const Valeur &candidat)
{
    if (estTexte(cherche) && estTexte(candidat)) {
        const QString &s = std::get<QString>(cherche);
        if (s.contains('*') || s.contains('?'))
            return critere(cherche)(candidat);
        const QString &c = std::get<QString>(candidat);
        if (ascii(s) && ascii(c))
            return egauxAsciiSansCasse(s, c);
        return s.toLower() == c.toLower();
    }
    if (estNombre(cherche) && estTexte(candidat)) {
        const auto x = numerique(candidat);
        return x && *x == std::get<double>(cherche);
    }
    if (cherche.index() != candidat.index())
        return false;
    return strictementEgal(cherche, candidat);
}

int comparerRecherche(const Valeur &e, const Valeur &s)
{
    if (estNombre(e) && estNombre(s)) {
        const double a = std::get<double>(e), b = std::get<double>(s);
        return a < b ? -1 : a > b ? 1 : 0;
    }
    if (estTexte(e) && estTexte(s))
        return QString::compare(std::get<QString>(e).toLower(), std::get<QString>(s).toLower(),
                                Qt::CaseSensitive);
    if (estNombre(e))
        return -1;
    if (estNombre(s))
        return 1;
    return QString::compare(versTexteSur(e), versTexteSur(s), Qt::CaseSensitive);
}

long chercherIndex(const Valeur &v, const std::vector<Valeur> &liste, int mode)
{
    return chercherIndexDans(
        v, long(liste.size()), [&liste](long p) -> const Valeur & { return liste[std::size_t(p)]; },
        mode);
}

long chercherIndexDans(const Valeur &v, long n, const std::function<const Valeur &(long)> &at,
                       int mode)
{
    if (mode == 0) {
        for (long p = 0; p < n; ++p)
            if (egalRecherche(v, at(p)))
                return p;
        return -1;
    }
    long dernier = -1;
    for (long p = 0; p < n; ++p) {
        const Valeur &x = at(p);
        if (estVide(x))
            continue;
        const int c = comparerRecherche(x, v);
        if ((mode == 1 && c > 0) || (mode == -1 && c < 0))
            break;
        dernier = p;
    }
    return dernier;
}

}  // namespace brivo::editors::sheets
