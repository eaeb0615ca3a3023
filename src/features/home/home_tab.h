#pragma once

#include "features/dashboard/home_navigation.h"

#include <QStackedWidget>
#include <QWidget>

namespace brivo::home {

// The callbacks of the dashboard, bound to the app's navigation.
[[nodiscard]] dashboard::HomeNavigation navigationAccueil(QWidget *context);

// The home branch's root: nothing while signed out, else the dashboard or the office,
// following the home view choice.
class HomeTab final : public QWidget {
    Q_OBJECT
public:
    explicit HomeTab(QWidget *parent = nullptr);
    [[nodiscard]] QWidget *vueCourante() const;

private:
    void construire();
    void suivreVue();
    QStackedWidget *pile_ = nullptr;
    QWidget *blocs_ = nullptr;
    QWidget *bureau_ = nullptr;
};

// The applications branch's root: the user's modules by section.
class AppsTab final : public QWidget {
    Q_OBJECT
public:
    explicit AppsTab(QWidget *parent = nullptr);

private:
    void construire();
};

}  // namespace brivo::home
