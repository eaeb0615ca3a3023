#pragma once

// The gestures of the docs editor: each reads one model snapshot and returns the CRDT
// operations of the change and the selection to show afterwards, without changing anything.
// Offsets and lengths are UTF-16 code units; every operation addresses the XML root "default".

#include "features/editors/natif/docs/modele_docs.h"

#include <QSet>
#include <optional>
#include <vector>

namespace brivo::docs {

struct Geste {
    std::vector<Json> ops;
    std::optional<SelectionDoc> selection;

    [[nodiscard]] bool estVide() const { return ops.empty() && !selection; }
};

// A text block touched by a selection, with the selected range in it.
struct BlocPlage {
    const Noeud *bloc = nullptr;
    int de = 0;
    int a = 0;
};

// A piece of a block range inside one XML text child.
struct Piece {
    Chemin chemin;  // the text child's path
    int offset = 0;
    int longueur = 0;
};

struct Cellule {
    const Noeud *table = nullptr;
    const Noeud *ligne = nullptr;
    const Noeud *cellule = nullptr;
};

class EditionDocs final {
public:
    explicit EditionDocs(const DocModele &modele) : modele_(modele) {}

    // Text
    [[nodiscard]] Geste taper(const SelectionDoc &sel, const QString &texte,
                              const std::optional<Json> &marques = std::nullopt) const;
    [[nodiscard]] Geste supprimer(const SelectionDoc &sel) const;
    [[nodiscard]] Geste retourArriere(const SelectionDoc &sel) const;
    [[nodiscard]] Geste supprimerAvant(const SelectionDoc &sel) const;
    [[nodiscard]] Geste entree(const SelectionDoc &sel) const;
    [[nodiscard]] Geste sortirDeListe(const SelectionDoc &sel) const;
    [[nodiscard]] Geste changerType(const SelectionDoc &sel, const QString &tag,
                                    std::optional<int> niveau = std::nullopt) const;

    // Builders and shared steps
    [[nodiscard]] std::vector<Json> opsSupprimerTexte(const Noeud &bloc, int de, int a) const;
    [[nodiscard]] std::vector<Json> opsInsererTexte(const Noeud &bloc, int offset,
                                                    const QString &texte,
                                                    const Json &marques) const;
    [[nodiscard]] std::vector<Json> opsInsererSegments(const Noeud &bloc, int offset,
                                                       const std::vector<Segment> &segments) const;
    [[nodiscard]] Json marquesHeritees(const PosDoc &pos) const;
    [[nodiscard]] std::vector<BlocPlage> _blocsDe(const SelectionDoc &sel) const;
    [[nodiscard]] static std::vector<Piece> _plages(const Noeud &bloc, int de, int a);
    [[nodiscard]] static std::optional<Piece> _localiser(const Noeud &bloc, int offset);
    [[nodiscard]] static Json _attrsTexte(const Noeud &bloc);
    [[nodiscard]] std::vector<Json> _scinder(const Noeud &bloc, int p) const;
    [[nodiscard]] const Noeud *_frerePrecedent(const Noeud &n) const;
    [[nodiscard]] const Noeud *_frereSuivant(const Noeud &n) const;
    [[nodiscard]] static int _debutGraphemePrecedent(const QString &texte, int p);
    [[nodiscard]] static int _finGraphemeSuivant(const QString &texte, int p);

    // Blocks and formats
    [[nodiscard]] Geste basculerListe(const SelectionDoc &sel, const QString &tagListe) const;
    [[nodiscard]] const Noeud *listeDe(const PosDoc &pos) const;
    [[nodiscard]] Geste indenter(const SelectionDoc &sel) const;
    [[nodiscard]] Geste desindenter(const SelectionDoc &sel) const;
    [[nodiscard]] std::optional<Cellule> celluleDe(const PosDoc &pos) const;
    [[nodiscard]] static NoeudPtr nouveauTableau(int lignes, int colonnes);
    [[nodiscard]] Geste ajouterLigne(const SelectionDoc &sel) const;
    [[nodiscard]] Geste ajouterColonne(const SelectionDoc &sel) const;
    [[nodiscard]] Geste supprimerLigne(const SelectionDoc &sel) const;
    [[nodiscard]] Geste supprimerColonne(const SelectionDoc &sel) const;
    [[nodiscard]] Geste poserMarque(const SelectionDoc &sel, const QString &nom,
                                    const std::optional<Json> &attributs) const;
    [[nodiscard]] Geste basculerMarque(const SelectionDoc &sel, const QString &nom) const;
    [[nodiscard]] QSet<QString> marquesActives(const SelectionDoc &sel) const;
    [[nodiscard]] Geste styleTexte(const SelectionDoc &sel, const Json &changements) const;
    [[nodiscard]] Geste effacerFormat(const SelectionDoc &sel) const;
    [[nodiscard]] Geste attrBlocs(const SelectionDoc &sel, const QString &cle,
                                  const std::optional<QString> &valeur) const;
    [[nodiscard]] Geste attrNoeud(const Noeud &noeud, const QString &cle,
                                  const std::optional<Json> &valeur) const;
    [[nodiscard]] Geste insererBlocs(const SelectionDoc &sel,
                                     const std::vector<NoeudPtr> &noeuds) const;
    [[nodiscard]] Geste supprimerNoeud(const Noeud &noeud) const;

    [[nodiscard]] const DocModele &modele() const { return modele_; }

private:
    [[nodiscard]] NoeudPtr blocApresSuppression(const SelectionDoc &sel) const;
    [[nodiscard]] const Noeud *plusHautVidable(const Noeud &e, const Noeud &s) const;
    [[nodiscard]] std::vector<const Noeud *> couvertsEntre(const Chemin &debut,
                                                           const Chemin &fin) const;
    [[nodiscard]] Json completerNulls(const Noeud &bloc, int offset, Json attrs) const;

    const DocModele &modele_;
};

[[nodiscard]] bool estListe(const QString &tag);
[[nodiscard]] bool estItem(const QString &tag);

}  // namespace brivo::docs
