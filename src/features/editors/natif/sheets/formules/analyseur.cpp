#include "features/editors/natif/sheets/formules/analyseur.h"

#include "features/editors/natif/sheets/formules/noms_fr.h"
#include "features/editors/natif/sheets/modele/classeur.h"

namespace brivo::editors::sheets {

NoeudPtr Noeud::nombre(double v, QString texte) {
    auto n = std::make_shared<Noeud>();
    n->genre = Genre::Nombre;
    n->valeur = v;
    n->texte = std::move(texte);
    return n;
}
NoeudPtr Noeud::chaine(QString texte) {
    auto n = std::make_shared<Noeud>();
    n->genre = Genre::Texte;
    n->texte = std::move(texte);
    return n;
}
NoeudPtr Noeud::booleenDe(bool b) {
    auto n = std::make_shared<Noeud>();
    n->genre = Genre::Booleen;
    n->booleen = b;
    return n;
}
NoeudPtr Noeud::erreurDe(ErreurF e) {
    auto n = std::make_shared<Noeud>();
    n->genre = Genre::Erreur;
    n->erreur = std::move(e);
    return n;
}
NoeudPtr Noeud::refDe(NRef r) {
    auto n = std::make_shared<Noeud>();
    n->genre = Genre::Ref;
    n->ref = std::move(r);
    return n;
}
NoeudPtr Noeud::plage(NRef debut, NRef fin) {
    auto n = std::make_shared<Noeud>();
    n->genre = Genre::Plage;
    n->ref = std::move(debut);
    n->fin = std::move(fin);
    return n;
}
NoeudPtr Noeud::unaire(QString op, NoeudPtr operande) {
    auto n = std::make_shared<Noeud>();
    n->genre = Genre::Unaire;
    n->texte = std::move(op);
    n->args.push_back(std::move(operande));
    return n;
}
NoeudPtr Noeud::binaire(QString op, NoeudPtr gauche, NoeudPtr droite) {
    auto n = std::make_shared<Noeud>();
    n->genre = Genre::Binaire;
    n->texte = std::move(op);
    n->args = {std::move(gauche), std::move(droite)};
    return n;
}
NoeudPtr Noeud::appel(QString nom, std::vector<NoeudPtr> args) {
    auto n = std::make_shared<Noeud>();
    n->genre = Genre::Appel;
    n->texte = std::move(nom);
    n->args = std::move(args);
    return n;
}
NoeudPtr Noeud::refPerdue() {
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

bool estChiffre(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }
bool estLettreAscii(QChar c) {
    const auto u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
}
bool debutNom(QChar c) {
    const auto u = c.unicode();
    return estLettreAscii(c) || u == '_' || u == '$' || (u >= 0xC0 && u <= 0x24F);
}
bool suiteNom(QChar c) { return debutNom(c) || estChiffre(c) || c.unicode() == '.'; }

// "^\$?[A-Za-z]{1,3}\$?\d+$"
bool formeRef(const QString &s) {
    int i = 0;
    const int n = int(s.size());
    if (i < n && s[i] == '$') ++i;
    int l = 0;
    while (i < n && estLettreAscii(s[i])) ++i, ++l;
    if (l < 1 || l > 3) return false;
    if (i < n && s[i] == '$') ++i;
    int d = 0;
    while (i < n && estChiffre(s[i])) ++i, ++d;
    return d > 0 && i == n;
}

// "^\$?[A-Za-z]{1,3}$"
bool formeColonne(const QString &s) {
    int i = s.startsWith('$') ? 1 : 0;
    const int l = int(s.size()) - i;
    if (l < 1 || l > 3) return false;
    for (; i < s.size(); ++i)
        if (!estLettreAscii(s[i])) return false;
    return true;
}

bool chiffresSeuls(const QString &s) {
    if (s.isEmpty()) return false;
    for (QChar c : s)
        if (!estChiffre(c)) return false;
    return true;
}

[[noreturn]] void echec(const QString &m) { throw ErreurSyntaxe{m}; }

int entier(const QString &s) {
    bool ok = false;
    const int v = s.toInt(&ok);
    if (!ok) echec(QStringLiteral("Nombre invalide"));
    return v;
}

double reel(const QString &s) {
    bool ok = false;
    const double v = s.toDouble(&ok);
    if (!ok) echec(QStringLiteral("Nombre invalide"));
    return v;
}

std::vector<Jeton> lexer(const QString &t, bool pointVirgule) {
    std::vector<Jeton> out;
    const int n = int(t.size());
    int i = 0;
    static const char *const kErreurs[] = {"#DIV/0!", "#VALUE!", "#REF!", "#NAME?", "#NUM!", "#N/A", "#NULL!", "#ERROR!"};
    static const char *const kOps[] = {"<=", ">=", "<>", "+", "-", "*", "/", "^", "&", "=", "<", ">", "%", ":"};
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
                if (!ferme) echec(QStringLiteral("Guillemet non fermé"));
                out.push_back({T::texte, s});
            } else {
                if (!ferme || i >= n || t[i] != '!') echec(QStringLiteral("Nom de feuille invalide"));
                ++i;
                out.push_back({T::feuille, s});
            }
            continue;
        }
        if (c == '#') {
            bool trouve = false;
            for (const char *e : kErreurs) {
                const QString code = QString::fromLatin1(e);
                if (t.mid(i, code.size()).toUpper() == code) {
                    out.push_back({T::erreur, code});
                    i += int(code.size());
                    trouve = true;
                    break;
                }
            }
            if (!trouve) echec(QStringLiteral("Erreur inconnue"));
            continue;
        }
        const bool sepDecimal = [&](int k) {
            return k < n && (t[k] == '.' || (pointVirgule && t[k] == ','));
        }(i);
        if (estChiffre(c) || (sepDecimal && i + 1 < n && estChiffre(t[i + 1]))) {
            int j = i;
            while (j < n && estChiffre(t[j])) ++j;
            if (j + 1 < n && (t[j] == '.' || (pointVirgule && t[j] == ',')) && estChiffre(t[j + 1])) {
                ++j;
                while (j < n && estChiffre(t[j])) ++j;
            }
            if (j < n && (t[j] == 'e' || t[j] == 'E')) {
                int k = j + 1;
                if (k < n && (t[k] == '+' || t[k] == '-')) ++k;
                if (k < n && estChiffre(t[k])) {
                    while (k < n && estChiffre(t[k])) ++k;
                    j = k;
                }
            }
            QString s = t.mid(i, j - i);
            s.replace(',', '.');
            out.push_back({T::nombre, s});
            i = j;
            continue;
        }
        if (debutNom(c)) {
            int j = i + 1;
            while (j < n && suiteNom(t[j])) ++j;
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
        for (const char *o : kOps) {
            const QLatin1String op(o);
            if (QStringView(t).mid(i).startsWith(op)) {
                out.push_back({T::op, QString(op)});
                i += int(op.size());
                trouve = true;
                break;
            }
        }
        if (!trouve) echec(QStringLiteral("Caractère inattendu « ") + c + QStringLiteral(" »"));
    }
    out.push_back({T::fin, QString()});
    return out;
}

