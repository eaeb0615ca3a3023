#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QScrollArea;

namespace brivo {
class BrivoButton;
class BrivoOrb;
}  // namespace brivo

namespace brivo::setup {

// The frame of the set-up and sign-in screens. From 700 × 500 it frames the content: on a
// wide window (960 and more) a signature panel on the left, a 52-point band on top that drags
// the window, "Retour" when closable, and the content centred on the right; Escape goes back
// and Return runs the primary action while the frame holds the focus. Below 700 × 500 it
// becomes the screen's compact page: one scrolling column with the margins the screen gives.
class CadreAccueil final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kLargeurMin = 700;
    static constexpr int kHauteurMin = 500;
    static constexpr int kLargeurVolet = 960;  // wide from here: the side panel shows
    static constexpr int kBande = 52;

    // The compact page used below 700 × 500.
    struct Compacte {
        int cotes = 24;
        int haut = 20;
        int bas = 24;
        int largeurMax = 420;
        bool centree = false;  // content centred vertically in the view
    };

    struct Options {
        // Builds the screen's content once; `large` tells whether the side panel shows (the
        // content then hides its own orb). largeChange() reports later changes.
        std::function<QWidget *(bool large)> contenu;
        // Not given: closable exactly when the navigator can go back.
        std::optional<bool> fermable;
        int largeurContenu = 460;
        bool occupe = false;
        std::function<void()> actionPrincipale;
        std::function<QWidget *()> bandeau;  // the view centred in the top band
        Compacte compacte;
    };

    explicit CadreAccueil(Options options, QWidget *parent = nullptr);

    // True when a screen of that size uses the frame rather than its compact page.
    [[nodiscard]] static bool encadre(const QSize &size);
    // The side panel's width for a frame width (0 below 960).
    [[nodiscard]] static int largeurVolet(int largeurCadre);

    [[nodiscard]] bool large() const { return large_; }
    [[nodiscard]] bool compact() const { return compact_; }
    [[nodiscard]] bool fermable() const;
    [[nodiscard]] bool occupe() const { return occupe_; }
    void setOccupe(bool occupe);
    // While it answers true, Escape and "Retour" do nothing (a busy screen cannot be left).
    void setRetenir(std::function<bool()> retenir);
    void setActionPrincipale(std::function<void()> action);

    [[nodiscard]] QWidget *contenu() const { return contenu_; }
    [[nodiscard]] QWidget *volet() const;
    [[nodiscard]] BrivoButton *boutonRetour() const { return retour_; }
    [[nodiscard]] QScrollArea *defilement() const { return scroll_; }
    // Marks a widget of the content as the screen's own orb: the frame hides it while the
    // side panel shows its own.
    static void marquerOrbe(QWidget *orbe);
    // The screen's own brand orb of that size, marked, in a box with room for its active
    // scale only (screens never emphasise it).
    [[nodiscard]] static BrivoOrb *orbeEcran(double taille, bool actif = false,
                                             QWidget *parent = nullptr);
    // Goes back: the navigator's pop, unless held back or not closable.
    void revenir();

signals:
    void largeChange(bool large);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void disposer();
    void garderLeFocus();
    void ajusterLargeur();
    bool eventFilter(QObject *watched, QEvent *event) override;
    [[nodiscard]] bool routeCourante() const;

    Options o_;
    QWidget *volet_ = nullptr;
    BrivoOrb *orbeVolet_ = nullptr;
    QWidget *barre_ = nullptr;  // the drag band over the whole width
    QWidget *bandeau_ = nullptr;
    BrivoButton *retour_ = nullptr;
    QScrollArea *scroll_ = nullptr;
    QWidget *boite_ = nullptr;
    QWidget *contenu_ = nullptr;
    std::function<bool()> retenir_;
    bool large_ = false;
    bool compact_ = false;
    bool occupe_ = false;
    bool focusPrevu_ = false;
};

}  // namespace brivo::setup
