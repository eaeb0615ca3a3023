#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

namespace brivo {

// Runs callbacks once after the current pass of the event loop, behind the paints already
// queued (a "frame"). Shared registries use coalesce() to recompute or notify at most once per
// frame. Callbacks added while a frame is flushed run in the next frame. No clock is involved:
// the flush is a low-priority posted event, queued behind pending update requests.
class FrameScheduler final : public QObject {
    Q_OBJECT
public:
    static FrameScheduler &instance();

    // Runs fn once after the current frame.
    void afterFrame(std::function<void()> fn);
    // Same, skipped when context is destroyed before the frame ends.
    void afterFrame(const QObject *context, std::function<void()> fn);
    // Runs fn at most once in the coming frame for this key; a later call replaces the
    // function (the latest wins) and keeps the place of the first.
    void coalesce(const QString &key, std::function<void()> fn);
    void coalesce(const QString &key, const QObject *context, std::function<void()> fn);

    // Number of frames flushed so far.
    [[nodiscard]] std::uint64_t frame() const { return frame_; }
    [[nodiscard]] bool hasPending() const { return !queue_.empty(); }

protected:
    bool event(QEvent *event) override;

private:
    FrameScheduler() = default;
    struct Item {
        std::function<void()> fn;
        QPointer<const QObject> context;
        bool hasContext = false;
    };
    void enqueue(Item item, const QString *key);
    void flush();

    std::vector<Item> queue_;
    QHash<QString, std::size_t> keyed_;  // key -> index in queue_
    bool posted_ = false;
    std::uint64_t frame_ = 0;
};

}  // namespace brivo
