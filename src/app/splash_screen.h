#pragma once

#include <QWidget>

namespace brivo {

// The first route: the brand mark on its halo while the app decides where to go.
class SplashScreen final : public QWidget {
    Q_OBJECT
public:
    explicit SplashScreen(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

}  // namespace brivo
