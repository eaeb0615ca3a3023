#include "design/components/brivo_menu.h"

#include "design/components/brivo_confirm.h"
#include "design/components/brivo_glass.h"
#include "design/components/brivo_kit_glyphs.h"
#include "design/kit/screen_task.h"
#include "design/theme/brivo_type.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include <qcoro/qcorosignal.h>

#include <algorithm>

namespace brivo {

namespace {

constexpr int kMargin = 16;  // room for the shadow
constexpr int kPad = 5;      // inside the surface
constexpr int kItemH = 26;
constexpr int kSepH = 9;
constexpr int kCheckCol = 22;
constexpr int kMinWidth = 190;
constexpr double kRadius = 10;

BrivoMenu *&racineOuverte()
{
    static BrivoMenu *m = nullptr;
    return m;
}

BrivoTextStyle styleLibelle(const BrivoTokens &t)
{
    return BrivoType(t).body(t.text, 0.92, 500, 1.2);
}

}  // namespace

std::vector<std::vector<BrivoMenuAction>> groupesMenu(const std::vector<BrivoMenuAction> &actions)
{
    std::vector<std::vector<BrivoMenuAction>> groups;
    std::vector<BrivoMenuAction> trailing;
    for (const BrivoMenuAction &a : actions) {
        if (a.destructive) {
            trailing.push_back(a);
            continue;
        }
        if (groups.empty() || a.startsGroup)
            groups.emplace_back();
        groups.back().push_back(a);
    }
    std::erase_if(groups, [](const auto &g) { return g.empty(); });
    if (!trailing.empty())
        groups.push_back(std::move(trailing));
    return groups;
}

std::vector<ElementMenu> elementsMenu(const std::vector<BrivoMenuAction> &actions)
{
    std::vector<ElementMenu> items;
    const auto groups = groupesMenu(actions);
    for (std::size_t g = 0; g < groups.size(); ++g) {
        if (g > 0)
            items.push_back({ElementMenu::Type::Separator, {}, {}, false, true, false, {}, {}});
        for (const BrivoMenuAction &a : groups[g]) {
            ElementMenu e;
            e.label = a.label;
            e.icon = a.icon;
            e.destructive = a.destructive;
            if (a.children) {
                e.type = ElementMenu::Type::Submenu;
                e.disabled = a.children->empty();
                e.submenu = elementsMenu(*a.children);
            } else {
                e.type = a.checked ? ElementMenu::Type::Checkbox : ElementMenu::Type::Normal;
                e.checked = a.checked;
                e.disabled = !a.onTap;
                e.onClick = a.onTap;
            }
            items.push_back(std::move(e));
        }
    }
    return items;
}

// ---- BrivoMenu ----------------------------------------------------------------------------

BrivoMenu::BrivoMenu(std::vector<ElementMenu> items, BrivoMenu *parentMenu)
    : QWidget(nullptr, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint),
      items_(std::move(items)),
      parentMenu_(parentMenu)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("Menu"));
    resize(sizeHint());
}

BrivoMenu::~BrivoMenu()
{
    if (racineOuverte() == this)
        racineOuverte() = nullptr;
    delete sub_.data();
}

BrivoMenu *BrivoMenu::ouvert() { return racineOuverte(); }

QSize BrivoMenu::sizeHint() const
{
    const BrivoTokens t = BrivoTokens::of(this);
    const QFontMetricsF fm(styleLibelle(t).font());
    double w = kMinWidth;
    int h = 0;
    for (const ElementMenu &e : items_) {
        h += e.type == ElementMenu::Type::Separator ? kSepH : kItemH;
        const double icon = e.icon.isEmpty() ? 0 : 22;
        w = std::max(w, kCheckCol + icon + fm.horizontalAdvance(e.label) + 40);
    }
    return {static_cast<int>(std::ceil(w)) + 2 * (kMargin + kPad), h + 2 * (kMargin + kPad)};
}

QRect BrivoMenu::itemRect(int index) const
{
    int y = kMargin + kPad;
    for (int i = 0; i < int(items_.size()); ++i) {
        const int h = items_[i].type == ElementMenu::Type::Separator ? kSepH : kItemH;
        if (i == index)
            return {kMargin + kPad, y, width() - 2 * (kMargin + kPad), h};
        y += h;
    }
    return {};
}

