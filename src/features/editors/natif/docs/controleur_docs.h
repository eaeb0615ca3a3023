#pragma once

// The state of one open docs document: its model, the local selection (kept as two sticky
// positions across every change), the marks waiting for the next typed text, the slash query
// and the other collaborators' carets. Every edit is a gesture played in one transaction.

#include "core/crdt/y_doc.h"
#include "features/editors/natif/docs/edition_docs.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>
#include <vector>

namespace brivo::docs {

struct SelectionNoeud {
    Chemin chemin;
};

struct CurseurDistant {
    QString nom;
    QColor couleur;
    PosDoc ancre;
    PosDoc tete;
};

// One collaborator as the session knows it: its presence state and who it is.
struct PresenceDistante {
    Json etat = Json::object();
    Json utilisateur = Json::object();
    QString nom;
    QString email;
    // The avatar colour of its e-mail (else its name), used when it sends none.
    QString couleurAvatar;
};

class ControleurDocs final : public QObject {
    Q_OBJECT
public:
    // What the controller needs of the collaboration session.
    struct Liens {
        std::function<void()> publierPresence;
        std::function<std::vector<PresenceDistante>()> presences;
    };

    ControleurDocs(YDoc *doc, bool editable, Liens liens = {}, QObject *parent = nullptr);
    ~ControleurDocs() override;
    void dispose();

    void signaler() { emit change(); }
    void majPresents();
    [[nodiscard]] Json presence(const Json &utilisateur) const;

    [[nodiscard]] const DocModele &modele() const { return modele_; }
    [[nodiscard]] const std::optional<SelectionDoc> &selection() const { return selection_; }
    [[nodiscard]] const std::optional<SelectionNoeud> &selectionNoeud() const
    {
        return selectionNoeud_;
    }
    [[nodiscard]] const Json &meta() const { return meta_; }
    [[nodiscard]] const Json &commentaires() const { return commentaires_; }
    [[nodiscard]] const std::optional<Json> &marquesEnAttente() const { return marquesEnAttente_; }
    [[nodiscard]] const std::vector<CurseurDistant> &curseurs() const { return curseurs_; }
    [[nodiscard]] bool editable() const { return editable_; }
    [[nodiscard]] YDoc *doc() const { return doc_; }

    [[nodiscard]] const Noeud *blocCourant() const;
    [[nodiscard]] EditionDocs edition() const { return EditionDocs(modele_); }
    [[nodiscard]] QSet<QString> marquesActives() const;
    [[nodiscard]] std::optional<QString> requeteSlash() const;
    [[nodiscard]] QString texteSelectionne() const;
    [[nodiscard]] Json page() const;
    [[nodiscard]] Json enteteEtPied() const;

    void selectionner(std::optional<SelectionDoc> sel, bool garderMarques = false);
    void selectionnerNoeud(const Chemin &chemin);
    [[nodiscard]] Json collante(const PosDoc &pos) const;
    [[nodiscard]] std::optional<PosDoc> _resoudre(const Json &collante) const;

    // True when the gesture's transaction was applied.
    bool jouer(const Geste &geste, bool garderMarques = false);
    void taper(const QString &texte);
    void effacer(bool arriere);
    void tabulation(bool arriere);
    void basculerMarque(const QString &nom);
    void entree();
    void coller(const QString &texte);
    // The selected text; with `couper`, the selection is deleted too.
    QString copier(bool couper = false);
    void consommerSlash();
    void assurerBloc();
    void annulerEtape();

    // Caret moves by grapheme across blocks and by block; `etendre` keeps the anchor.
    void deplacer(int sens, bool etendre);
    void deplacerBloc(int sens, bool etendre);

    [[nodiscard]] static QColor _couleur(const QString &texte);
    // Full re-reads of the document so far (a local keystroke patches the model instead).
    [[nodiscard]] int relectures() const { return relectures_; }

signals:
    void change();

private:
    void _relire();
    void _surChangement(const YChangement &c);
    void _memoriserSelection();
    void _resoudreCurseurs();
    void _verifierSlash();
    void _insererAvecRetours(const QString &texte);
    [[nodiscard]] std::optional<SelectionDoc> _borner(std::optional<SelectionDoc> sel) const;
    [[nodiscard]] bool appliquerLocalement(const std::vector<Json> &ops);
    void publier();

    QPointer<YDoc> doc_;
    bool editable_;
    Liens liens_;
    QMetaObject::Connection abonnement_;
    DocModele modele_;
    std::optional<SelectionDoc> selection_;
    std::optional<SelectionNoeud> selectionNoeud_;
    Json meta_ = Json::object();
    Json commentaires_ = Json::object();
    std::optional<Json> marquesEnAttente_;
    std::vector<CurseurDistant> curseurs_;
    std::optional<PosDoc> ancreSlash_;
    Json ancreCollante_;
    Json teteCollante_;
    const std::vector<Json> *opsEnCours_ = nullptr;
    int relectures_ = 0;
};

}  // namespace brivo::docs
