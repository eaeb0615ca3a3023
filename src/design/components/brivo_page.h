#pragma once

#include "core/services/clock.h"
#include "design/components/brivo_rafraichissement.h"
#include "design/kit/brivo_raccourcis.h"
#include "design/theme/brivo_theme.h"

#include <QAbstractButton>
#include <QMargins>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QAbstractScrollArea;
class QGraphicsOpacityEffect;
class QScrollArea;
class QVBoxLayout;

namespace brivo {

class BrivoGlassBar;
class BrivoSegmentsOnglets;
class BrivoTextLabel;
class InscriptionBarreOutils;

// The height of the shell's bottom chrome (the AI activity bar) for the pages below it.
class ShellChrome final : public QWidget {
    Q_OBJECT
public:
    ShellChrome(QWidget *child, double bottom, QWidget *parent = nullptr);
    void setBottom(double bottom);  // tells the pages only when it differs
    [[nodiscard]] double bottom() const { return bottom_; }
    [[nodiscard]] static double bottomOf(const QWidget *widget);

signals:
    void bottomChanged(double bottom);

private:
    double bottom_;
};

// Header insets for the bars below it. gaucheDe gives the left inset, 0 when there is none
// above; bars that read it follow its changes.
class BrivoRetraitsEnTete final : public QWidget {
    Q_OBJECT
public:
    BrivoRetraitsEnTete(QWidget *child, double gauche, QWidget *parent = nullptr);
    void setGauche(double gauche);  // tells the bars only when it differs
    [[nodiscard]] double gauche() const { return gauche_; }
    [[nodiscard]] static BrivoRetraitsEnTete *of(const QWidget *widget);
    [[nodiscard]] static double gaucheDe(const QWidget *widget);

signals:
    void changed();

private:
    double gauche_;
};

// Marks a pane whose surroundings already show the company pill: pages inside show none.
class BrivoSocieteAffichee final : public QWidget {
    Q_OBJECT
public:
    explicit BrivoSocieteAffichee(QWidget *child, QWidget *parent = nullptr);
    [[nodiscard]] static bool ici(const QWidget *widget);
};

// The title-bar toggle of the sidebar: "label (shortcut)" as tooltip, a soft fill on hover.
class BrivoBoutonBarreLaterale final : public QAbstractButton {
    Q_OBJECT
public:
    BrivoBoutonBarreLaterale(QString label, QString shortcut, std::function<void()> onTap,
                             QWidget *parent = nullptr);
    [[nodiscard]] QSize sizeHint() const override { return {30, 26}; }
    [[nodiscard]] bool survole() const { return hover_; }
    [[nodiscard]] bool bulleEnAttente() const { return bulle_.isActive(); }
    // Its tooltip waits this long under the pointer (the application's default is longer).
    static constexpr int kBulleMs = 600;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    bool hover_ = false;
    Timer bulle_;
};

// A title-bar icon button (28 × 28): glyph in the text colour, the brand text colour when
// accented, the tertiary colour when disabled. With inToolbar it is listed in the menu bar.
class BrivoBoutonBarre final : public QAbstractButton {
    Q_OBJECT
public:
    struct Options {
        QString icon;  // glyph path data
        QString tooltip;
        std::function<void()> onPressed;  // none: disabled
        bool accent = false;
        std::optional<BrivoColor> color;
        double size = 17;
        bool inToolbar = false;
    };
    explicit BrivoBoutonBarre(Options options, QWidget *parent = nullptr);
    [[nodiscard]] BrivoColor couleur() const;
    void setColor(std::optional<BrivoColor> color);
    [[nodiscard]] QSize sizeHint() const override { return {28, 28}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    Options o_;
    bool hover_ = false;
};

// The back button: chevron left, pops the enclosing navigator unless given its own action.
[[nodiscard]] BrivoBoutonBarre *brivoBoutonRetour(QWidget *parent,
                                                  std::function<void()> onPressed = {},
                                                  std::optional<BrivoColor> color = {});

// A page's main action: last bar button and the screen's "new" command.
struct BrivoPageAction {
    QString icon;
    QString label;
    std::function<void()> onPressed;
    QString tourId;
};
[[nodiscard]] BrivoBoutonBarre *brivoPageActionButton(const BrivoPageAction &action);

// The page bar: leading area clear of the window buttons, back button, title, buttons; glass
// that fades in once content scrolls under it (or an opaque colour); acts as the title bar.
class BrivoPageBarre final : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QString title;
        QWidget *titleView = nullptr;
        std::vector<QWidget *> actions;
        QWidget *leading = nullptr;
        bool showBack = true;
        QWidget *bottom = nullptr;  // strip under the bar (tabs, search)
        int bottomHeight = 0;
        std::optional<BrivoColor> background;
        std::optional<BrivoColor> foreground;
        bool trailingGap = true;   // the 6-point gap after the buttons
        bool showCompany = false;  // the company pill after the back button
    };
    explicit BrivoPageBarre(Options options, QWidget *parent = nullptr);

