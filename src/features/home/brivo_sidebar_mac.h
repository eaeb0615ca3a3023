#pragma once

#include "features/home/sidebar_mac_etat.h"

#include <QWidget>

#include <functional>

namespace brivo {
class BrivoInterpolation;
}

namespace brivo::home {

// The Mac sidebar: tabs and the user's modules by section, space header, search entry and
// profile, on a translucent card; resizable by its right edge, folded sections remembered.
class BrivoSidebarMac final : public QWidget {
    Q_OBJECT
public:
    struct Options {
        std::vector<OngletSidebar> onglets;
        int courant = 0;
        std::function<void(int)> allerA;
        std::function<void(const DashboardModule &)> ouvrirModule;
        std::function<std::optional<QString>()> moduleAffiche;
        std::function<QString()> location;
        std::function<void()> rechercher;
        std::function<void()> reglages;
    };
    explicit BrivoSidebarMac(Options options, QWidget *parent = nullptr);

    void setCourant(int courant);
    void setOnglets(std::vector<OngletSidebar> onglets);
    [[nodiscard]] const std::vector<EntreeSidebar> &entrees() const { return entrees_; }
    // The rectangle of an entry in this widget's coordinates.
    [[nodiscard]] QRect rectEntree(int index) const;
    void rafraichir();
    static constexpr int kAnimationMs = 220;
    [[nodiscard]] bool anime() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void suivre();
    // The band the entries scroll in, between the search look-alike and the profile entry.
    [[nodiscard]] QRect bandeListe() const;
    void defiler(int delta);
    Options o_;
    std::vector<EntreeSidebar> entrees_;
    int survol_ = -1;
    int defilement_ = 0;
    QWidget *poignee_ = nullptr;
    BrivoInterpolation *largeurAnim_ = nullptr;
    int departLargeur_ = 0;
    int cibleLargeur_ = 0;
};

// The sidebar toggle of a title bar.
class BoutonSidebarMac final : public QWidget {
    Q_OBJECT
public:
    explicit BoutonSidebarMac(QWidget *parent = nullptr);
    [[nodiscard]] QString libelle() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
};

}  // namespace brivo::home
