#include "design/kit/brivo_visite.h"

#include <map>
#include <vector>

namespace brivo {

namespace {

struct Entree {
    QPointer<QWidget> widget;
    std::function<QRect()> zone;
};

std::map<QString, std::vector<Entree>> &ancres()
{
    static std::map<QString, std::vector<Entree>> table;
    return table;
}

std::map<QString, std::vector<QPointer<QWidget>>> &ecrans()
{
    static std::map<QString, std::vector<QPointer<QWidget>>> table;
    return table;
}

template <typename T, typename W>
void purger(std::vector<T> &list, W widgetOf)
{
    std::erase_if(list, [&widgetOf](const T &e) { return widgetOf(e).isNull(); });
}

// The latest live entry whose widget is shown, else the latest live one.
template <typename T, typename W>
const T *choisir(std::vector<T> &list, W widgetOf)
{
    purger(list, widgetOf);
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (widgetOf(*it)->isVisible())
            return &*it;
    return list.empty() ? nullptr : &list.back();
}

const QPointer<QWidget> &widgetDe(const Entree &e) { return e.widget; }
const QPointer<QWidget> &widgetDe(const QPointer<QWidget> &w) { return w; }

}  // namespace

void AncreVisite::poser(QWidget *widget, const QString &id, std::function<QRect()> zone)
{
    if (!widget || id.isEmpty())
        return;
    retirer(widget, id);
    ancres()[id].push_back({widget, std::move(zone)});
}

void AncreVisite::retirer(QWidget *widget, const QString &id)
{
    auto it = ancres().find(id);
    if (it == ancres().end())
        return;
    std::erase_if(it->second,
                  [widget](const Entree &e) { return e.widget.isNull() || e.widget == widget; });
    if (it->second.empty())
        ancres().erase(it);
}

QWidget *AncreVisite::widget(const QString &id)
{
    auto it = ancres().find(id);
    if (it == ancres().end())
        return nullptr;
    const Entree *e = choisir(
        it->second, [](const Entree &x) -> const QPointer<QWidget> & { return widgetDe(x); });
    return e ? e->widget.data() : nullptr;
}

std::optional<QRect> AncreVisite::zone(const QString &id)
{
    auto it = ancres().find(id);
    if (it == ancres().end())
        return std::nullopt;
    const Entree *e = choisir(
        it->second, [](const Entree &x) -> const QPointer<QWidget> & { return widgetDe(x); });
    if (!e || !e->widget->isVisible())
        return std::nullopt;
    const QRect local = e->zone ? e->zone() : e->widget->rect();
    return QRect(e->widget->mapToGlobal(local.topLeft()), local.size());
}

QStringList AncreVisite::ids()
{
    QStringList out;
    for (auto &[id, list] : ancres()) {
        purger(list, [](const Entree &x) -> const QPointer<QWidget> & { return widgetDe(x); });
        if (!list.empty())
            out.push_back(id);
    }
    return out;
}

void VisiteGuidee::poser(QWidget *screen, const QString &id)
{
    if (!screen || id.isEmpty())
        return;
    screen->setProperty("brivoVisite", id);
    ecrans()[id].push_back(screen);
}

QString VisiteGuidee::de(const QWidget *screen)
{
    return screen ? screen->property("brivoVisite").toString() : QString();
}

QWidget *VisiteGuidee::ecran(const QString &id)
{
    auto it = ecrans().find(id);
    if (it == ecrans().end())
        return nullptr;
    const QPointer<QWidget> *w = choisir(
        it->second,
        [](const QPointer<QWidget> &x) -> const QPointer<QWidget> & { return widgetDe(x); });
    return w && (*w)->isVisible() ? w->data() : nullptr;
}

}  // namespace brivo
