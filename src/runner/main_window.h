#pragma once

#include <QMainWindow>

namespace brivo::runner {

// The one main window; hosts App's root widget.
class MainWindow final : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);

    // Restores the saved frame, or centres a window of at most 1320 × 860 on the screen.
    void restaurerCadre();

protected:
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void sauverCadre();
};

}  // namespace brivo::runner