bool BrivoMenu::selectable(int index) const
{
    return index >= 0 && index < int(items_.size())
           && items_[index].type != ElementMenu::Type::Separator && !items_[index].disabled;
}

int BrivoMenu::indexAt(const QPoint &pos) const
{
    for (int i = 0; i < int(items_.size()); ++i)
        if (itemRect(i).contains(pos))
            return i;
    return -1;
}

void BrivoMenu::montrer(const QPoint &global)
{
    const QSize size = sizeHint();
    resize(size);
    QPoint top = global - QPoint(kMargin, kMargin);
    if (const QScreen *s = QGuiApplication::screenAt(global)) {
        const QRect area = s->availableGeometry();
        top.setX(std::clamp(top.x(), area.left() - kMargin,
                            std::max(area.left(), area.right() - size.width() + kMargin)));
        top.setY(std::clamp(top.y(), area.top() - kMargin,
                            std::max(area.top(), area.bottom() - size.height() + kMargin)));
    }
    move(top);
    if (!parentMenu_) {
        if (racineOuverte() && racineOuverte() != this)
            racineOuverte()->fermerTout();
        racineOuverte() = this;
    }
    show();
    raise();
    setFocus(Qt::PopupFocusReason);
}

void BrivoMenu::montrerAncre(const QRect &anchorGlobal)
{
    const QSize size = sizeHint();
    const QSize inner(size.width() - 2 * kMargin, size.height() - 2 * kMargin);
    QRect area = QRect(QPoint(0, 0), QSize(1200, 800));
    if (const QScreen *s = QGuiApplication::screenAt(anchorGlobal.center()))
        area = s->availableGeometry();
    const QRect local = anchorGlobal.translated(-area.topLeft());
    const QRect placed = placerBulle(local, area.size(), 0, 0, inner);
    montrer(placed.topLeft() + area.topLeft());
}

void BrivoMenu::fermerTout()
{
    BrivoMenu *root = this;
    while (root->parentMenu_)
        root = root->parentMenu_;
    root->fermerSous();
    root->hide();
}

void BrivoMenu::fermerSous()
{
    if (sub_) {
        sub_->fermerSous();
        sub_->hide();
        sub_->deleteLater();
        sub_ = nullptr;
    }
}

void BrivoMenu::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (parentMenu_ || closing_)
        return;
    closing_ = true;
    fermerSous();
    if (racineOuverte() == this)
        racineOuverte() = nullptr;
    emit closed();
}

void BrivoMenu::deplacer(int step)
{
    const int n = int(items_.size());
    if (n == 0)
        return;
    int i = current_;
    for (int k = 0; k < n; ++k) {
        i = i < 0 ? (step > 0 ? 0 : n - 1) : (i + step + n) % n;
        if (selectable(i)) {
            current_ = i;
            update();
            return;
        }
    }
}

void BrivoMenu::ouvrirSous(int index, bool focusFirst)
{
    if (!selectable(index) || items_[index].type != ElementMenu::Type::Submenu)
        return;
    fermerSous();
    sub_ = new BrivoMenu(items_[index].submenu, this);
    const QRect r = itemRect(index);
    sub_->montrer(mapToGlobal(QPoint(width() - kMargin - 2, r.top() - kPad)));
    if (focusFirst)
        sub_->deplacer(1);
}

void BrivoMenu::activer(int index)
{
    if (!selectable(index))
        return;
    const ElementMenu &e = items_[index];
    if (e.type == ElementMenu::Type::Submenu) {
        ouvrirSous(index, true);
        return;
    }
    const std::function<void()> action = e.onClick;
    fermerTout();
    if (action)
        action();
}

void BrivoMenu::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Down: deplacer(1); break;
    case Qt::Key_Up: deplacer(-1); break;
    case Qt::Key_Home:
        current_ = -1;
        deplacer(1);
        break;
    case Qt::Key_End:
        current_ = -1;
        deplacer(-1);
        break;
    case Qt::Key_Right: ouvrirSous(current_, true); break;
    case Qt::Key_Left:
        if (parentMenu_) {
            BrivoMenu *parent = parentMenu_;
            parent->fermerSous();
            parent->setFocus(Qt::PopupFocusReason);
        }
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space: activer(current_); break;
    case Qt::Key_Escape:
        if (parentMenu_) {
            BrivoMenu *parent = parentMenu_;
            parent->fermerSous();
        } else {
            hide();
        }
        break;
    default: QWidget::keyPressEvent(event); return;
    }
    event->accept();
}

