#include "features/editors/natif/sheets/formules/analyseur.h"

#include "features/editors/natif/sheets/formules/noms_fr.h"
#include "features/editors/natif/sheets/modele/classeur.h"

namespace brivo::editors::sheets {

NoeudPtr Noeud::nombre(double v, QString texte)
{
    auto n = std::make_shared<Noeud>();
    n->genre = Genre::Nombre;
    n->valeur = v;
    n->texte = std::move(texte);
    return n;
}
NoeudPtr Noeud::chaine(QString texte)
{
    auto n = std::make_shared<Noeud>();
    n->genre = Genre::Texte;
    n->texte = std::move(texte);
    return n;
}
NoeudPtr Noeud::booleenDe(bool b)
{
    auto n = std::make_shared<Noeud>();
    n->genre = Genre::Booleen;
    n->booleen = b;
    return n;
}
NoeudPtr Noeud::erreurDe(ErreurF e)
{
    auto n = std::make_shared<Noeud>();
    n->genre = Genre::Erreur;
    n->erreur = std::move(e);
    return n;
}
NoeudPtr Noeud::refDe(NRef r)
{
    auto n = std::make_shared<Noeud>();
    n->genre = Genre::Ref;
    n->ref = std::move(r);
    return n;
}
NoeudPtr Noeud::plage(NRef debut, NRef fin)
{
    auto n = std::make_shared<Noeud>();
    n->genre = Genre::Plage;
    n->ref = std::move(debut);
    n->fin = std::move(fin);
    return n;
}
NoeudPtr Noeud::unaire(QString op, NoeudPtr operande)
{
    auto n = std::make_shared<Noeud>();
    n->genre = Genre::Unaire;
    n->texte = std::move(op);
    n->args.push_back(std::move(operande));
    return n;
}
NoeudPtr Noeud::binaire(QString op, NoeudPtr gauche, NoeudPtr droite)
{
    auto n = std::make_shared<Noeud>();
    n->genre = Genre::Binaire;
    n->texte = std::move(op);
    n->args = {std::move(gauche), std::move(droite)};
    return n;
}
NoeudPtr Noeud::appel(QString nom, std::vector<NoeudPtr> args)
{
    auto n = std::make_shared<Noeud>();
    n->genre = Genre::Appel;
    n->texte = std::move(nom);
    n->args = std::move(args);
    return n;
}
NoeudPtr Noeud::refPerdue()
{
    auto n = std::make_shared<Noeud>();
    n->genre = Genre::RefPerdue;
    return n;
}

namespace {

enum class T { nombre, texte, ident, ref, op, ouvre, ferme, sep, fin, erreur, feuille };

struct Jeton {
    T type;
    QString texte;
};

// Nesting beyond this depth is refused so that a hostile formula cannot exhaust the stack.
constexpr int kProfondeurMax = 256;
// More operators than this are refused too: a chain of them (1+1+...) builds a tree as deep as
// the chain, and every walk of the tree would follow it.
constexpr int kOperateursMax = 4096;

bool estChiffre(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }
bool estLettreAscii(QChar c)
{
    const auto u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
}
bool debutNom(QChar c)
{
    const auto u = c.unicode();
    return estLettreAscii(c) || u == '_' || u == '$' || (u >= 0xC0 && u <= 0x24F);
}
bool suiteNom(QChar c) { return debutNom(c) || estChiffre(c) || c.unicode() == '.'; }

// "^\$?[A-Za-z]{1,3}\$?\d+$"
bool formeRef(QStringView s)
{
    int i = 0;
    const int n = int(s.size());
    if (i < n && s[i] == '$')
        ++i;
    int l = 0;
    while (i < n && estLettreAscii(s[i]))
        ++i, ++l;
    if (l < 1 || l > 3)
        return false;
    if (i < n && s[i] == '$')
        ++i;
    int d = 0;
    while (i < n && estChiffre(s[i]))
        ++i, ++d;
    return d > 0 && i == n;
}

// "^\$?[A-Za-z]{1,3}$"
bool formeColonne(const QString &s)
{
    int i = s.startsWith('$') ? 1 : 0;
    const int l = int(s.size()) - i;
    if (l < 1 || l > 3)
        return false;
    for (; i < s.size(); ++i)
        if (!estLettreAscii(s[i]))
            return false;
    return true;
}

bool chiffresSeuls(const QString &s)
{
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if (!estChiffre(c))
            return false;
    return true;
}

[[noreturn]] void echec(const QString &m) { throw ErreurSyntaxe{m}; }

int entier(QStringView s)
{
    bool ok = false;
    const int v = s.toInt(&ok);
    if (!ok)
        echec(QStringLiteral("Nombre invalide"));
    return v;
}

double reel(const QString &s)
{
    bool ok = false;
    const double v = s.toDouble(&ok);
    if (!ok)
        echec(QStringLiteral("Nombre invalide"));
    return v;
}

// Column letters (ASCII only) to a 0-based index.
int colonneAscii(QStringView lettres)
{
    long long v = 0;
    for (QChar c : lettres)
        v = v * 26 + ((c.unicode() & ~0x20) - 64);
    return int(v - 1);
}

// Token boundaries shared by the lexer and formeRelative.

// The error code written at i (any case), or nothing.
const QString *erreurA(QStringView t, int i)
{
    static const QString kCodes[] = {QStringLiteral("#DIV/0!"), QStringLiteral("#VALUE!"),
                                     QStringLiteral("#REF!"),   QStringLiteral("#NAME?"),
                                     QStringLiteral("#NUM!"),   QStringLiteral("#N/A"),
                                     QStringLiteral("#NULL!"),  QStringLiteral("#ERROR!")};
    for (const QString &code : kCodes)
        if (t.mid(i, code.size()).toString().toUpper() == code)
            return &code;
    return nullptr;
}

// True when a number starts at i.
bool debutNombre(QStringView t, int i, bool pointVirgule)
{
    const int n = int(t.size());
    const bool sepDecimal = t[i] == '.' || (pointVirgule && t[i] == ',');
    return estChiffre(t[i]) || (sepDecimal && i + 1 < n && estChiffre(t[i + 1]));
}

// End of the number starting at i: digits, a decimal part, an exponent.
int finNombre(QStringView t, int i, bool pointVirgule)
{
    const int n = int(t.size());
    int j = i;
    while (j < n && estChiffre(t[j]))
        ++j;
    if (j + 1 < n && (t[j] == '.' || (pointVirgule && t[j] == ',')) && estChiffre(t[j + 1])) {
        ++j;
        while (j < n && estChiffre(t[j]))
            ++j;
    }
    if (j < n && (t[j] == 'e' || t[j] == 'E')) {
        int k = j + 1;
        if (k < n && (t[k] == '+' || t[k] == '-'))
            ++k;
        if (k < n && estChiffre(t[k])) {
            while (k < n && estChiffre(t[k]))
                ++k;
            j = k;
        }
    }
    return j;
}

// End of the name starting at i.
int finNom(QStringView t, int i)
{
    int j = i + 1;
    while (j < int(t.size()) && suiteNom(t[j]))
        ++j;
    return j;
}

std::vector<Jeton> lexer(const QString &t, bool pointVirgule)
{
    std::vector<Jeton> out;
    const int n = int(t.size());
    out.reserve(std::size_t(n / 2 + 2));
    int i = 0;
    static const QString kOps[] = {QStringLiteral("<="), QStringLiteral(">="), QStringLiteral("<>"),
                                   QStringLiteral("+"),  QStringLiteral("-"),  QStringLiteral("*"),
                                   QStringLiteral("/"),  QStringLiteral("^"),  QStringLiteral("&"),
                                   QStringLiteral("="),  QStringLiteral("<"),  QStringLiteral(">"),
                                   QStringLiteral("%"),  QStringLiteral(":")};
    while (i < n) {
        const QChar c = t[i];
        if (c == ' ' || c == '\n' || c == '\t') {
            ++i;
            continue;
        }
        if (c == '"' || c == '\'') {
            const QChar q = c;
            QString s;
            ++i;
            bool ferme = false;
            while (i < n) {
                if (t[i] == q) {
                    if (i + 1 < n && t[i + 1] == q) {
                        s += q;
                        i += 2;
                        continue;
                    }
                    ferme = true;
                    ++i;
                    break;
                }
                s += t[i++];
            }
            if (q == '"') {
                if (!ferme)
                    echec(QStringLiteral("Guillemet non fermé"));
                out.push_back({T::texte, s});
            } else {
                if (!ferme || i >= n || t[i] != '!')
                    echec(QStringLiteral("Nom de feuille invalide"));
                ++i;
                out.push_back({T::feuille, s});
            }
            continue;
        }
        if (c == '#') {
            const QString *code = erreurA(t, i);
            if (!code)
                echec(QStringLiteral("Erreur inconnue"));
            out.push_back({T::erreur, *code});
            i += int(code->size());
            continue;
        }
        if (debutNombre(t, i, pointVirgule)) {
            const int j = finNombre(t, i, pointVirgule);
            QString s = t.mid(i, j - i);
            if (pointVirgule)
                s.replace(',', '.');
            out.push_back({T::nombre, std::move(s)});
            i = j;
            continue;
        }
        if (debutNom(c)) {
            const int j = finNom(t, i);
            const QString nom = t.mid(i, j - i);
            if (j < n && t[j] == '!') {
                out.push_back({T::feuille, nom});
                i = j + 1;
            } else if (formeRef(nom) && !(j < n && t[j] == '(')) {
                out.push_back({T::ref, nom});
                i = j;
            } else {
                out.push_back({T::ident, nom});
                i = j;
            }
            continue;
        }
        if (c == '(') {
            out.push_back({T::ouvre, QStringLiteral("(")});
            ++i;
            continue;
        }
        if (c == ')') {
            out.push_back({T::ferme, QStringLiteral(")")});
            ++i;
            continue;
        }
        if (c == ';' || (!pointVirgule && c == ',')) {
            out.push_back({T::sep, QStringLiteral(",")});
            ++i;
            continue;
        }
        bool trouve = false;
        for (const QString &op : kOps) {
            if (QStringView(t).mid(i).startsWith(op)) {
                out.push_back({T::op, op});
                i += int(op.size());
                trouve = true;
                break;
            }
        }
        if (!trouve)
            echec(QStringLiteral("Caractère inattendu « ") + c + QStringLiteral(" »"));
    }
    out.push_back({T::fin, QString()});
    return out;
}

class Parseur final {
public:
    Parseur(std::vector<Jeton> jetons, bool saisie) : jetons_(std::move(jetons)), saisie_(saisie) {}

