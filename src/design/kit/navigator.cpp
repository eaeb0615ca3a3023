#include "design/kit/navigator.h"

#include "design/kit/brivo_motion.h"
#include "design/kit/pending_result.h"
#include "design/kit/window_root.h"

#include <QLoggingCategory>
#include <QResizeEvent>

#include <stdexcept>

namespace brivo {

namespace {

Q_LOGGING_CATEGORY(lcNavigator, "brivo.design.navigator")

// Free coroutine: it holds only the shared result, never the navigator, so it outlives both
// the navigator and the route safely.
QCoro::Task<QVariant> awaitPending(std::shared_ptr<PendingResult> result)
{
    co_return co_await PendingResult::wait(std::move(result));
}

}  // namespace

Navigator::Navigator(QWidget *parent) : QWidget(parent) {}

Navigator::~Navigator()
{
    if (transition_) {
        transition_->disconnect(this);
        transition_.reset();
    }
    std::vector<Entry> entries = std::move(entries_);
    entries_.clear();
    // Children are deleted by ~QWidget after this body: cut their links to this object first.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        if (it->widget)
            it->widget->disconnect(this);
        it->result->complete();
    }
    for (const QPointer<QWidget> &w : leaving_) {
        if (w)
            w->disconnect(this);
    }
}

Navigator *Navigator::of(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (auto *nav = qobject_cast<Navigator *>(const_cast<QWidget *>(w)))
            return nav;
        if (auto *root = qobject_cast<const WindowRoot *>(w))
            return root->navigator();
    }
    return nullptr;
}

Navigator::Entry Navigator::build(Route route)
{
    if (!route.build)
        throw std::invalid_argument("route \"" + route.name.toStdString() + "\" has no builder");
    QWidget *widget = route.build(route.arguments);
    if (!widget) {
        qCWarning(lcNavigator) << "route" << route.name << "built no widget";
        throw std::invalid_argument("route \"" + route.name.toStdString() + "\" built no widget");
    }
    widget->setParent(this);
    widget->setGeometry(rect());
    connect(widget, &QObject::destroyed, this, &Navigator::onWidgetDestroyed);
    Entry entry;
    entry.info = RouteInfo{route.name, route.arguments, route.opaque};
    entry.widget = widget;
    entry.result = PendingResult::create();
    return entry;
}

QCoro::Task<QVariant> Navigator::awaitResult(std::shared_ptr<PendingResult> result)
{
    return awaitPending(std::move(result));
}

QCoro::Task<QVariant> Navigator::push(Route route)
{
    Entry entry = build(std::move(route));
    finishTransition();
    const bool first = entries_.empty();
    for (const Entry &e : entries_) {
        if (e.widget && e.widget->isVisible())
            pinned_.insert(e.widget);
    }
    QWidget *widget = entry.widget;
    auto result = entry.result;
    entries_.push_back(std::move(entry));
    widget->raise();
    updateVisibility();
    animate(widget, first ? Motion::None : Motion::Enter, {});
    emit stackChanged();
    return awaitResult(std::move(result));
}

bool Navigator::pop(QVariant value)
{
    if (entries_.size() <= 1)
        return false;
    finishTransition();
    for (const Entry &e : entries_) {
        if (e.widget && e.widget->isVisible())
            pinned_.insert(e.widget);
    }
    Entry top = std::move(entries_.back());
    entries_.pop_back();
    top.result->complete(std::move(value));
    if (top.widget)
        top.widget->raise();
    updateVisibility();
    animate(top.widget, Motion::Exit, {top.widget});
    emit stackChanged();
    return true;
}

QCoro::Task<QVariant> Navigator::replace(Route route)
{
    if (entries_.empty())
        return push(std::move(route));
    Entry entry = build(std::move(route));
    finishTransition();
    for (const Entry &e : entries_) {
        if (e.widget && e.widget->isVisible())
            pinned_.insert(e.widget);
    }
    Entry old = std::move(entries_.back());
    QWidget *widget = entry.widget;
    auto result = entry.result;
    entries_.back() = std::move(entry);
    old.result->complete();
    widget->raise();
    updateVisibility();
    animate(widget, Motion::Enter, {old.widget});
    emit stackChanged();
    return awaitResult(std::move(result));
}

void Navigator::popUntil(const std::function<bool(const RouteInfo &)> &pred)
{
    if (entries_.size() <= 1)
        return;
    finishTransition();
    std::size_t keep = 0;  // index of the route that stays on top
    for (std::size_t i = entries_.size(); i-- > 0;) {
        if (pred(entries_[i].info)) {
            keep = i;
            break;
        }
    }
    if (keep + 1 >= entries_.size())
        return;
    for (const Entry &e : entries_) {
        if (e.widget && e.widget->isVisible())
            pinned_.insert(e.widget);
    }
    Entry top = std::move(entries_.back());
    entries_.pop_back();
    top.result->complete();
    // The routes between leave at once; only the top one is seen leaving.
    std::vector<QPointer<QWidget>> between;
    while (entries_.size() > keep + 1) {
        Entry e = std::move(entries_.back());
        entries_.pop_back();
        e.result->complete();
        pinned_.remove(e.widget);
        between.push_back(e.widget);
    }
    dispose(std::move(between));
    if (top.widget)
        top.widget->raise();
    updateVisibility();
    animate(top.widget, Motion::Exit, {top.widget});
    emit stackChanged();
}

