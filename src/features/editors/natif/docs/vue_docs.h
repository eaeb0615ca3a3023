#pragma once

// The page of a docs document: its blocks laid out with the page typography, the selection,
// the caret and the other people's carets; pointer and keys turned into controller calls.
// Beside it, the comments panel.

#include "features/editors/natif/docs/commentaires_docs.h"
#include "features/editors/natif/docs/styles_docs.h"

#include <QPointer>
#include <QTextLayout>
#include <QWidget>
#include <map>
#include <memory>

class QVBoxLayout;

namespace brivo {
class BrivoField;
class BrivoTextLabel;
}  // namespace brivo

namespace brivo::docs {

class VueDocs final : public QWidget {
    Q_OBJECT
public:
    explicit VueDocs(ControleurDocs *controleur, QWidget *parent = nullptr);
    ~VueDocs() override;

    // The text position under a point of the widget, none outside text.
    [[nodiscard]] std::optional<PosDoc> positionA(QPointF point) const;
    // Where the caret of a position is drawn (a line of the block's height).
    [[nodiscard]] QRectF rectCaret(const PosDoc &pos) const;
    [[nodiscard]] double echelle() const { return echelle_; }
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int w) const override;

    // A comment mark was tapped: its id.
    std::function<void(const QString &)> surCommentaire;

    static constexpr double kLargeurPage = 794;  // A4 at 96 per inch
    static constexpr double kMarge = 72;         // 19 mm

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    [[nodiscard]] QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    bool event(QEvent *event) override;

private:
    struct Bloc {
        const Noeud *noeud = nullptr;
        std::shared_ptr<QTextLayout> layout;
        QPointF origine;
        double hauteur = 0;
        QString puce;  // list marker drawn left of the block
        double retrait = 0;
    };
    struct Decor {
        enum class Type { regle, image, citation, sautDePage } type;
        QRectF rect;
    };
    void relayout();
    [[nodiscard]] std::shared_ptr<QTextLayout> layoutDe(const NoeudPtr &n, double largeur);
    [[nodiscard]] const Bloc *blocDe(const Chemin &chemin) const;
    [[nodiscard]] QRectF rectPage() const;

    QPointer<ControleurDocs> c_;
    std::vector<Bloc> blocs_;
    std::vector<Decor> decors_;
    // Layouts of the nodes still in the model (a patched model keeps its other nodes); each
    // entry holds its node, so that no other node can take its address meanwhile.
    struct EnCache {
        NoeudPtr noeud;
        std::shared_ptr<QTextLayout> layout;
    };
    std::map<const Noeud *, EnCache> cache_;
    double echelle_ = 1;
    double largeurCache_ = -1;
    double hauteur_ = 0;
    bool glisse_ = false;
};

class PanneauCommentaires final : public QWidget {
    Q_OBJECT
public:
    PanneauCommentaires(CommentairesDocs *commentaires, std::optional<QString> focus = std::nullopt,
                        QWidget *parent = nullptr);
    ~PanneauCommentaires() override;
    [[nodiscard]] bool afficherResolus() const { return afficherResolus_; }
    void setFocusFil(std::optional<QString> id);
    [[nodiscard]] static QString libelleResolus(int n);

private:
    void reconstruire();

    CommentairesDocs *com_;
    std::optional<QString> focus_;
    bool afficherResolus_ = false;
    QVBoxLayout *liste_ = nullptr;
    QWidget *nouveau_ = nullptr;
    BrivoField *champ_ = nullptr;
    std::map<QString, QPointer<BrivoField>> reponses_;
    QString signature_;
};

}  // namespace brivo::docs
