#include "features/editors/natif/sheets/formules/evaluateur.h"

#include "core/services/clock.h"
#include "features/editors/natif/sheets/formules/calcul.h"
#include "features/editors/natif/sheets/formules/fonctions.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace brivo::editors::sheets {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

bool chiffre(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }

// Longest numeric prefix, as a script language's parseFloat / parseInt read it.
double parseJs(const QString &texte, bool avecPoint)
{
    int i = 0;
    const int n = int(texte.size());
    while (i < n && texte[i].isSpace())
        ++i;
    const int debut = i;
    if (i < n && (texte[i] == '+' || texte[i] == '-'))
        ++i;
    int chiffres = 0;
    while (i < n && chiffre(texte[i]))
        ++i, ++chiffres;
    if (avecPoint) {
        if (i < n && texte[i] == '.') {
            int j = i + 1, dec = 0;
            while (j < n && chiffre(texte[j]))
                ++j, ++dec;
            if (chiffres > 0 || dec > 0) {
                i = j;
                chiffres += dec;
            }
        }
        if (chiffres > 0 && i < n && (texte[i] == 'e' || texte[i] == 'E')) {
            int j = i + 1;
            if (j < n && (texte[j] == '+' || texte[j] == '-'))
                ++j;
            int e = 0;
            while (j < n && chiffre(texte[j]))
                ++j, ++e;
            if (e > 0)
                i = j;
        }
    }
    if (chiffres == 0) {
        const QStringView reste = QStringView(texte).mid(debut);
        if (avecPoint) {
            if (reste.startsWith(QLatin1String("Infinity"))
                || reste.startsWith(QLatin1String("+Infinity")))
                return std::numeric_limits<double>::infinity();
            if (reste.startsWith(QLatin1String("-Infinity")))
                return -std::numeric_limits<double>::infinity();
        }
        return kNaN;
    }
    return std::strtod(texte.mid(debut, i - debut).toLatin1().constData(), nullptr);
}

Valeur ouZero(const Valeur &x)
{
    if (estVide(x) || estTexteVide(x))
        return 0.0;
    if (estBooleen(x) && !std::get<bool>(x))
        return 0.0;
    return x;
}

double nombreComparaison(const Valeur &v)
{
    switch (v.index()) {
    case 1: return std::get<double>(v);
    case 2: {
        const QString t = std::get<QString>(v).trimmed();
        if (t.isEmpty())
            return 0;
        if (t == QLatin1String("NaN"))
            return kNaN;
        if (auto d = lireDecimal(t))
            return *d;
        return kNaN;
    }
    case 3: return std::get<bool>(v) ? 1 : 0;
    default: return kNaN;
    }
}

Valeur nombreOuErreur(double x)
{
    if (std::isnan(x))
        return erreurs::valeur;
    return x;
}

}  // namespace

double versNombreJs(const Valeur &v)
{
    if (estNombre(v))
        return std::get<double>(v);
    if (estTexte(v)) {
        const QString &t = std::get<QString>(v);
        return parseJs(t, t.contains('.'));
    }
    return kNaN;
}

QString texteJs(const Valeur &v)
{
    switch (v.index()) {
    case 1: return nombreEnTexte(std::get<double>(v));
    case 2: return std::get<QString>(v);
    case 3: return std::get<bool>(v) ? QStringLiteral("true") : QStringLiteral("false");
    case 4: return std::get<ErreurF>(v).code;
    default: return {};
    }
}

bool strictementEgal(const Valeur &a, const Valeur &b)
{
    if (a.index() != b.index())
        return false;
    switch (a.index()) {
    case 0: return true;
    case 1: return std::get<double>(a) == std::get<double>(b);
    case 2: return std::get<QString>(a) == std::get<QString>(b);
    case 3: return std::get<bool>(a) == std::get<bool>(b);
    case 4: return std::get<ErreurF>(a) == std::get<ErreurF>(b);
    default: return std::get<PlagePtr>(a) == std::get<PlagePtr>(b);
    }
}

Evaluateur::Evaluateur(Calcul &calcul)
    : calcul_(calcul), horloge_([] { return brivo::Clock::instance().now().toLocalTime(); })
{
}