bool Navigator::removeRoute(QWidget *widget)
{
    if (!widget || entries_.size() <= 1)
        return false;
    if (entries_.back().widget == widget)
        return pop();
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->widget == widget) {
            finishTransition();
            auto result = it->result;
            entries_.erase(it);
            result->complete();
            pinned_.remove(widget);
            dispose({widget});
            updateVisibility();
            emit stackChanged();
            return true;
        }
    }
    return false;
}

QCoro::Task<QVariant> Navigator::resetTo(Route route)
{
    Entry entry = build(std::move(route));
    finishTransition();
    std::vector<Entry> old = std::move(entries_);
    entries_.clear();
    QPointer<QWidget> oldTop = old.empty() ? nullptr : old.back().widget;
    if (oldTop && oldTop->isVisible())
        pinned_.insert(oldTop);
    std::vector<QPointer<QWidget>> others;
    for (auto it = old.rbegin(); it != old.rend(); ++it) {
        it->result->complete();
        if (it->widget != oldTop)
            others.push_back(it->widget);
    }
    dispose(std::move(others));
    QWidget *widget = entry.widget;
    auto result = entry.result;
    entries_.push_back(std::move(entry));
    widget->raise();
    updateVisibility();
    animate(widget, oldTop ? Motion::Enter : Motion::None,
            oldTop ? std::vector<QPointer<QWidget>>{oldTop} : std::vector<QPointer<QWidget>>{});
    emit stackChanged();
    return awaitResult(std::move(result));
}

QString Navigator::currentName() const
{
    return entries_.empty() ? QString() : entries_.back().info.name;
}

QStringList Navigator::names() const
{
    QStringList out;
    for (const Entry &e : entries_)
        out << e.info.name;
    return out;
}

QWidget *Navigator::currentWidget() const
{
    return entries_.empty() ? nullptr : entries_.back().widget.data();
}

QWidget *Navigator::widgetAt(int index) const
{
    if (index < 0 || index >= int(entries_.size()))
        return nullptr;
    return entries_[std::size_t(index)].widget.data();
}

bool Navigator::isTransitioning() const { return transition_ && transition_->isRunning(); }

void Navigator::finishTransition()
{
    if (transition_)
        transition_->finish();  // emits done(), which ends the transition
}

void Navigator::animate(QWidget *moving, Motion motion, std::vector<QPointer<QWidget>> leaving)
{
    for (QPointer<QWidget> &w : leaving)
        leaving_.push_back(std::move(w));
    const int ms = BrivoMotion::of(kTransitionMs);
    if (!moving || motion == Motion::None || ms == 0) {
        if (moving)
            moving->setGeometry(rect());
        endTransition();
        return;
    }
    transition_ = std::make_unique<BrivoTransition>(moving, ms);
    transition_->setRestGeometry(rect());
    connect(transition_.get(), &BrivoTransition::done, this, &Navigator::endTransition);
    if (motion == Motion::Enter)
        transition_->enter();
    else
        transition_->exit();
}

void Navigator::endTransition()
{
    if (transition_) {
        // We may be inside the transition's own signal: let it go later.
        transition_->disconnect(this);
        transition_.release()->deleteLater();
    }
    pinned_.clear();
    dispose(std::move(leaving_));
    leaving_.clear();
    updateVisibility();
}

void Navigator::dispose(std::vector<QPointer<QWidget>> widgets)
{
    for (const QPointer<QWidget> &w : widgets) {
        if (!w)
            continue;
        w->disconnect(this);
        w->hide();
        w->deleteLater();
    }
}

void Navigator::updateVisibility()
{
    std::size_t firstShown = 0;
    for (std::size_t i = entries_.size(); i-- > 0;) {
        if (entries_[i].info.opaque) {
            firstShown = i;
            break;
        }
    }
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        QWidget *w = entries_[i].widget;
        if (!w)
            continue;
        const bool shown = i >= firstShown || pinned_.contains(w);
        if (w->isVisibleTo(this) != shown)
            w->setVisible(shown);
    }
}

void Navigator::onWidgetDestroyed(QObject *widget)
{
    // A route's widget deleted from outside: the route leaves the stack without a value.
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->widget.isNull() || static_cast<QObject *>(it->widget.data()) == widget) {
            auto result = it->result;
            entries_.erase(it);
            result->complete();
            pinned_.remove(static_cast<QWidget *>(widget));
            updateVisibility();
            emit stackChanged();
            return;
        }
    }
}

void Navigator::resizeEvent(QResizeEvent *event)
{
    QWidget *moving = transition_ ? transition_->target() : nullptr;
    for (const Entry &e : entries_) {
        if (e.widget && e.widget != moving)
            e.widget->setGeometry(rect());
    }
    if (transition_)
        transition_->setRestGeometry(rect());
    QWidget::resizeEvent(event);
}

}  // namespace brivo
