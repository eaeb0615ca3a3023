#pragma once

#include "core/services/clock.h"

#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>

namespace brivo {

// Press feedback and input handling around one child: a slight shrink while pressed, tap,
// long press and right click, Tab focus with a visible ring and activation from the keyboard.
class BrivoPressable final : public QWidget {
    Q_OBJECT
public:
    struct Options {
        std::function<void()> onTap;
        std::function<void()> onLongPress;  // also answers the right click
        double pressedScale = 0.97;
        QString label;       // accessible name
        double radius = 10;  // of the focus ring
    };
    BrivoPressable(QWidget *child, Options options, QWidget *parent = nullptr);

    static constexpr int kLongPressMs = 500;

    // The size factor shown for a pressed scale: the effect is a third of the given strength.
    [[nodiscard]] static double echellePressee(double pressedScale)
    {
        return 1.0 - (1.0 - pressedScale) / 3.0;
    }
    [[nodiscard]] bool enabled() const
    {
        return bool(options_.onTap) || bool(options_.onLongPress);
    }
    [[nodiscard]] bool isPressed() const { return pressed_; }
    [[nodiscard]] bool ringShown() const { return ring_; }
    // The scale currently applied to the child (mid-animation included).
    [[nodiscard]] double echelle() const;
    [[nodiscard]] QWidget *child() const { return child_; }
    void setOnTap(std::function<void()> onTap);

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;
    [[nodiscard]] bool hasHeightForWidth() const override;
    [[nodiscard]] int heightForWidth(int width) const override;

signals:
    void pressedChanged(bool pressed);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void set(bool pressed);
    void placeChild();
    void apply();

    QPointer<QWidget> child_;
    Options options_;
    bool pressed_ = false;
    bool ring_ = false;
    bool longFired_ = false;
    QVariantAnimation scale_;
    Timer longPress_;
};

// Hover tracking for a widget: tells the callback when the pointer enters or leaves it.
class BrivoSurvol final : public QObject {
    Q_OBJECT
public:
    BrivoSurvol(QWidget *target, std::function<void(bool survole)> onChange);
    [[nodiscard]] bool survole() const { return survole_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<void(bool)> onChange_;
    bool survole_ = false;
};

}  // namespace brivo
