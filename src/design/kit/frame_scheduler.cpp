#include "design/kit/frame_scheduler.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLoggingCategory>

#include <exception>

namespace brivo {

namespace {

Q_LOGGING_CATEGORY(lcFrame, "brivo.design.frame")

const QEvent::Type kFlushEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

}  // namespace

FrameScheduler &FrameScheduler::instance()
{
    static FrameScheduler scheduler;
    return scheduler;
}

void FrameScheduler::afterFrame(std::function<void()> fn)
{
    enqueue(Item{std::move(fn), nullptr, false}, nullptr);
}

void FrameScheduler::afterFrame(const QObject *context, std::function<void()> fn)
{
    enqueue(Item{std::move(fn), context, true}, nullptr);
}

void FrameScheduler::coalesce(const QString &key, std::function<void()> fn)
{
    enqueue(Item{std::move(fn), nullptr, false}, &key);
}

void FrameScheduler::coalesce(const QString &key, const QObject *context, std::function<void()> fn)
{
    enqueue(Item{std::move(fn), context, true}, &key);
}

void FrameScheduler::enqueue(Item item, const QString *key)
{
    if (!item.fn)
        return;
    if (key) {
        auto it = keyed_.constFind(*key);
        if (it != keyed_.constEnd()) {
            queue_[*it] = std::move(item);
            return;
        }
        keyed_.insert(*key, queue_.size());
    }
    queue_.push_back(std::move(item));
    if (!posted_) {
        posted_ = true;
        // Low priority, like the widgets' update requests, and posted after them: the paints
        // already asked for run first.
        QCoreApplication::postEvent(this, new QEvent(kFlushEvent), Qt::LowEventPriority);
    }
}

bool FrameScheduler::event(QEvent *event)
{
    if (event->type() == kFlushEvent) {
        flush();
        return true;
    }
    return QObject::event(event);
}

void FrameScheduler::flush()
{
    // Take the frame's work first: what the callbacks add goes to the next frame.
    std::vector<Item> items;
    items.swap(queue_);
    keyed_.clear();
    posted_ = false;
    ++frame_;
    for (Item &item : items) {
        if (item.hasContext && !item.context)
            continue;
        try {
            item.fn();
        } catch (const std::exception &e) {
            qCWarning(lcFrame) << "after-frame callback failed:" << e.what();
        } catch (...) {
            qCWarning(lcFrame) << "after-frame callback failed with an unknown error";
        }
    }
}

}  // namespace brivo