    static constexpr int kHauteur = 52;
    [[nodiscard]] int preferredHeight() const
    {
        return kHauteur + (o_.bottom ? o_.bottomHeight : 0);
    }
    // Follows the vertical position of a scroll area: glass shown when above threshold.
    void suivre(QAbstractScrollArea *area, int threshold = 0);
    // Shows or hides the glass (and, in the compact page, the title).
    void setScrolled(bool scrolled);
    void setGlassAlways(bool always);
    void setTitleAlways(bool always);  // false: the title fades in with the glass
    [[nodiscard]] bool scrolled() const { return scrolled_; }
    [[nodiscard]] double glassOpacity() const;
    [[nodiscard]] double titleOpacity() const;
    [[nodiscard]] bool backShown() const { return back_ != nullptr && !back_->isHidden(); }
    [[nodiscard]] bool opaque() const;
    [[nodiscard]] BrivoColor foreground() const;
    [[nodiscard]] QRect titleGeometry() const;
    [[nodiscard]] double leadingInset() const;
    // The company pill is wanted: asked for, workspaces to show, no pill around already.
    [[nodiscard]] bool chipShown() const;
    // The title's right inset for a number of bar buttons: max(56, 34 n + 6).
    [[nodiscard]] static int retraitDroite(int buttons);
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void relayout();
    void refreshBack();
    void animate(QVariantAnimation &anim, double to);
    void majTitre();

    Options o_;
    BrivoGlassBar *glass_ = nullptr;
    BrivoBoutonBarre *back_ = nullptr;
    QWidget *chip_ = nullptr;
    BrivoTextLabel *title_ = nullptr;
    QGraphicsOpacityEffect *titleEffect_ = nullptr;
    QVariantAnimation glassAnim_, titleAnim_;
    bool scrolled_ = false;
    bool glassAlways_ = false;
    bool titleAlways_ = true;
    QMetaObject::Connection sidebar_;
    QMetaObject::Connection retraits_;
};

// The full-screen page: a pinned 52-point bar over scrolling content centred at a maximum
// width (standard and compact forms), or over the caller's own body (body form); registers the
// page's commands and shortcuts.
class BrivoPage final : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QString title;
        QString helpKey;
        std::optional<BrivoPageAction> primaryAction;
        std::optional<double> maxWidth = 720;
        std::vector<QWidget *> actions;
        std::vector<QWidget *> sections;  // the scrolling content
        // The screen's refresh command; in the body form also pull-to-refresh on the body.
        BrivoRappelActualiser onRefresh;
        // The screen's search command (menu "Rechercher…"): focuses the page's search field.
        std::function<void()> onSearch;
        QWidget *floatingButton = nullptr;
        QWidget *bottomBar = nullptr;
        QWidget *headerBottom = nullptr;
        int headerBottomHeight = 56;
        bool showBack = true;
        QWidget *leading = nullptr;
        QString tourId;  // the screen's guided tour
        bool compact = false;
        bool compactTitleAlways = false;
        std::vector<RaccourciEcran> shortcuts;
        bool fixed = false;       // no scrolling; the glass always shown
        QWidget *body = nullptr;  // the body form
        QWidget *titleView = nullptr;
        BrivoSegmentsOnglets *tabs = nullptr;  // body form: segment tabs under the bar
        std::optional<BrivoColor> backgroundColor;
        bool showCompany = true;  // standard form only
    };
    explicit BrivoPage(Options options, QWidget *parent = nullptr);

    // Hooks installed by the application at start.
    static std::function<void(QWidget *context, const QString &key)> &ouvrirAide();
    static std::function<QWidget *(QWidget *context)> &bandeauProjetGele();

    // Bottom room of scrolling content: 112 above the shell's bottom chrome, else 88.
    [[nodiscard]] static double margeBas(const QWidget *widget);
    // The side inset that centres a column of maxWidth in an available width.
    [[nodiscard]] static double centrage(double available, std::optional<double> maxWidth);
    static constexpr int kCompactSeuil = 64;

    [[nodiscard]] BrivoPageBarre *barre() const { return bar_; }
    [[nodiscard]] QScrollArea *scrollArea() const { return scroll_; }
    [[nodiscard]] RaccourcisEcran *raccourcis() const { return raccourcis_; }
    [[nodiscard]] QWidget *colonne() const { return column_; }
    [[nodiscard]] QWidget *bandeau() const { return banner_; }
    // The body form's pull-to-refresh, when the page has a refresh callback.
    [[nodiscard]] BrivoRafraichissement *rafraichissement() const { return refresh_; }
    // The side inset currently applied to the content.
    [[nodiscard]] int retraitContenu() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void buildScrolling(QVBoxLayout *frame);
    void centrer();

    Options o_;
    BrivoPageBarre *bar_ = nullptr;
    QScrollArea *scroll_ = nullptr;
    QWidget *column_ = nullptr;
    QWidget *banner_ = nullptr;
    QWidget *spacer_ = nullptr;
    std::vector<std::pair<QWidget *, QMargins>> centres_;
    RaccourcisEcran *raccourcis_ = nullptr;
    BrivoRafraichissement *refresh_ = nullptr;
};

}  // namespace brivo
