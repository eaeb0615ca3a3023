#include "design/kit/appui_long_accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <QVBoxLayout>

namespace brivo {

namespace {

// The wrapper's accessible node: the child's role and text, plus the one custom action.
class AccessibleAppuiLong final : public QAccessibleWidget {
public:
    explicit AccessibleAppuiLong(AppuiLongAccessible *w)
        : QAccessibleWidget(w, QAccessible::Grouping)
    {
    }

    QStringList actionNames() const override
    {
        return QAccessibleWidget::actionNames() << wrapper()->label();
    }
    QString localizedActionName(const QString &name) const override
    {
        return name == wrapper()->label() ? name : QAccessibleWidget::localizedActionName(name);
    }
    QString localizedActionDescription(const QString &name) const override
    {
        return name == wrapper()->label() ? name
                                          : QAccessibleWidget::localizedActionDescription(name);
    }
    void doAction(const QString &name) override
    {
        if (name == wrapper()->label())
            wrapper()->trigger();
        else
            QAccessibleWidget::doAction(name);
    }

private:
    AppuiLongAccessible *wrapper() const { return static_cast<AppuiLongAccessible *>(widget()); }
};

QAccessibleInterface *factory(const QString &className, QObject *object)
{
    if (className == QLatin1String("brivo::AppuiLongAccessible") && object
        && object->isWidgetType())
        return new AccessibleAppuiLong(static_cast<AppuiLongAccessible *>(object));
    return nullptr;
}

}  // namespace

QWidget *AppuiLongAccessible::build(QString label, Action action, const Builder &builder,
                                    QWidget *parent)
{
    QWidget *child = builder ? builder(action) : nullptr;
    if (!action || !child) {
        if (child && parent)
            child->setParent(parent);
        return child;
    }
    return new AppuiLongAccessible(std::move(label), std::move(action), child, parent);
}

AppuiLongAccessible::AppuiLongAccessible(QString label, Action action, QWidget *child,
                                         QWidget *parent)
    : QWidget(parent), label_(std::move(label)), action_(std::move(action)), child_(child)
{
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    (void)installed;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(child_);
    setSizePolicy(child_->sizePolicy());
    setAccessibleName(child_->accessibleName());
}

void AppuiLongAccessible::trigger()
{
    // A copy: the action may delete this wrapper.
    const Action fn = action_;
    if (fn)
        fn();
}

}  // namespace brivo