Valeur Evaluateur::resultat(const Noeud &noeud, int feuille, int ligne, int col)
{
    return scalaire(evaluer(noeud, feuille, ligne, col));
}

Valeur Evaluateur::evaluer(const Noeud &noeud, int feuille, int ligne, int col)
{
    try {
        return eval(noeud, Ctx{feuille, ligne, col});
    } catch (const ExceptionF &e) {
        return e.erreur;
    }
}

int Evaluateur::feuilleDe(const NRef &ref, const Ctx &ctx) const
{
    if (!ref.nomFeuille)
        return ctx.feuille;
    const auto id = calcul_.idFeuille(*ref.nomFeuille);
    if (!id)
        lever(erreurs::ref);
    return *id;
}

Valeur Evaluateur::eval(const Noeud &n, const Ctx &ctx)
{
    switch (n.genre) {
    case Genre::Nombre: return n.valeur;
    case Genre::Texte: return n.texte;
    case Genre::Booleen: return n.booleen;
    case Genre::Erreur: return n.erreur;
    case Genre::RefPerdue: return erreurs::ref;
    case Genre::Ref: return calcul_.valeur(feuilleDe(n.ref, ctx), n.ref.ligne, n.ref.col);
    case Genre::Plage: return plage(n, ctx.feuille);
    case Genre::Unaire: {
        const Valeur v = scalaire(eval(*n.args[0], ctx));
        if (estErreur(v))
            return v;
        const QChar op = n.texte[0];
        if (op == '+')
            return v;
        const double x = versNombreJs(v);
        if (std::isnan(x))
            return erreurs::valeur;
        return op == '-' ? -x : x / 100;
    }
    case Genre::Binaire: return binaire(n, ctx);
    case Genre::Appel: return appel(n, ctx);
    }
    return erreurs::erreur;
}

Valeur Evaluateur::binaire(const Noeud &n, const Ctx &ctx)
{
    const Valeur a = scalaire(eval(*n.args[0], ctx));
    const Valeur b = scalaire(eval(*n.args[1], ctx));
    if (estErreur(a))
        return a;
    if (estErreur(b))
        return b;
    const QString &op = n.texte;
    const QChar c0 = op[0];
    if (op.size() == 1) {
        switch (c0.unicode()) {
        case '+': return nombreOuErreur(versNombreJs(ouZero(a)) + versNombreJs(ouZero(b)));
        case '-': return nombreOuErreur(versNombreJs(a) - versNombreJs(b));
        case '*': return nombreOuErreur(versNombreJs(a) * versNombreJs(b));
        case '/': {
            const double x = versNombreJs(a), d = versNombreJs(b);
            if (std::isnan(x) || std::isnan(d))
                return erreurs::valeur;
            const double q = x / d;
            if (d == 0 || std::isinf(q))
                return erreurs::div0;
            return nombreOuErreur(q);
        }
        case '^': return nombreOuErreur(std::pow(versNombreJs(a), versNombreJs(b)));
        case '&': return texteJs(a) + texteJs(b);
        case '=': return strictementEgal(a, b);
        default: break;
        }
    }
    if (op == QLatin1String("<>"))
        return !strictementEgal(a, b);
    const bool inf = op == QLatin1String("<"), sup = op == QLatin1String(">");
    const bool infEg = op == QLatin1String("<="), supEg = op == QLatin1String(">=");
    if (!(inf || sup || infEg || supEg))
        return erreurs::erreur;
    if (estTexte(a) && estTexte(b)) {
        const int c =
            QString::compare(std::get<QString>(a), std::get<QString>(b), Qt::CaseSensitive);
        return inf ? c < 0 : sup ? c > 0 : infEg ? c <= 0 : c >= 0;
    }
    const double x = nombreComparaison(a), y = nombreComparaison(b);
    if (std::isnan(x) || std::isnan(y))
        return false;
    return inf ? x < y : sup ? x > y : infEg ? x <= y : x >= y;
}

