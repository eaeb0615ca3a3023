#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <optional>

namespace brivo {

// Window-chrome helpers of the transparent title bar.
class MacChrome final {
public:
    // Asks the shell (channel "brivo/mac") for the system's title-bar double-click action.
    // Every failure, a missing handler included, is swallowed.
    static QCoro::Task<void> doubleClicBarre();
    // Whether widget's page is the root page of the sidebar (no back button there).
    [[nodiscard]] static bool estRacineSidebar(const QWidget *widget);
    // The route widget (a page of a navigator) opened from the sidebar; none at start.
    static void setRouteRacine(QWidget *route);
    [[nodiscard]] static QWidget *routeRacine();
    // The page of a navigator that holds widget (its ancestor directly under a navigator).
    [[nodiscard]] static QWidget *routeDe(const QWidget *widget);
};

// Tells the pages below it whether the sidebar is shown: a page bar then leaves room for the
// window buttons (84 without the marker, 122 with the sidebar hidden, 0 beside it).
class MacSidebarEtat final : public QWidget {
    Q_OBJECT
public:
    MacSidebarEtat(QWidget *child, bool barreVisible, QWidget *parent = nullptr);
    void setBarreVisible(bool visible);
    [[nodiscard]] bool barreVisible() const { return visible_; }
    [[nodiscard]] static MacSidebarEtat *of(const QWidget *widget);
    [[nodiscard]] static double retraitBarre(const QWidget *widget);

signals:
    void changed(bool barreVisible);

private:
    bool visible_;
};

// Makes a bar behave as the window's title bar: a drag moves the window, two primary mouse
// presses less than 300 ms apart run the system's double-click action. Presses on the bar's
// buttons never reach it.
class ZoneBarreMac final : public QObject {
    Q_OBJECT
public:
    explicit ZoneBarreMac(QWidget *bar);
    static constexpr std::int64_t kDoubleClicMs = 300;
    // Counts one press at a time stamp (ms); true when it completed a double click.
    bool appui(std::uint64_t timestampMs);
    [[nodiscard]] int doubleClics() const { return doubleClics_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> bar_;
    std::optional<std::uint64_t> dernier_;
    QPoint pressAt_;
    bool pressed_ = false;
    int doubleClics_ = 0;
};

}  // namespace brivo
