#include "design/components/brivo_painted_list_accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWindow>

#include "design/components/brivo_painted_list.h"

namespace brivo {

namespace {

// One row in view, for assistive technologies: a list item with the row's text.
class RowAccessible final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    RowAccessible(BrivoPaintedList *list, int row) : list_(list), row_(row) {}

    [[nodiscard]] bool isValid() const override
    {
        return list_ && list_->model() && row_ < list_->model()->count();
    }
    [[nodiscard]] QObject *object() const override { return nullptr; }
    [[nodiscard]] QWindow *window() const override
    {
        return list_ && list_->window() ? list_->window()->windowHandle() : nullptr;
    }
    [[nodiscard]] QAccessibleInterface *parent() const override
    {
        return QAccessible::queryAccessibleInterface(list_.data());
    }
    [[nodiscard]] QAccessibleInterface *child(int index) const override
    {
        QWidget *w = list_ && index == 0 ? list_->rowWidget(row_) : nullptr;
        return w ? QAccessible::queryAccessibleInterface(w) : nullptr;
    }
    [[nodiscard]] int childCount() const override
    {
        return list_ && list_->rowWidget(row_) ? 1 : 0;
    }
    [[nodiscard]] int indexOfChild(const QAccessibleInterface *c) const override
    {
        return c && c == child(0) ? 0 : -1;
    }
    [[nodiscard]] QAccessibleInterface *childAt(int, int) const override { return child(0); }
    [[nodiscard]] QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name && isValid() ? list_->model()->accessibleText(row_)
                                                   : QString();
    }
    void setText(QAccessible::Text, const QString &) override {}
    [[nodiscard]] QAccessible::Role role() const override { return QAccessible::ListItem; }
    [[nodiscard]] QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        s.selectable = true;
        s.selected = list_->selectedRow() == row_;
        s.focusable = true;
        s.focused = list_->hasFocus() && list_->currentRow() == row_;
        s.invisible = list_->rowRect(row_).isEmpty();
        return s;
    }
    [[nodiscard]] QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect r = list_->rowRect(row_);
        return r.isEmpty() ? QRect() : QRect(list_->viewport()->mapToGlobal(r.topLeft()), r.size());
    }
    void *interface_cast(QAccessible::InterfaceType t) override
    {
        return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this)
                                                 : nullptr;
    }
    [[nodiscard]] QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &name) override
    {
        if (name == pressAction() && isValid())
            list_->activate(row_);
    }
    [[nodiscard]] QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    QPointer<BrivoPaintedList> list_;
    int row_;
};

// The list: its children are the rows in view, then the footer.
class ListAccessible final : public QAccessibleWidget {
public:
    explicit ListAccessible(BrivoPaintedList *w) : QAccessibleWidget(w, QAccessible::List) {}

    [[nodiscard]] BrivoPaintedList *list() const
    {
        return static_cast<BrivoPaintedList *>(widget());
    }
    [[nodiscard]] int rowsInView() const
    {
        const auto [first, last] = list()->visibleRows();
        return first < 0 ? 0 : last - first + 1;
    }
    [[nodiscard]] QWidget *footer() const
    {
        QWidget *f = list()->footer();
        return f && f->isVisible() ? f : nullptr;
    }
    [[nodiscard]] int childCount() const override { return rowsInView() + (footer() ? 1 : 0); }
    [[nodiscard]] QAccessibleInterface *child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        if (index == rowsInView())
            return QAccessible::queryAccessibleInterface(footer());
        return list()->accessibleRow(list()->visibleRows().first + index);
    }
    [[nodiscard]] int indexOfChild(const QAccessibleInterface *c) const override
    {
        for (int i = 0; i < childCount(); ++i)
            if (child(i) == c)
                return i;
        return -1;
    }
    [[nodiscard]] QAccessibleInterface *childAt(int x, int y) const override
    {
        const int row = list()->rowAt(list()->viewport()->mapFromGlobal(QPoint(x, y)));
        return row >= 0 ? list()->accessibleRow(row) : nullptr;
    }
};

QAccessibleInterface *accessibleFactory(const QString &classname, QObject *object)
{
    if (classname == QLatin1String("brivo::BrivoPaintedList"))
        if (auto *list = qobject_cast<BrivoPaintedList *>(object))
            return new ListAccessible(list);
    return nullptr;
}

}  // namespace

void installPaintedListAccessibility()
{
    static const bool installed = []() {
        QAccessible::installFactory(accessibleFactory);
        return true;
    }();
    (void)installed;
}

QAccessibleInterface *paintedRowAccessible(BrivoPaintedList *list, int row)
{
    return new RowAccessible(list, row);
}

}  // namespace brivo
