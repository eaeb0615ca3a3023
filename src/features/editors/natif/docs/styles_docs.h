#pragma once

// The typography of docs pages at a display scale: the style of each block kind, the effect of
// each mark, alignment, line height and spacing from block attributes, the colours of
// highlighted code, and the CSS-like values stored in marks read as style values. These are
// the document's own colours (every client of the document draws them alike), not the theme's.

#include "features/editors/natif/docs/modele_docs.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

namespace brivo::docs {

struct StyleTexte {
    QString famille = QStringLiteral("Arial");
    double taille = 0;           // pixels
    std::optional<int> graisse;  // 100 … 900
    QColor couleur;
    std::optional<double> interligne;  // factor of the size
    double espacement = 0;             // letter spacing in pixels
    bool italique = false;
    bool souligne = false;
    bool barre = false;
    std::optional<QColor> fond;
    std::optional<QColor> couleurDecoration;
    QStringList fonctionsPolice;  // "subs", "sups"

    // The font the toolkit draws with: Arial and Menlo map to the faces this system ships.
    [[nodiscard]] QFont police() const;
};

enum class Alignement { gauche, centre, droite, justifie };

struct SpanCode {
    QString texte;
    StyleTexte style;
};

// One node of a highlighter's result: a token kind (may be empty), a text or children.
struct NoeudSurlignage {
    QString classe;
    QString texte;
    std::vector<NoeudSurlignage> enfants;
};

// A code highlighter in the style of highlight.js: the token tree of a text, with the detected
// relevance when the language is detected. nullopt when it cannot highlight.
class SurligneurCode {
public:
    virtual ~SurligneurCode() = default;
    struct Resultat {
        std::vector<NoeudSurlignage> arbre;
        int pertinence = 0;
    };
    [[nodiscard]] virtual std::optional<Resultat> surligner(
        const QString &code, const std::optional<QString> &langage) = 0;
};

class StyleDocs final {
public:
    explicit StyleDocs(double echelle = 1.0) : echelle_(echelle) {}

    [[nodiscard]] double echelle() const { return echelle_; }
    [[nodiscard]] StyleTexte base(const Noeud &noeud) const;
    [[nodiscard]] StyleTexte marques(StyleTexte style, const Json &marques) const;
    [[nodiscard]] static Alignement alignement(const Noeud &noeud);
    [[nodiscard]] double tailleTitre(int niveau) const;
    [[nodiscard]] double margeAvant(const Noeud &noeud) const;
    [[nodiscard]] double margeApres(const Noeud &noeud) const;
    [[nodiscard]] static std::optional<QColor> couleur(const Json &valeur);
    [[nodiscard]] static QString numeroDePage(int page, int total, const Json &reglages);
    // Spans of a code block; plain code when the highlighter is missing or fails.
    [[nodiscard]] std::vector<SpanCode> spansCode(const QString &code,
                                                  const std::optional<QString> &langage,
                                                  const StyleTexte &base) const;

    // The highlighter every StyleDocs uses; none by default (code is then drawn plain).
    static void setSurligneur(std::shared_ptr<SurligneurCode> surligneur);

    static constexpr double kCorps = 14.667;  // 11 pt

    [[nodiscard]] static std::optional<int> _graisse(const Json &valeur);
    [[nodiscard]] static std::optional<double> _interligne(const Noeud &noeud);

private:
    double echelle_;
};

}  // namespace brivo::docs
