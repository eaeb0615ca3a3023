#pragma once

// Fine placement on a page measured in millimetres: snapping to a grid, the cycle of zoom
// levels, the texts of the nudge, zoom and snapping buttons, and a bounded stack of JSON
// snapshots for undo.

#include "core/json/brivo_json.h"

#include <QList>
#include <QString>

#include <array>
#include <optional>

namespace brivo {

// The value rounded to the nearest multiple of the step (halves away from zero); unchanged
// when the step is zero or negative.
[[nodiscard]] double aimanter(double valeur, double pas);

// One nudge direction of the placement bar.
struct DirectionPlacement {
    int dx;
    int dy;
    const char *fin;  // tooltip ending
};
// Left, up, down, right: the order of the bar's buttons.
[[nodiscard]] const std::array<DirectionPlacement, 4> &directionsPlacement();
// "Déplacer de 1 mm vers la gauche", "Déplacer de 0,5 mm vers le haut".
[[nodiscard]] QString infobulleDeplacement(double pasMm, const DirectionPlacement &direction);
// A step as the user reads it: 1, 0,5.
[[nodiscard]] QString textePas(double pasMm);

inline constexpr std::array<double, 4> kNiveauxZoom{1.0, 1.5, 2.0, 3.0};
// The level after the current one; 1.0 after the last and for a factor that is no level.
[[nodiscard]] double zoomSuivant(double facteur);
// "150 %".
[[nodiscard]] QString texteZoom(double facteur);
[[nodiscard]] QString libelleAccessibleZoom(double facteur);  // "Zoom 150 %"
[[nodiscard]] QString indiceAccessibleZoom(double facteur);   // "Passer à 200 %"

// "Aimantation sur la grille de 0,5 mm : activée" / " : désactivée".
[[nodiscard]] QString infobulleAimant(bool actif, const QString &grille);

// Undo stack of an editor: JSON snapshots, oldest first, at most 40.
class PileAnnulation final {
public:
    static constexpr int kMax = 40;
    void memoriser(const Json &etat);
    // The most recent snapshot, decoded afresh; nullopt when empty.
    std::optional<Json> depiler();
    [[nodiscard]] int taille() const { return int(textes_.size()); }
    [[nodiscard]] bool vide() const { return textes_.isEmpty(); }

private:
    QList<QByteArray> textes_;
};

}  // namespace brivo
