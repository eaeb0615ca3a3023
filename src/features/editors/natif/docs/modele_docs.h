#pragma once

// The read-only model of a docs document: the tree of the XML root "default" read from the
// engine's JSON after every change, its text runs, paths, positions and selections, and the
// conversion of nodes back to the JSON that insert operations carry.

#include "core/json/brivo_json.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace brivo::docs {

using Chemin = QList<int>;

// A text run: its text and its marks (mark key -> attributes).
struct Segment {
    QString texte;
    Json marques = Json::object();

    [[nodiscard]] Json versDelta() const;
    // Attributes of the first key whose mark name is `nom` (a copy; empty when not an
    // object); nullopt when none.
    [[nodiscard]] std::optional<Json> marque(const QString &nom) const;
    [[nodiscard]] bool aMarque(const QString &nom) const;
};

struct Noeud;
using NoeudPtr = std::shared_ptr<Noeud>;

struct Noeud {
    QString tag;
    Json attrs = Json::object();
    Chemin chemin;
    std::vector<NoeudPtr> enfants;
    std::vector<Segment> segments;
    std::vector<std::pair<int, int>> textes;  // (child index, UTF-16 length)
    bool opaque = false;
    Json brut;  // atoms and opaque nodes; null otherwise
    Noeud *parent = nullptr;

    [[nodiscard]] bool estTexte() const;
    [[nodiscard]] bool estAtome() const;
    [[nodiscard]] int longueur() const;
    [[nodiscard]] QString texte() const;
    [[nodiscard]] int index() const { return chemin.isEmpty() ? -1 : chemin.last(); }
    [[nodiscard]] Chemin cheminParent() const { return chemin.mid(0, chemin.size() - 1); }
    // Own value (even null), else the tag's default; nullopt when neither.
    [[nodiscard]] std::optional<Json> attr(const QString &cle) const;
    [[nodiscard]] std::optional<Json> marquesA(int offset) const;
    [[nodiscard]] std::vector<Segment> segmentsEntre(int de, int a) const;
    [[nodiscard]] NoeudPtr avecSegments(std::vector<Segment> runs) const;
    [[nodiscard]] Json versY() const;
    // The node, then each child's walk (pre-order).
    [[nodiscard]] std::vector<const Noeud *> parcourir() const;
};

struct PosDoc {
    Chemin chemin = {0};
    int offset = 0;

    [[nodiscard]] PosDoc avec(int autreOffset) const { return {chemin, autreOffset}; }
    [[nodiscard]] QString texte() const;
    bool operator==(const PosDoc &) const = default;
};

struct SelectionDoc {
    PosDoc ancre;
    PosDoc tete;

    [[nodiscard]] bool vide() const { return ancre == tete; }
    [[nodiscard]] std::pair<PosDoc, PosDoc> ordonnee() const;
    bool operator==(const SelectionDoc &) const = default;
};

class DocModele final {
public:
    DocModele() = default;
    explicit DocModele(std::vector<NoeudPtr> racine);
    // Reads the JSON list of the XML root's children.
    [[nodiscard]] static DocModele depuisY(const Json &liste);

    [[nodiscard]] const std::vector<NoeudPtr> &racine() const { return racine_; }
    [[nodiscard]] const std::vector<const Noeud *> &blocs() const { return blocs_; }
    [[nodiscard]] const Noeud *noeud(const Chemin &chemin) const;
    [[nodiscard]] std::vector<const Noeud *> enfantsDe(const Chemin &chemin) const;
    [[nodiscard]] int indexBloc(const Chemin &chemin) const;
    [[nodiscard]] PosDoc debut() const;
    [[nodiscard]] PosDoc fin() const;
    [[nodiscard]] bool vide() const;
    [[nodiscard]] QString texteBrut() const;

    // This model with the text block at `bloc->chemin` replaced by `bloc`: its ancestors are
    // copied, every other node is shared (their parent links move to the copies).
    [[nodiscard]] DocModele avecBloc(NoeudPtr bloc) const;

    // Deeper trees than this are held opaque (a peer's document cannot exhaust the stack).
    static constexpr int kProfondeurMax = 100;

private:
    std::vector<NoeudPtr> racine_;
    std::vector<const Noeud *> blocs_;
    QHash<QString, const Noeud *> parChemin_;
};

[[nodiscard]] QString cleChemin(const Chemin &chemin);
[[nodiscard]] int comparerChemins(const Chemin &a, const Chemin &b);
[[nodiscard]] bool _memeChemin(const Chemin &a, const Chemin &b);
[[nodiscard]] bool estAncetre(const Chemin &a, const Chemin &b);

[[nodiscard]] std::optional<Json> attrNoeud(const QString &tag, const Json &attrs,
                                            const QString &cle);
[[nodiscard]] bool typeConnu(const QString &tag);
[[nodiscard]] QString nomDeMarque(const QString &cle);
[[nodiscard]] Json marqueComplete(const QString &nom, const Json &attributs = Json::object());
[[nodiscard]] NoeudPtr nouveauNoeud(const QString &tag, Json attrs = Json::object(),
                                    std::vector<NoeudPtr> enfants = {},
                                    std::vector<Segment> segments = {});
[[nodiscard]] NoeudPtr paragraphe(std::vector<Segment> runs = {},
                                  std::optional<Json> attrs = std::nullopt);
[[nodiscard]] Json texteY(const std::vector<Segment> &runs);
[[nodiscard]] bool _egal(const Json &x, const Json &y);
[[nodiscard]] bool _memesMarques(const Json &a, const Json &b);
[[nodiscard]] std::vector<Segment> _fusionner(const std::vector<Segment> &runs);

}  // namespace brivo::docs
