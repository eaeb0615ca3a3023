#pragma once

// The docs kind in the frame: the page view with its controller, the formatting buttons of the
// title bar, the comments panel beside the page and dictation.

#include "features/editors/natif/cadre_editeur.h"

#include <QPointer>
#include <memory>

class QScrollArea;

namespace brivo::docs {
class ControleurDocs;
class CommentairesDocs;
class DicteeDocs;
class PanneauCommentaires;
class VueDocs;
}  // namespace brivo::docs

namespace brivo::editors {

class EditeurDocs final : public EditeurNatif {
public:
    EditeurDocs();
    ~EditeurDocs() override;
    QWidget *construire(QWidget *contexte, ContexteEditeur &ctx) override;
    std::vector<QWidget *> barre(QWidget *contexte, ContexteEditeur &ctx) override;
    std::vector<ActionEditeur> actions(QWidget *contexte, ContexteEditeur &ctx) override;
    std::optional<Json> presence(ContexteEditeur &ctx) override;
    void liberer() override;

    [[nodiscard]] docs::ControleurDocs *controleur() const { return controleur_.get(); }
    [[nodiscard]] docs::CommentairesDocs *commentaires() const { return commentaires_.get(); }
    [[nodiscard]] docs::VueDocs *vue() const { return vue_; }
    [[nodiscard]] QWidget *panneau() const;
    void basculerPanneau();
    void basculerDictee();

private:
    void assurer(ContexteEditeur &ctx);
    void majBoutons();

    std::unique_ptr<docs::ControleurDocs> controleur_;
    std::unique_ptr<docs::CommentairesDocs> commentaires_;
    std::unique_ptr<docs::DicteeDocs> dictee_;
    QPointer<docs::VueDocs> vue_;
    QPointer<docs::PanneauCommentaires> panneau_;
    QPointer<QWidget> boutonCommentaires_;
    QPointer<QWidget> boutonDictee_;
    QPointer<QWidget> hote_;
};

}  // namespace brivo::editors
