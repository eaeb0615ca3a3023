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

enum class Genre { Nombre, Texte, Booleen, Erreur, Ref, Plage, Unaire, Binaire, Appel, RefPerdue };

// A cell reference; ligne -1 marks a whole column, col -1 a whole row.
struct NRef {
    std::optional<QString> nomFeuille;
    int col = 0;
    int ligne = 0;
    bool colAbsolue = false;
    bool ligneAbsolue = false;

    [[nodiscard]] NRef avec(std::optional<int> c, std::optional<int> l) const {
        NRef r = *this;
        if (c) r.col = *c;
        if (l) r.ligne = *l;
        return r;
    }
};

// One node of a formula tree. Which fields matter depends on `genre`:
// Nombre (valeur, texte), Texte (texte), Booleen (booleen), Erreur (erreur), Ref (ref),
// Plage (ref = first bound, fin), Unaire (texte = op, args[0]), Binaire (texte = op, args[0..1]),
// Appel (texte = upper-case name, args; "()" for parentheses, "#NAME:x" for a bare name).
struct Noeud {
    Genre genre = Genre::Nombre;
    double valeur = 0;
    bool booleen = false;
    QString texte;
    ErreurF erreur;
    NRef ref;
    NRef fin;
    std::vector<NoeudPtr> args;
    // Function implementation resolved by the evaluator on first call.
    mutable const void *fonction = nullptr;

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

}  // namespace brivo::editors::sheets