    NoeudPtr racine()
    {
        NoeudPtr n = comparaison();
        if (courant().type != T::fin)
            echec(QStringLiteral("Fin de formule inattendue « ") + courant().texte
                  + QStringLiteral(" »"));
        return n;
    }

private:
    struct Garde {
        explicit Garde(int &p) : p_(p)
        {
            if (++p_ > kProfondeurMax)
                echec(QStringLiteral("Formule trop imbriquée"));
        }
        ~Garde() { --p_; }
        int &p_;
    };

    void enChaine()
    {
        if (++operateurs_ > kOperateursMax)
            echec(QStringLiteral("Formule trop longue"));
    }
    const Jeton &courant() const { return jetons_[pos_]; }
    const Jeton &apres() const { return jetons_[std::min(pos_ + 1, jetons_.size() - 1)]; }
    bool estOp(const char *op) const
    {
        return courant().type == T::op && courant().texte == QLatin1String(op);
    }
    const Jeton &suivant() { return jetons_[pos_ < jetons_.size() - 1 ? pos_++ : pos_]; }

    NoeudPtr comparaison()
    {
        Garde g(profondeur_);
        NoeudPtr n = concat();
        while (estOp("=") || estOp("<>") || estOp("<") || estOp(">") || estOp("<=")
               || estOp(">=")) {
            const QString op = suivant().texte;
            enChaine();
            n = Noeud::binaire(op, n, concat());
        }
        return n;
    }
    NoeudPtr concat()
    {
        NoeudPtr n = additif();
        while (estOp("&")) {
            suivant();
            enChaine();
            n = Noeud::binaire(QStringLiteral("&"), n, additif());
        }
        return n;
    }
    NoeudPtr additif()
    {
        NoeudPtr n = multiplicatif();
        while (estOp("+") || estOp("-")) {
            const QString op = suivant().texte;
            enChaine();
            n = Noeud::binaire(op, n, multiplicatif());
        }
        return n;
    }
    NoeudPtr multiplicatif()
    {
        NoeudPtr n = puissance();
        while (estOp("*") || estOp("/")) {
            const QString op = suivant().texte;
            enChaine();
            n = Noeud::binaire(op, n, puissance());
        }
        return n;
    }
    NoeudPtr puissance()
    {
        NoeudPtr n = unaire();
        while (estOp("^")) {
            suivant();
            enChaine();
            n = Noeud::binaire(QStringLiteral("^"), n, unaire());
        }
        return n;
    }
    NoeudPtr unaire()
    {
        if (estOp("-") || estOp("+")) {
            Garde g(profondeur_);
            const QString op = suivant().texte;
            return Noeud::unaire(op, unaire());
        }
        return pourcent();
    }
    NoeudPtr pourcent()
    {
        NoeudPtr n = primaire();
        while (estOp("%")) {
            suivant();
            enChaine();
            n = Noeud::unaire(QStringLiteral("%"), n);
        }
        return n;
    }
    NoeudPtr primaire()
    {
        const Jeton &j = courant();
        switch (j.type) {
        case T::nombre:
            if (apres().type == T::op && apres().texte == QLatin1String(":")
                && chiffresSeuls(j.texte))
                return referenceOuPlage(std::nullopt);
            suivant();
            return Noeud::nombre(reel(j.texte), j.texte);
        case T::texte: suivant(); return Noeud::chaine(j.texte);
        case T::ident: {
            if (apres().type == T::ouvre)
                return appel();
            const QString haut = j.texte.toUpper();
            if (haut == QLatin1String("TRUE") || haut == QLatin1String("VRAI")) {
                suivant();
                return Noeud::booleenDe(true);
            }
            if (haut == QLatin1String("FALSE") || haut == QLatin1String("FAUX")) {
                suivant();
                return Noeud::booleenDe(false);
            }
            if (formeColonne(j.texte) && apres().type == T::op
                && apres().texte == QLatin1String(":"))
                return referenceOuPlage(std::nullopt);
            suivant();
            return Noeud::appel(QStringLiteral("#NAME:") + j.texte, {});
        }
        case T::ref: return referenceOuPlage(std::nullopt);
        case T::ouvre: {
            suivant();
            NoeudPtr dedans = comparaison();
            if (courant().type != T::ferme)
                echec(QStringLiteral("Parenthèse fermante attendue"));
            suivant();
            return Noeud::appel(QStringLiteral("()"), {dedans});
        }
        case T::erreur: suivant(); return Noeud::erreurDe(ErreurF{j.texte});
        case T::feuille: suivant(); return referenceOuPlage(j.texte);
        default: echec(QStringLiteral("Expression attendue"));
        }
    }
    NoeudPtr appel()
    {
        QString nom = suivant().texte.toUpper();
        suivant();  // "("
        std::vector<NoeudPtr> args;
        if (courant().type != T::ferme) {
            for (;;) {
                if (courant().type == T::sep || courant().type == T::ferme)
                    args.push_back(Noeud::chaine(QString()));
                else
                    args.push_back(comparaison());
                if (courant().type == T::sep) {
                    suivant();
                    continue;
                }
                break;
            }
        }
        if (courant().type != T::ferme)
            echec(QStringLiteral("Parenthèse fermante attendue"));
        suivant();
        if (saisie_)
            nom = nomAnglais(nom);
        return Noeud::appel(nom, std::move(args));
    }
    NoeudPtr referenceOuPlage(const std::optional<QString> &feuille)
    {
        const std::size_t retour = pos_;
        auto premiere = borne(feuille);
        if (!premiere)
            echec(QStringLiteral("Référence attendue"));
        if (!estOp(":")) {
            if (premiere->col >= 0 && premiere->ligne >= 0)
                return Noeud::refDe(*premiere);
            pos_ = retour;
            const Jeton j = suivant();
            return Noeud::nombre(reel(j.texte), j.texte);
        }
        suivant();
        auto seconde = borne(feuille);
        if (!seconde)
            echec(QStringLiteral("Fin de plage attendue"));
        return Noeud::plage(*premiere, *seconde);
    }
    std::optional<NRef> borne(const std::optional<QString> &feuille)
    {
        const Jeton &j = courant();
        if (j.type == T::ref) {
            suivant();
            return refDe(j.texte, feuille);
        }
        if (j.type == T::ident && formeColonne(j.texte)) {
            const Jeton k = suivant();
            NRef r;
            r.nomFeuille = feuille;
            r.colAbsolue = k.texte.startsWith('$');
            r.col = indexColonne(r.colAbsolue ? k.texte.mid(1) : k.texte);
            r.ligne = -1;
            return r;
        }
        if (j.type == T::nombre && chiffresSeuls(j.texte)) {
            const Jeton k = suivant();
            NRef r;
            r.nomFeuille = feuille;
            r.col = -1;
            r.ligne = entier(k.texte) - 1;
            return r;
        }
        return std::nullopt;
    }
    static NRef refDe(const QString &texte, const std::optional<QString> &feuille)
    {
        NRef r;
        r.nomFeuille = feuille;
        int i = 0;
        if (texte[i] == '$')
            r.colAbsolue = true, ++i;
        const int debut = i;
        while (estLettreAscii(texte[i]))
            ++i;
        r.col = colonneAscii(QStringView(texte).mid(debut, i - debut));
        if (texte[i] == '$')
            r.ligneAbsolue = true, ++i;
        const int ligne = entier(QStringView(texte).mid(i));
        if (ligne < 1)
            echec(QStringLiteral("Nombre invalide"));
        r.ligne = ligne - 1;
        return r;
    }