SorteAppel sorteAppel(const Noeud &n)
{
    if (n.sorte < 0) {
        const QString &nom = n.texte;
        SorteAppel sorte = SorteAppel::fonction;
        if (nom == QLatin1String("()"))
            sorte = SorteAppel::parentheses;
        else if (nom.startsWith(QLatin1String("#NAME:")))
            sorte = SorteAppel::nom;
        else if (nom == QLatin1String("ROW"))
            sorte = SorteAppel::ligne;
        else if (nom == QLatin1String("COLUMN"))
            sorte = SorteAppel::colonne;
        else {
            const auto &table = fonctions();
            const auto it = table.constFind(nom);
            if (it == table.constEnd())
                sorte = SorteAppel::inconnue;
            else
                n.fonction = reinterpret_cast<const void *>(it.value());
        }
        n.sorte = std::int8_t(sorte);
    }
    return SorteAppel(n.sorte);
}

Valeur Evaluateur::appel(const Noeud &n, const Ctx &ctx)
{
    const SorteAppel sorte = sorteAppel(n);
    switch (sorte) {
    case SorteAppel::parentheses: return eval(*n.args[0], ctx);
    case SorteAppel::nom: return erreurs::nom;
    case SorteAppel::inconnue: throw FonctionInconnue{};
    case SorteAppel::ligne:
    case SorteAppel::colonne: {
        const bool ligne = sorte == SorteAppel::ligne;
        if (n.args.empty())
            return double(ligne ? ctx.ligne + 1 : ctx.col + 1);
        const Noeud &a = *n.args[0];
        if (a.genre != Genre::Ref && a.genre != Genre::Plage)
            return erreurs::valeur;
        return double(ligne ? a.ref.ligne + 1 : a.ref.col + 1);
    }
    case SorteAppel::fonction: break;
    }
    if (n.agregat != 0)
        if (auto v = agregatCumule(n, ctx))
            return std::move(*v);
    const auto impl = reinterpret_cast<Implementation>(n.fonction);
    Args args;
    args.reserve(n.args.size());
    for (const auto &a : n.args)
        args.push_back(eval(*a, ctx));
    try {
        return impl(args, ContexteFonction{*this});
    } catch (const ExceptionF &e) {
        return e.erreur;
    }
}

namespace {
enum Agregat : std::int8_t { aucun, somme, nombre, nonVides, vides, moyenne, minimum, maximum };

std::int8_t genreAgregat(const Noeud &appel)
{
    if (appel.args.size() != 1 || appel.args[0]->genre != Genre::Plage)
        return aucun;
    static const QHash<QString, std::int8_t> genres = {
        {"SUM", somme},       {"COUNT", nombre}, {"COUNTA", nonVides}, {"COUNTBLANK", vides},
        {"AVERAGE", moyenne}, {"MIN", minimum},  {"MAX", maximum}};
    return genres.value(appel.texte, aucun);
}
}  // namespace

std::optional<Valeur> Evaluateur::agregatCumule(const Noeud &n, const Ctx &ctx)
{
    if (n.agregat < 0)
        n.agregat = genreAgregat(n);
    if (n.agregat == aucun)
        return std::nullopt;
    const Noeud &p = *n.args[0];
    int feuille = ctx.feuille;
    if (p.ref.nomFeuille) {
        const auto id = calcul_.idFeuille(*p.ref.nomFeuille);
        if (!id)
            lever(erreurs::ref);
        feuille = *id;
    }
    const auto [lignes, cols] = calcul_.etendue(feuille);
    int r1 = p.ref.ligne, r2 = p.fin.ligne, c1 = p.ref.col, c2 = p.fin.col;
    if (r1 < 0 || r2 < 0)
        r1 = 0, r2 = std::max(lignes - 1, 0);
    if (c1 < 0 || c2 < 0)
        c1 = 0, c2 = std::max(cols - 1, 0);
    if (c1 != c2)
        return std::nullopt;
    const int rlo = std::min(r1, r2), rhi = std::max(r1, r2);
    if (rhi - rlo + 1 < kCumulLignesMin)
        return std::nullopt;
    const auto cumul = calcul_.cumul(feuille, c1, rlo, rhi);
    if (!cumul)
        return std::nullopt;
    const Cumul::Etat &e = cumul->etat;
    const double positions = double(rhi - rlo + 1);
    switch (n.agregat) {
    case nombre: return double(e.nombres);
    case nonVides: return double(e.nonVides);
    case vides: return positions - double(e.nonVides);
    default: break;
    }
    // The others give the first error of the range.
    if (cumul->erreur)
        return Valeur(*cumul->erreur);
    switch (n.agregat) {
    case somme: return e.somme;
    case moyenne: return e.nombres ? Valeur(e.somme / double(e.nombres)) : Valeur(erreurs::div0);
    case minimum: return e.nombres ? e.min : 0.0;
    case maximum: return e.nombres ? e.max : 0.0;
    default: return std::nullopt;
    }
}

