#pragma once

#include <QWidget>

namespace brivo {

class Navigator;
class OverlayHost;

// The root widget of a window: one navigator for its screens, with the overlay (sheets,
// menus, toasts) above it. Paints the page background of the current tokens.
class WindowRoot final : public QWidget {
    Q_OBJECT
public:
    explicit WindowRoot(QWidget *parent = nullptr);
    ~WindowRoot() override;

    [[nodiscard]] Navigator *navigator() const { return navigator_; }
    [[nodiscard]] OverlayHost *overlay() const { return overlay_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    Navigator *navigator_;
    OverlayHost *overlay_;
};

}  // namespace brivo