    std::vector<Jeton> jetons_;
    std::size_t pos_ = 0;
    bool saisie_;
    int profondeur_ = 0;
    int operateurs_ = 0;
};

bool contientHorsTexte(const QString &t)
{
    bool dedans = false;
    for (QChar c : t) {
        if (c == '"')
            dedans = !dedans;
        else if (c == ';' && !dedans)
            return true;
    }
    return false;
}

}  // namespace

namespace {
void ajouterEntier(QString &out, char marque, qint64 v)
{
    char chiffres[24];
    int n = 0;
    const bool negatif = v < 0;
    quint64 u = negatif ? quint64(-(v + 1)) + 1 : quint64(v);
    do {
        chiffres[n++] = char('0' + u % 10);
        u /= 10;
    } while (u);
    out += QLatin1Char(marque);
    if (negatif)
        out += QLatin1Char('-');
    while (n)
        out += QLatin1Char(chiffres[--n]);
}
}  // namespace

std::optional<QString> formeRelative(const QString &texte, int ligne, int col)
{
    // Walks the text with the lexer's own token boundaries (quotes, errors, numbers, names) so
    // that only what the lexer reads as a cell reference is rewritten; the rest is copied as is.
    QString out;
    out.reserve(texte.size() + 16);
    const QStringView t(texte);
    const int n = int(t.size());
    int i = 0, copie = 0;  // t[copie, i) is still to be copied
    while (i < n) {
        const QChar c = t[i];
        if (c == '#') {
            const QString *code = erreurA(t, i);
            if (!code)
                return std::nullopt;
            i += int(code->size());
            continue;
        }
        if (c == '"' || c == '\'') {
            int j = i + 1;
            while (j < n) {
                if (t[j] == c) {
                    if (j + 1 < n && t[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    ++j;
                    break;
                }
                ++j;
            }
            i = j;
            continue;
        }
        if (debutNombre(t, i, false)) {
            i = finNombre(t, i, false);
            continue;
        }
        if (debutNom(c)) {
            const int j = finNom(t, i);
            const QStringView nom = t.mid(i, j - i);
            if ((j < n && (t[j] == '!' || t[j] == '(')) || !formeRef(nom)) {
                i = j;
                continue;
            }
            // A reference: absolute parts as they are, relative parts as offsets.
            int k = 0;
            const bool colAbs = nom[k] == '$';
            if (colAbs)
                ++k;
            const int debut = k;
            while (estLettreAscii(nom[k]))
                ++k;
            const int c0 = colonneAscii(nom.mid(debut, k - debut));
            const bool ligneAbs = nom[k] == '$';
            if (ligneAbs)
                ++k;
            bool ok = false;
            const int numero = nom.mid(k).toInt(&ok);
            if (!ok || numero < 1)
                return std::nullopt;  // the parser refuses it: no shared form
            out += t.mid(copie, i - copie);
            out += QChar(0x1);  // outside quotes only here: a text holding it has no form
            ajouterEntier(out, colAbs ? 'C' : 'c', colAbs ? qint64(c0) : qint64(c0) - col);
            ajouterEntier(out, ligneAbs ? 'R' : 'r',
                          ligneAbs ? qint64(numero - 1) : qint64(numero - 1) - ligne);
            i = copie = j;
            continue;
        }
        if (c.unicode() == 0x1)
            return std::nullopt;
        ++i;
    }
    out += t.mid(copie);
    return out;
}

namespace {
bool estRelative(const NRef &r)
{
    return r.col >= 0 && r.ligne >= 0 && !(r.colAbsolue && r.ligneAbsolue);
}

// The node itself when nothing below it moves; otherwise a copy sharing what does not move.
NoeudPtr deplacer(const NoeudPtr &arbre, int dl, int dc)
{
    const Noeud &n = *arbre;
    std::shared_ptr<Noeud> copie;
    for (std::size_t i = 0; i < n.args.size(); ++i) {
        NoeudPtr a = deplacer(n.args[i], dl, dc);
        if (a == n.args[i])
            continue;
        if (!copie)
            copie = std::make_shared<Noeud>(n);
        copie->args[i] = std::move(a);
    }
    const bool plage = n.genre == Genre::Plage;
    if ((n.genre == Genre::Ref || plage) && (estRelative(n.ref) || (plage && estRelative(n.fin)))) {
        if (!copie)
            copie = std::make_shared<Noeud>(n);
        auto bouger = [dl, dc](NRef &r) {
            if (r.col < 0 || r.ligne < 0)
                return;  // whole rows and columns are kept as written
            if (!r.colAbsolue)
                r.col += dc;
            if (!r.ligneAbsolue)
                r.ligne += dl;
        };
        bouger(copie->ref);
        if (plage)
            bouger(copie->fin);
    }
    if (!copie)
        return arbre;
    return copie;
}
}  // namespace

NoeudPtr deplacerArbre(const NoeudPtr &arbre, int dl, int dc)
{
    if (!arbre || (dl == 0 && dc == 0))
        return arbre;
    return deplacer(arbre, dl, dc);
}

NoeudPtr analyser(const QString &texte, bool saisie)
{
    QString t = texte.trimmed();
    if (t.startsWith('='))
        t.remove(0, 1);
    const auto ouvrantes = t.count('(');
    const auto fermantes = t.count(')');
    if (ouvrantes > fermantes)
        t += QString(ouvrantes - fermantes, ')');
    const bool pointVirgule = saisie && contientHorsTexte(t);
    Parseur p(lexer(t, pointVirgule), saisie);
    return p.racine();
}

}  // namespace brivo::editors::sheets
