#pragma once
// Formula lexer and parser: text to an immutable tree of nodes.

#include "features/editors/natif/sheets/formules/valeurs.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace brivo::editors::sheets {

struct Noeud;
using NoeudPtr = std::shared_ptr<const Noeud>;

enum class Genre : std::uint8_t {
    Nombre,
    Texte,
    Booleen,
    Erreur,
    Ref,
    Plage,
    Unaire,
    Binaire,
    Appel,
    RefPerdue
};

// A cell reference; ligne -1 marks a whole column, col -1 a whole row.
struct NRef {
    int col = 0;
    int ligne = 0;
    bool colAbsolue = false;
    bool ligneAbsolue = false;
    std::optional<QString> nomFeuille;

    [[nodiscard]] NRef avec(std::optional<int> c, std::optional<int> l) const
    {
        NRef r = *this;
        if (c)
            r.col = *c;
        if (l)
            r.ligne = *l;
        return r;
    }
};

// One node of a formula tree. Which fields matter depends on `genre`:
// Nombre (valeur, texte), Texte (texte), Booleen (booleen), Erreur (erreur), Ref (ref),
// Plage (ref = first bound, fin), Unaire (texte = op, args[0]), Binaire (texte = op, args[0..1]),
// Appel (texte = upper-case name, args; "()" for parentheses, "#NAME:x" for a bare name).
struct Noeud {
    // What walks and evaluations read comes first, to share the node's first cache lines.
    Genre genre = Genre::Nombre;
    // What a call node is, and its implementation, resolved on first use (sorteAppel).
    mutable std::int8_t sorte = -1;
    // Which running aggregate a call of one range answers from the grid's cumuls (0: none).
    mutable std::int8_t agregat = -1;
    bool booleen = false;
    double valeur = 0;
    mutable const void *fonction = nullptr;
    std::vector<NoeudPtr> args;
    NRef ref;
    NRef fin;
    QString texte;
    ErreurF erreur;

    static NoeudPtr nombre(double v, QString texte);
    static NoeudPtr chaine(QString texte);
    static NoeudPtr booleenDe(bool b);
    static NoeudPtr erreurDe(ErreurF e);
    static NoeudPtr refDe(NRef r);
    static NoeudPtr plage(NRef debut, NRef fin);
    static NoeudPtr unaire(QString op, NoeudPtr operande);
    static NoeudPtr binaire(QString op, NoeudPtr gauche, NoeudPtr droite);
    static NoeudPtr appel(QString nom, std::vector<NoeudPtr> args);
    static NoeudPtr refPerdue();
};

// Raised by the lexer and the parser, with a French message.
struct ErreurSyntaxe {
    QString message;
};

// Parses a formula (leading "=" optional). `saisie` reads typed input: French names,
// ";" separators with decimal commas. Throws ErreurSyntaxe on any failure.
[[nodiscard]] NoeudPtr analyser(const QString &texte, bool saisie = false);

// The formula text with each cell reference written relative to the cell (ligne, col) holding
// it: two texts with the same form parse to the same tree up to a shift of their relative
// references. Nothing when a reference could not be read back the same way.
[[nodiscard]] std::optional<QString> formeRelative(const QString &texte, int ligne, int col);
// A copy of the tree whose relative single-cell references (and range bounds) are moved by
// (dl, dc); the tree itself when it has none.
[[nodiscard]] NoeudPtr deplacerArbre(const NoeudPtr &arbre, int dl, int dc);

}  // namespace brivo::editors::sheets
