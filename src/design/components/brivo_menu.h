#pragma once

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <vector>

namespace brivo {

// One action of a context menu or menu button.
struct BrivoMenuAction {
    QString label;
    std::function<void()> onTap;  // none: the item is disabled
    bool startsGroup = false;     // a separator before it
    bool checked = false;
    QString icon;              // glyph path data, drawn before the label
    bool destructive = false;  // goes to the trailing group
    std::optional<std::vector<BrivoMenuAction>> children;  // a submenu
};

// Groups in order; destructive actions gather in one trailing group.
[[nodiscard]] std::vector<std::vector<BrivoMenuAction>> groupesMenu(
    const std::vector<BrivoMenuAction> &actions);

// One shown menu item.
struct ElementMenu {
    enum class Type { Normal, Checkbox, Submenu, Separator };
    Type type = Type::Normal;
    QString label;
    QString icon;
    bool checked = false;
    bool disabled = false;
    bool destructive = false;
    std::vector<ElementMenu> submenu;
    std::function<void()> onClick;
};

// The items of a menu: groups separated by separators, submenus built the same way.
[[nodiscard]] std::vector<ElementMenu> elementsMenu(const std::vector<BrivoMenuAction> &actions);

// A pop-up menu drawn on the glass surface: hover and arrow-key navigation, Return or Space
// to choose, Right and Left to enter and leave submenus, Escape to close.
class BrivoMenu final : public QWidget {
    Q_OBJECT
public:
    explicit BrivoMenu(std::vector<ElementMenu> items, BrivoMenu *parentMenu = nullptr);
    ~BrivoMenu() override;

    // The top-level menu shown now, if any.
    [[nodiscard]] static BrivoMenu *ouvert();
    // Shows the menu with its top-left at a global point, kept on the screen.
    void montrer(const QPoint &global);
    // Shows the menu as a bubble next to an anchor rectangle (global coordinates).
    void montrerAncre(const QRect &anchorGlobal);
    // Closes this menu and every menu it belongs to.
    void fermerTout();

    [[nodiscard]] const std::vector<ElementMenu> &items() const { return items_; }
    [[nodiscard]] int current() const { return current_; }
    [[nodiscard]] BrivoMenu *sousMenu() const { return sub_; }
    [[nodiscard]] QRect itemRect(int index) const;
    [[nodiscard]] QSize sizeHint() const override;

signals:
    void closed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    [[nodiscard]] bool selectable(int index) const;
    [[nodiscard]] int indexAt(const QPoint &pos) const;
    void deplacer(int step);
    void activer(int index);
    void ouvrirSous(int index, bool focusFirst);
    void fermerSous();

    std::vector<ElementMenu> items_;
    QPointer<BrivoMenu> parentMenu_;
    QPointer<BrivoMenu> sub_;
    int current_ = -1;
    bool closing_ = false;
};

// Opens the actions as a context menu at position (global; the pointer when none) over the
// window of context; completes when the menu has closed. An empty list opens nothing.
QCoro::Task<void> ouvrirMenuContextuel(std::vector<BrivoMenuAction> actions,
                                       QWidget *context = nullptr,
                                       std::optional<QPoint> position = std::nullopt);
// Opens the actions as a bubble anchored to a widget (below it, or above near the bottom).
QCoro::Task<void> ouvrirMenuAncre(std::vector<BrivoMenuAction> actions, QWidget *anchor);

// One entry of a menu offered to assistive technologies as a custom action.
struct ActionAccessible {
    QString label;
    std::function<void()> run;
};
// The enabled actions of a menu as custom accessibility actions; items of a submenu read
// "parent : item".
[[nodiscard]] std::vector<ActionAccessible> actionsAccessibles(
    const std::vector<BrivoMenuAction> &actions);

// Opens a context menu built on demand when the widget is right-clicked; other clicks pass.
// With accessibleActions, the menu's enabled actions (built when asked) are also custom
// actions of the widget for assistive technologies; set it before the widget is first shown.
class BrivoClicDroit final : public QObject {
    Q_OBJECT
public:
    BrivoClicDroit(QWidget *target, std::function<std::vector<BrivoMenuAction>()> builder,
                   bool accessibleActions = false);
    [[nodiscard]] std::vector<BrivoMenuAction> construire() const
    {
        return builder_ ? builder_() : std::vector<BrivoMenuAction>{};
    }
    [[nodiscard]] bool accessibleActions() const { return accessibleActions_; }
    // The context menu of a widget, if one was set on it.
    [[nodiscard]] static BrivoClicDroit *de(const QWidget *widget);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> target_;
    std::function<std::vector<BrivoMenuAction>()> builder_;
    bool accessibleActions_ = false;
};
using BrivoMenuContextuel = BrivoClicDroit;

}  // namespace brivo