PlagePtr Evaluateur::plage(const Noeud &p, int feuilleCtx)
{
    int feuille = feuilleCtx;
    if (p.ref.nomFeuille) {
        const auto id = calcul_.idFeuille(*p.ref.nomFeuille);
        if (!id)
            lever(erreurs::ref);
        feuille = *id;
    }
    const auto [lignes, cols] = calcul_.etendue(feuille);
    int r1 = p.ref.ligne, r2 = p.fin.ligne, c1 = p.ref.col, c2 = p.fin.col;
    if (r1 < 0 || r2 < 0)
        r1 = 0, r2 = std::max(lignes - 1, 0);
    if (c1 < 0 || c2 < 0)
        c1 = 0, c2 = std::max(cols - 1, 0);
    const int rlo = std::min(r1, r2), rhi = std::max(r1, r2);
    const int clo = std::min(c1, c2), chi = std::max(c1, c2);
    const int nl = rhi - rlo + 1, nc = chi - clo + 1;
    const Calcul::ClePlage cle{feuille, rlo, clo, rhi, chi};
    if (PlagePtr deja = calcul_.plageLue(cle))
        return deja;
    const std::uint64_t cycles = calcul_.cyclesRencontres();
    // Cells past the used extent are empty: only the part inside it is read.
    const int bl = std::clamp(lignes - rlo, 0, nl);
    const int bc = std::clamp(cols - clo, 0, nc);
    PlagePtr resultat;
    if (std::int64_t(bl) * bc > kBlocDenseMax) {
        // A large block: its stored cells, found by column, when they fill little of it.
        const auto &parColonne = calcul_.grille().lignesParColonne(feuille);
        std::vector<std::pair<int, int>> stockees;  // (column, row)
        for (auto it = parColonne.lower_bound(clo); it != parColonne.end() && it->first < clo + bc;
             ++it) {
            const auto &ls = it->second;
            for (auto l = std::lower_bound(ls.begin(), ls.end(), rlo);
                 l != ls.end() && *l < rlo + bl; ++l)
                stockees.emplace_back(it->first, *l);
        }
        if (std::int64_t(stockees.size()) * 4 < std::int64_t(bl) * bc) {
            std::vector<std::pair<std::int64_t, Valeur>> creux;
            creux.reserve(stockees.size());
            for (const auto &[c, l] : stockees) {
                Valeur v = calcul_.valeur(feuille, l, c);
                if (!estVide(v))
                    creux.emplace_back(std::int64_t(l - rlo) * nc + (c - clo), std::move(v));
            }
            std::sort(creux.begin(), creux.end(),
                      [](const auto &a, const auto &b) { return a.first < b.first; });
            resultat = std::make_shared<const Plage>(nl, nc, std::move(creux));
        }
    }
    if (!resultat) {
        std::vector<Valeur> bloc;
        bloc.reserve(std::size_t(bl) * bc);
        for (int i = 0; i < bl; ++i)
            for (int j = 0; j < bc; ++j)
                bloc.push_back(calcul_.valeur(feuille, rlo + i, clo + j));
        resultat = std::make_shared<const Plage>(nl, nc, bl, bc, std::move(bloc));
    }
    if (calcul_.cyclesRencontres() == cycles)
        calcul_.retenirPlage(cle, resultat);
    return resultat;
}

}  // namespace brivo::editors::sheets