void BrivoMenu::mouseMoveEvent(QMouseEvent *event)
{
    const int i = indexAt(event->position().toPoint());
    if (i == current_)
        return;
    current_ = selectable(i) ? i : -1;
    update();
    if (current_ >= 0 && items_[current_].type == ElementMenu::Type::Submenu)
        ouvrirSous(current_, false);
    else if (current_ >= 0)
        fermerSous();
}

void BrivoMenu::mousePressEvent(QMouseEvent *event)
{
    if (!rect().contains(event->position().toPoint())) {
        fermerTout();
        return;
    }
    event->accept();
}

void BrivoMenu::mouseReleaseEvent(QMouseEvent *event)
{
    const int i = indexAt(event->position().toPoint());
    if (i >= 0)
        activer(i);
}

void BrivoMenu::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    if (!sub_) {
        current_ = -1;
        update();
    }
}

void BrivoMenu::paintEvent(QPaintEvent *)
{
    const BrivoTokens t = BrivoTokens::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF surface = QRectF(rect()).adjusted(kMargin, kMargin, -kMargin, -kMargin);
    // A tight shadow that fits in the pop-up's margin.
    const std::vector<BrivoShadow> ombre{{kBlack.withAlpha(t.dark() ? 0.42 : 0.13), {0, 4}, 12},
                                         {kBlack.withAlpha(t.dark() ? 0.25 : 0.05), {0, 1}, 3}};
    BrivoGlass::paintShadows(p, surface, kRadius, ombre);
    // An opaque surface: nothing of the desktop shows through a pop-up window.
    p.setPen(QPen(QColor(BrivoGlass::lisere(t)), 1.0));
    p.setBrush(QColor(t.surface));
    p.drawRoundedRect(surface.adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);

    const BrivoTextStyle base = styleLibelle(t);
    p.setFont(base.font());
    for (int i = 0; i < int(items_.size()); ++i) {
        const ElementMenu &e = items_[i];
        const QRectF r = itemRect(i);
        if (e.type == ElementMenu::Type::Separator) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(t.line));
            p.drawRect(QRectF(r.left() + 8, r.center().y(), r.width() - 16, 1));
            continue;
        }
        const bool hot = i == current_ && !e.disabled;
        if (hot) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(e.destructive ? t.danger : t.brand));
            p.drawRoundedRect(r, 6, 6);
        }
        BrivoColor ink = e.disabled ? t.text3 : (e.destructive ? t.danger : t.text);
        if (hot)
            ink = e.destructive ? t.onDanger : t.onBrand;
        double x = r.left() + 4;
        if (e.checked)
            glyphe::dessiner(p, QRectF(x + 2, r.center().y() - 7, 14, 14), glyphe::coche(), ink);
        x += kCheckCol - 4;
        if (!e.icon.isEmpty()) {
            glyphe::dessiner(p, QRectF(x, r.center().y() - 8, 16, 16), e.icon, ink);
            x += 22;
        }
        p.setPen(QColor(ink));
        const QRectF textRect(x, r.top(), r.right() - x - 22, r.height());
        p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                   p.fontMetrics().elidedText(e.label, Qt::ElideRight, int(textRect.width())));
        if (e.type == ElementMenu::Type::Submenu)
            glyphe::dessiner(p, QRectF(r.right() - 18, r.center().y() - 6, 12, 12),
                             glyphe::chevronDroite(), ink);
    }
}

// ---- opening ------------------------------------------------------------------------------

namespace {

// A pop-up is its own window: it takes the tokens of the subtree it was opened from.
void prendreJetons(QWidget *menu, const QWidget *context)
{
    if (!context)
        return;
    const BrivoTokens local = BrivoTokens::of(context);
    if (!(local == BrivoTheme::instance().tokens()))
        BrivoTheme::setSubtreeTokens(menu, local);
}

QCoro::Task<void> attendreFermeture(QPointer<BrivoMenu> menu)
{
    if (menu && menu->isVisible())
        co_await qCoro(menu.data(), &BrivoMenu::closed);
    if (menu)
        menu->deleteLater();
}

}  // namespace