class Parseur final {
public:
    Parseur(std::vector<Jeton> jetons, bool saisie) : jetons_(std::move(jetons)), saisie_(saisie) {}

    NoeudPtr racine() {
        NoeudPtr n = comparaison();
        if (courant().type != T::fin)
            echec(QStringLiteral("Fin de formule inattendue « ") + courant().texte + QStringLiteral(" »"));
        return n;
    }

private:
    struct Garde {
        explicit Garde(int &p) : p_(p) {
            if (++p_ > kProfondeurMax) echec(QStringLiteral("Formule trop imbriquée"));
        }
        ~Garde() { --p_; }
        int &p_;
    };

    const Jeton &courant() const { return jetons_[pos_]; }
    const Jeton &apres() const { return jetons_[std::min(pos_ + 1, jetons_.size() - 1)]; }
    bool estOp(const char *op) const { return courant().type == T::op && courant().texte == QLatin1String(op); }
    Jeton suivant() { return jetons_[pos_ < jetons_.size() - 1 ? pos_++ : pos_]; }

    NoeudPtr comparaison() {
        Garde g(profondeur_);
        NoeudPtr n = concat();
        while (estOp("=") || estOp("<>") || estOp("<") || estOp(">") || estOp("<=") || estOp(">=")) {
            const QString op = suivant().texte;
            n = Noeud::binaire(op, n, concat());
        }
        return n;
    }
    NoeudPtr concat() {
        NoeudPtr n = additif();
        while (estOp("&")) {
            suivant();
            n = Noeud::binaire(QStringLiteral("&"), n, additif());
        }
        return n;
    }
    NoeudPtr additif() {
        NoeudPtr n = multiplicatif();
        while (estOp("+") || estOp("-")) {
            const QString op = suivant().texte;
            n = Noeud::binaire(op, n, multiplicatif());
        }
        return n;
    }
    NoeudPtr multiplicatif() {
        NoeudPtr n = puissance();
        while (estOp("*") || estOp("/")) {
            const QString op = suivant().texte;
            n = Noeud::binaire(op, n, puissance());
        }
        return n;
    }
    NoeudPtr puissance() {
        NoeudPtr n = unaire();
        while (estOp("^")) {
            suivant();
            n = Noeud::binaire(QStringLiteral("^"), n, unaire());
        }
        return n;
    }
    NoeudPtr unaire() {
        if (estOp("-") || estOp("+")) {
            Garde g(profondeur_);
            const QString op = suivant().texte;
            return Noeud::unaire(op, unaire());
        }
        return pourcent();
    }
    NoeudPtr pourcent() {
        NoeudPtr n = primaire();
        while (estOp("%")) {
            suivant();
            n = Noeud::unaire(QStringLiteral("%"), n);
        }
        return n;
    }
    NoeudPtr primaire() {
        const Jeton j = courant();
        switch (j.type) {
        case T::nombre:
            if (apres().type == T::op && apres().texte == QLatin1String(":") && chiffresSeuls(j.texte))
                return referenceOuPlage(std::nullopt);
            suivant();
            return Noeud::nombre(reel(j.texte), j.texte);
        case T::texte:
            suivant();
            return Noeud::chaine(j.texte);
        case T::ident: {
            if (apres().type == T::ouvre) return appel();
            const QString haut = j.texte.toUpper();
            if (haut == QLatin1String("TRUE") || haut == QLatin1String("VRAI")) {
                suivant();
                return Noeud::booleenDe(true);
            }
            if (haut == QLatin1String("FALSE") || haut == QLatin1String("FAUX")) {
                suivant();
                return Noeud::booleenDe(false);
            }
            if (formeColonne(j.texte) && apres().type == T::op && apres().texte == QLatin1String(":"))
                return referenceOuPlage(std::nullopt);
            suivant();
            return Noeud::appel(QStringLiteral("#NAME:") + j.texte, {});
        }
        case T::ref:
            return referenceOuPlage(std::nullopt);
        case T::ouvre: {
            suivant();
            NoeudPtr dedans = comparaison();
            if (courant().type != T::ferme) echec(QStringLiteral("Parenthèse fermante attendue"));
            suivant();
            return Noeud::appel(QStringLiteral("()"), {dedans});
        }
        case T::erreur:
            suivant();
            return Noeud::erreurDe(ErreurF{j.texte});
        case T::feuille:
            suivant();
            return referenceOuPlage(j.texte);
        default:
            echec(QStringLiteral("Expression attendue"));
        }
    }
    NoeudPtr appel() {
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
        if (courant().type != T::ferme) echec(QStringLiteral("Parenthèse fermante attendue"));
        suivant();
        if (saisie_) nom = nomAnglais(nom);
        return Noeud::appel(nom, std::move(args));
    }
    NoeudPtr referenceOuPlage(const std::optional<QString> &feuille) {
        const std::size_t retour = pos_;
        auto premiere = borne(feuille);
        if (!premiere) echec(QStringLiteral("Référence attendue"));
        if (!estOp(":")) {
            if (premiere->col >= 0 && premiere->ligne >= 0) return Noeud::refDe(*premiere);
            pos_ = retour;
            const Jeton j = suivant();
            return Noeud::nombre(reel(j.texte), j.texte);
        }
        suivant();
        auto seconde = borne(feuille);
        if (!seconde) echec(QStringLiteral("Fin de plage attendue"));
        return Noeud::plage(*premiere, *seconde);
    }
    std::optional<NRef> borne(const std::optional<QString> &feuille) {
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
    static NRef refDe(const QString &texte, const std::optional<QString> &feuille) {
        NRef r;
        r.nomFeuille = feuille;
        int i = 0;
        if (texte[i] == '$') r.colAbsolue = true, ++i;
        const int debut = i;
        while (estLettreAscii(texte[i])) ++i;
        r.col = indexColonne(texte.mid(debut, i - debut));
        if (texte[i] == '$') r.ligneAbsolue = true, ++i;
        const int ligne = entier(texte.mid(i));
        if (ligne < 1) echec(QStringLiteral("Nombre invalide"));
        r.ligne = ligne - 1;
        return r;
    }

    std::vector<Jeton> jetons_;
    std::size_t pos_ = 0;
    bool saisie_;
    int profondeur_ = 0;
};

bool contientHorsTexte(const QString &t) {
    bool dedans = false;
    for (QChar c : t) {
        if (c == '"') dedans = !dedans;
        else if (c == ';' && !dedans) return true;
    }
    return false;
}

}  // namespace

NoeudPtr analyser(const QString &texte, bool saisie) {
    QString t = texte.trimmed();
    if (t.startsWith('=')) t.remove(0, 1);
    const auto ouvrantes = t.count('(');
    const auto fermantes = t.count(')');
    if (ouvrantes > fermantes) t += QString(ouvrantes - fermantes, ')');
    const bool pointVirgule = saisie && contientHorsTexte(t);
    Parseur p(lexer(t, pointVirgule), saisie);
    return p.racine();
}

}  // namespace brivo::editors::sheets
