#include "design/kit/overlay_host.h"

#include "design/kit/window_root.h"

#include <QChildEvent>
#include <QEvent>

#include <algorithm>

namespace brivo {

void OverlayHandle::remove()
{
    if (host_)
        host_->removeId(id_);
}

bool OverlayHandle::isInserted() const { return host_ && host_->contains(id_); }

OverlayHost::OverlayHost(QWidget *parent) : QWidget(parent)
{
    hide();  // nothing to show and nothing to block yet
}

OverlayHost::~OverlayHost()
{
    // Entries are deleted by ~QWidget after this body: cut their links to this object first.
    for (Entry &e : entries_) {
        if (e.widget) {
            e.widget->disconnect(this);
            e.widget->removeEventFilter(this);
            for (QObject *child : e.widget->children())
                child->removeEventFilter(this);
        }
    }
    entries_.clear();
}

OverlayHost *OverlayHost::of(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (auto *host = qobject_cast<OverlayHost *>(const_cast<QWidget *>(w)))
            return host;
        if (auto *root = qobject_cast<const WindowRoot *>(w))
            return root->overlay();
    }
    return nullptr;
}

OverlayHandle OverlayHost::insert(QWidget *widget, OverlayLayer layer, OverlayOptions options)
{
    if (!widget)
        return {};
    remove(widget);  // inserting twice moves the entry
    if (layer == OverlayLayer::Toasts) {
        for (std::size_t i = entries_.size(); i-- > 0;) {
            if (entries_[i].layer == OverlayLayer::Toasts)
                erase(i, true);
        }
    }
    Entry entry;
    entry.id = nextId_++;
    entry.widget = widget;
    entry.layer = layer;
    entry.hits = options.hits.value_or(layer == OverlayLayer::Toasts ? OverlayHits::PassThrough
                                                                     : OverlayHits::Block);
    entry.place = std::move(options.place);
    widget->setParent(this);
    widget->installEventFilter(this);
    if (entry.hits == OverlayHits::PassThrough) {
        for (QObject *child : widget->children())
            child->installEventFilter(this);
    }
    connect(widget, &QObject::destroyed, this, &OverlayHost::onEntryDestroyed);
    entries_.push_back(std::move(entry));
    place(entries_.back());
    widget->show();
    restack();
    updateHits();
    emit entriesChanged();
    return OverlayHandle(this, entries_.back().id, widget);
}

bool OverlayHost::remove(QWidget *widget)
{
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].widget == widget) {
            erase(i, true);
            updateHits();
            emit entriesChanged();
            return true;
        }
    }
    return false;
}

bool OverlayHost::removeId(std::uint64_t id)
{
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].id == id) {
            erase(i, true);
            updateHits();
            emit entriesChanged();
            return true;
        }
    }
    return false;
}

void OverlayHost::erase(std::size_t index, bool deleteWidget)
{
    Entry entry = std::move(entries_[index]);
    entries_.erase(entries_.begin() + std::ptrdiff_t(index));
    if (!entry.widget)
        return;
    entry.widget->disconnect(this);
    entry.widget->removeEventFilter(this);
    for (QObject *child : entry.widget->children())
        child->removeEventFilter(this);
    if (deleteWidget) {
        entry.widget->hide();
        entry.widget->deleteLater();
    }
}

bool OverlayHost::contains(std::uint64_t id) const
{
    return std::any_of(entries_.begin(), entries_.end(),
                       [id](const Entry &e) { return e.id == id; });
}

std::vector<QWidget *> OverlayHost::entries() const
{
    std::vector<const Entry *> sorted;
    for (const Entry &e : entries_)
        sorted.push_back(&e);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Entry *a, const Entry *b) { return a->layer < b->layer; });
    std::vector<QWidget *> out;
    for (const Entry *e : sorted)
        out.push_back(e->widget);
    return out;
}

int OverlayHost::count(OverlayLayer layer) const
{
    return int(std::count_if(entries_.begin(), entries_.end(),
                             [layer](const Entry &e) { return e.layer == layer; }));
}

void OverlayHost::place(Entry &entry)
{
    if (!entry.widget)
        return;
    placing_ = true;
    entry.widget->setGeometry(entry.place ? entry.place(size(), entry.widget) : rect());
    placing_ = false;
}

void OverlayHost::restack()
{
    // Insertion order inside a layer, layers bottom to top.
    for (QWidget *w : entries()) {
        if (w)
            w->raise();
    }
}

QRegion OverlayHost::hitRegion() const
{
    QRegion region;
    for (const Entry &e : entries_) {
        if (!e.widget || !e.widget->isVisibleTo(this))
            continue;
        if (e.hits == OverlayHits::Block || e.place) {
            region += e.widget->geometry();
            continue;
        }
        // A covering entry that lets clicks through takes them only on its content.
        for (QObject *child : e.widget->children()) {
            auto *cw = qobject_cast<QWidget *>(child);
            if (cw && !cw->isWindow() && cw->isVisibleTo(e.widget))
                region += cw->geometry().translated(e.widget->pos());
        }
    }
    return region & rect();
}

void OverlayHost::updateHits()
{
    // Covering entries that let clicks through are masked to their content, so that clicks
    // beside it also reach the entries below them in the overlay.
    for (const Entry &e : entries_) {
        if (!e.widget || e.hits != OverlayHits::PassThrough || e.place)
            continue;
        QRegion content;
        for (QObject *child : e.widget->children()) {
            auto *cw = qobject_cast<QWidget *>(child);
            if (cw && !cw->isWindow() && cw->isVisibleTo(e.widget))
                content += cw->geometry();
        }
        // An empty region would clear the mask: use one outside the widget instead.
        const QRegion mask = content.isEmpty() ? QRegion(-1, -1, 1, 1) : content;
        if (e.widget->mask() != mask)
            e.widget->setMask(mask);
    }
    const QRegion region = hitRegion();
    if (region.isEmpty()) {
        // An empty mask would mean "no mask": hide instead, so nothing is blocked.
        clearMask();
        hide();
        return;
    }
    setMask(region);
    if (!isVisibleTo(parentWidget()))
        show();
    raise();
}

bool OverlayHost::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ChildAdded:
    case QEvent::ChildRemoved: {
        auto *childEvent = static_cast<QChildEvent *>(event);
        for (const Entry &e : entries_) {
            if (e.widget == watched && e.hits == OverlayHits::PassThrough) {
                if (event->type() == QEvent::ChildAdded)
                    childEvent->child()->installEventFilter(this);
                else
                    childEvent->child()->removeEventFilter(this);
            }
        }
        updateHits();
        break;
    }
    case QEvent::LayoutRequest:
        for (Entry &e : entries_) {
            if (e.widget == watched && e.place && !placing_)
                place(e);
        }
        updateHits();
        break;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide: updateHits(); break;
    default: break;
    }
    return QWidget::eventFilter(watched, event);
}

void OverlayHost::resizeEvent(QResizeEvent *event)
{
    for (Entry &e : entries_)
        place(e);
    updateHits();
    QWidget::resizeEvent(event);
}

void OverlayHost::onEntryDestroyed(QObject *widget)
{
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].widget.isNull() || entries_[i].widget.data() == widget) {
            entries_.erase(entries_.begin() + std::ptrdiff_t(i));
            updateHits();
            emit entriesChanged();
            return;
        }
    }
}

}  // namespace brivo
