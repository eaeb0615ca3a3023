#pragma once

// The fine placement tools of the page editors: four nudge arrows, the zoom button that
// cycles through the zoom levels, and the grid-snapping toggle. The editors own the values.

#include <QAbstractButton>
#include <QWidget>

#include <array>
#include <functional>

namespace brivo {

// A 44 × 44 point tool button with a painted glyph (and an optional text after it).
class OutilPlacementBouton final : public QAbstractButton {
    Q_OBJECT
public:
    enum class Glyphe { Gauche, Haut, Bas, Droite, Loupe, PleinEcran, Grille };
    explicit OutilPlacementBouton(Glyphe glyphe, QWidget *parent = nullptr);
    void setGlyphe(Glyphe glyphe);
    [[nodiscard]] Glyphe glyphe() const { return glyphe_; }
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override { return {44, 44}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Glyphe glyphe_;
};

class PlacementFinBarre final : public QWidget {
    Q_OBJECT
public:
    using Deplacer = std::function<void(int dx, int dy)>;
    PlacementFinBarre(Deplacer deplacer, double pasMm, QWidget *parent = nullptr);
    // Left, up, down, right.
    [[nodiscard]] const std::array<OutilPlacementBouton *, 4> &boutons() const { return boutons_; }

private:
    std::array<OutilPlacementBouton *, 4> boutons_{};
};

class ZoomBouton final : public QWidget {
    Q_OBJECT
public:
    ZoomBouton(double facteur, std::function<void(double)> changer, QWidget *parent = nullptr);
    void setFacteur(double facteur);
    [[nodiscard]] OutilPlacementBouton *bouton() const { return bouton_; }

private:
    OutilPlacementBouton *bouton_;
    double facteur_ = 1.0;
    std::function<void(double)> changer_;
};

class AimantBouton final : public QWidget {
    Q_OBJECT
public:
    AimantBouton(bool actif, QString grille, std::function<void(bool)> changer,
                 QWidget *parent = nullptr);
    void setActif(bool actif);
    [[nodiscard]] OutilPlacementBouton *bouton() const { return bouton_; }

private:
    OutilPlacementBouton *bouton_;
    QString grille_;
    std::function<void(bool)> changer_;
};

}  // namespace brivo
