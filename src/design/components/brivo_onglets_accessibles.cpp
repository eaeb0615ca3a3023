#include "design/components/brivo_onglets_accessibles.h"

#include "design/components/brivo_tabs.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace brivo {

namespace {

// What a strip tells about its tabs, whichever of the two components it is.
struct Onglets {
    int count = 0;
    QString label(int i) const;
    bool selected(int i) const;
    QRect rect(int i) const;
    void press(int i) const;
    QWidget *strip = nullptr;
};

BrivoSegmentedTabs *tabsDe(QWidget *w) { return qobject_cast<BrivoSegmentedTabs *>(w); }
BrivoSegments *segmentsDe(QWidget *w) { return qobject_cast<BrivoSegments *>(w); }

Onglets onglets(QWidget *w)
{
    Onglets o;
    o.strip = w;
    if (auto *t = tabsDe(w))
        o.count = int(t->tabs().size());
    else if (auto *s = segmentsDe(w))
        o.count = int(s->segments().size());
    return o;
}

QString Onglets::label(int i) const
{
    if (auto *t = tabsDe(strip))
        return BrivoSegmentedTabs::libelleAccessible(t->tabs()[i]);
    return segmentsDe(strip)->segments()[i].label;
}

bool Onglets::selected(int i) const
{
    if (auto *t = tabsDe(strip))
        return t->selected() == i;
    const BrivoSegments *s = segmentsDe(strip);
    return s->value().isValid() && s->segments()[i].value == s->value();
}

QRect Onglets::rect(int i) const
{
    if (auto *t = tabsDe(strip))
        return t->tabRect(i).toAlignedRect().intersected(strip->rect());
    return segmentsDe(strip)->segmentRect(i).toAlignedRect();
}

void Onglets::press(int i) const
{
    if (auto *t = tabsDe(strip))
        t->activer(i);
    else if (auto *s = segmentsDe(strip))
        s->choisir(s->segments()[i].value);
}

// One tab of a strip: a node of its own, without a widget.
class OngletAccessible final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    OngletAccessible(QWidget *strip, int index) : strip_(strip), index_(index) {}

    [[nodiscard]] bool isValid() const override { return strip_ && index_ < onglets(strip_).count; }
    [[nodiscard]] QObject *object() const override { return nullptr; }
    [[nodiscard]] QWindow *window() const override
    {
        return strip_ && strip_->window() ? strip_->window()->windowHandle() : nullptr;
    }
    [[nodiscard]] QAccessibleInterface *parent() const override
    {
        return QAccessible::queryAccessibleInterface(strip_.data());
    }
    [[nodiscard]] QAccessibleInterface *child(int) const override { return nullptr; }
    [[nodiscard]] int childCount() const override { return 0; }
    [[nodiscard]] int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    [[nodiscard]] QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    [[nodiscard]] QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name && isValid() ? onglets(strip_).label(index_) : QString();
    }
    void setText(QAccessible::Text, const QString &) override {}
    [[nodiscard]] QAccessible::Role role() const override { return QAccessible::PageTab; }
    [[nodiscard]] QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        const bool on = onglets(strip_).selected(index_);
        s.selectable = true;
        s.selected = on;
        s.checkable = true;
        s.checked = on;
        s.invisible = !strip_->isVisible();
        s.disabled = !strip_->isEnabled();
        return s;
    }
    [[nodiscard]] QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect r = onglets(strip_).rect(index_);
        return QRect(strip_->mapToGlobal(r.topLeft()), r.size());
    }
    void *interface_cast(QAccessible::InterfaceType t) override
    {
        return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this)
                                                 : nullptr;
    }
    [[nodiscard]] QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &name) override
    {
        if (name == pressAction() && isValid() && strip_->isEnabled())
            onglets(strip_).press(index_);
    }
    [[nodiscard]] QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    QPointer<QWidget> strip_;
    int index_;
};

// The strip: a tab list whose children are its tabs.
class BandeAccessible final : public QAccessibleWidget {
public:
    explicit BandeAccessible(QWidget *w) : QAccessibleWidget(w, QAccessible::PageTabList) {}
    ~BandeAccessible() override
    {
        for (QAccessible::Id id : std::as_const(enfants_))
            QAccessible::deleteAccessibleInterface(id);
    }
    [[nodiscard]] int childCount() const override { return onglets(widget()).count; }
    [[nodiscard]] QAccessibleInterface *child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        if (auto it = enfants_.constFind(index); it != enfants_.cend())
            return QAccessible::accessibleInterface(*it);
        auto *iface = new OngletAccessible(widget(), index);
        enfants_.insert(index, QAccessible::registerAccessibleInterface(iface));
        return iface;
    }
    [[nodiscard]] int indexOfChild(const QAccessibleInterface *child) const override
    {
        for (auto it = enfants_.cbegin(); it != enfants_.cend(); ++it)
            if (QAccessible::accessibleInterface(*it) == child)
                return it.key();
        return -1;
    }
    [[nodiscard]] QAccessibleInterface *childAt(int x, int y) const override
    {
        for (int i = 0; i < childCount(); ++i)
            if (child(i)->rect().contains(x, y))
                return child(i);
        return nullptr;
    }
    // The strip's own name stays its widget's; the tabs carry their labels.
    [[nodiscard]] QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name ? QString() : QAccessibleWidget::text(t);
    }

private:
    mutable QHash<int, QAccessible::Id> enfants_;
};

QAccessibleInterface *fabrique(const QString &classname, QObject *object)
{
    auto *w = qobject_cast<QWidget *>(object);
    if (!w)
        return nullptr;
    if (classname == QLatin1String("brivo::BrivoSegmentedTabs")
        || classname == QLatin1String("brivo::BrivoSegments"))
        return new BandeAccessible(w);
    return nullptr;
}

}  // namespace

void installerOngletsAccessibles()
{
    static const bool once = []() {
        QAccessible::installFactory(fabrique);
        return true;
    }();
    (void)once;
}

void notifierOngletsAccessibles(QWidget *strip)
{
    if (!strip || !QAccessible::isActive())
        return;
    QAccessible::State changed;
    changed.selected = true;
    changed.checked = true;
    QAccessibleStateChangeEvent event(strip, changed);
    QAccessible::updateAccessibility(&event);
}

}  // namespace brivo