QCoro::Task<void> ouvrirMenuContextuel(std::vector<BrivoMenuAction> actions, QWidget *context,
                                       std::optional<QPoint> position)
{
    if (actions.empty())
        co_return;
    auto *menu = new BrivoMenu(elementsMenu(actions));
    prendreJetons(menu, context);
    menu->montrer(position.value_or(QCursor::pos()));
    QPointer<BrivoMenu> guard(menu);
    co_await attendreFermeture(guard);
}

QCoro::Task<void> ouvrirMenuAncre(std::vector<BrivoMenuAction> actions, QWidget *anchor)
{
    if (actions.empty() || !anchor)
        co_return;
    auto *menu = new BrivoMenu(elementsMenu(actions));
    prendreJetons(menu, anchor);
    menu->montrerAncre(QRect(anchor->mapToGlobal(QPoint(0, 0)), anchor->size()));
    QPointer<BrivoMenu> guard(menu);
    co_await attendreFermeture(guard);
}

// ---- BrivoClicDroit -----------------------------------------------------------------------

std::vector<ActionAccessible> actionsAccessibles(const std::vector<BrivoMenuAction> &actions)
{
    std::vector<ActionAccessible> out;
    for (const BrivoMenuAction &a : actions) {
        if (a.children) {
            for (const ActionAccessible &c : actionsAccessibles(*a.children))
                out.push_back({a.label + QStringLiteral(" : ") + c.label, c.run});
        } else if (a.onTap) {
            out.push_back({a.label, a.onTap});
        }
    }
    return out;
}

namespace {

// A widget with a context menu, offering the menu's actions as custom actions.
class MenuAccessible final : public QAccessibleWidget {
public:
    MenuAccessible(QWidget *w, QAccessible::Role role) : QAccessibleWidget(w, role) {}
    [[nodiscard]] QString text(QAccessible::Text t) const override
    {
        const QString own = QAccessibleWidget::text(t);
        if (t == QAccessible::Name && own.isEmpty())
            if (auto *label = qobject_cast<QLabel *>(widget()))
                return label->text();
        return own;
    }
    [[nodiscard]] QStringList actionNames() const override
    {
        QStringList names = QAccessibleWidget::actionNames();
        for (const ActionAccessible &a : menu())
            names.push_back(a.label);
        return names;
    }
    void doAction(const QString &name) override
    {
        for (const ActionAccessible &a : menu())
            if (a.label == name) {
                a.run();
                return;
            }
        QAccessibleWidget::doAction(name);
    }

private:
    [[nodiscard]] std::vector<ActionAccessible> menu() const
    {
        const BrivoClicDroit *c = BrivoClicDroit::de(widget());
        return c ? actionsAccessibles(c->construire()) : std::vector<ActionAccessible>{};
    }
};

}  // namespace

BrivoClicDroit::BrivoClicDroit(QWidget *target,
                               std::function<std::vector<BrivoMenuAction>()> builder,
                               bool accessibleActions)
    : QObject(target),
      target_(target),
      builder_(std::move(builder)),
      accessibleActions_(accessibleActions)
{
    target->installEventFilter(this);
    target->setProperty("brivoClicDroit", QVariant::fromValue(static_cast<QObject *>(this)));
    if (accessibleActions_) {
        // The widget's node becomes one that also offers the menu's actions.
        QAccessible::Role role = QAccessible::Client;
        if (qobject_cast<QAbstractButton *>(target))
            role = QAccessible::Button;
        else if (qobject_cast<QLabel *>(target))
            role = QAccessible::StaticText;
        QAccessible::registerAccessibleInterface(new MenuAccessible(target, role));
    }
}

BrivoClicDroit *BrivoClicDroit::de(const QWidget *widget)
{
    return widget ? qobject_cast<BrivoClicDroit *>(
               widget->property("brivoClicDroit").value<QObject *>())
                  : nullptr;
}

bool BrivoClicDroit::eventFilter(QObject *, QEvent *event)
{
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    const auto *mouse = static_cast<QMouseEvent *>(event);
    if (mouse->button() != Qt::RightButton || !builder_)
        return false;
    std::vector<BrivoMenuAction> actions = builder_();
    if (actions.empty())
        return false;
    const QPoint global = mouse->globalPosition().toPoint();
    QWidget *context = target_;
    launch(context, ouvrirMenuContextuel(std::move(actions), context, global));
    return false;
}

}  // namespace brivo
