#pragma once

#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <vector>

namespace brivo {

class BrivoTransition;
class PendingResult;

// One screen of a navigator's stack: its widget is built by `build` when the route is pushed.
struct Route {
    QString name;
    std::function<QWidget *(const QVariant &arguments)> build;
    QVariant arguments;
    // An opaque route hides the routes under it once its entrance has finished.
    bool opaque = true;
};

// What a popUntil() predicate sees of a route.
struct RouteInfo {
    QString name;
    QVariant arguments;
    bool opaque = true;
};

// A stack of routes shown one over the other, with animated entrances and exits that become
// instant under reduced motion. Each push gives a task that completes with the value the
// route was popped with (an invalid QVariant when it left any other way).
class Navigator final : public QWidget {
    Q_OBJECT
public:
    // Entrance and exit duration of a route, before reduced motion.
    static constexpr int kTransitionMs = 300;

    explicit Navigator(QWidget *parent = nullptr);
    ~Navigator() override;

    // The nearest navigator above `widget`, or the navigator of its window root when the
    // widget lives in the overlay; nullptr when there is none.
    [[nodiscard]] static Navigator *of(const QWidget *widget);

    // Builds the route's widget and shows it on top. The first route pushed is the root.
    // Throws std::invalid_argument (and pushes nothing) when the route builds no widget.
    QCoro::Task<QVariant> push(Route route);
    // Pops the top route, completing its push with value; false when only the root is left.
    bool pop(QVariant value = {});
    // Puts route in place of the top route; the replaced route's caller gets no value.
    QCoro::Task<QVariant> replace(Route route);
    // Pops routes until pred holds for the top one (the root is never popped).
    void popUntil(const std::function<bool(const RouteInfo &)> &pred);
    // Removes the route showing widget from anywhere in the stack, without a value (the top
    // one leaves with its exit transition); false when it is not a route here or the last one.
    bool removeRoute(QWidget *widget);
    // Makes route the only route of the stack; every removed route's caller gets no value.
    QCoro::Task<QVariant> resetTo(Route route);

    [[nodiscard]] bool canPop() const { return entries_.size() > 1; }
    [[nodiscard]] int depth() const { return int(entries_.size()); }
    [[nodiscard]] QString currentName() const;
    [[nodiscard]] QStringList names() const;
    [[nodiscard]] QWidget *currentWidget() const;
    [[nodiscard]] QWidget *widgetAt(int index) const;
    [[nodiscard]] bool isTransitioning() const;
    // Ends the running transition at once, as if its time had passed.
    void finishTransition();

signals:
    void stackChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Entry {
        RouteInfo info;
        QPointer<QWidget> widget;
        std::shared_ptr<PendingResult> result;
    };
    enum class Motion { Enter, Exit, None };

    Entry build(Route route);
    QCoro::Task<QVariant> awaitResult(std::shared_ptr<PendingResult> result);
    // Starts the transition of `moving` (entering or leaving); `leaving` widgets are
    // deleted once it ends.
    void animate(QWidget *moving, Motion motion, std::vector<QPointer<QWidget>> leaving);
    void endTransition();
    void dispose(std::vector<QPointer<QWidget>> widgets);
    void updateVisibility();
    void onWidgetDestroyed(QObject *widget);

    std::vector<Entry> entries_;
    std::unique_ptr<BrivoTransition> transition_;
    std::vector<QPointer<QWidget>> leaving_;  // deleted when the transition ends
    QSet<QWidget *> pinned_;                  // kept visible while the transition runs
};

}  // namespace brivo
