#pragma once

#include "features/dashboard/home_dashboard.h"

#include <QColor>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>

#include <vector>

class QPainter;

namespace brivo::dashboard {

// The chart's value lists: each series brought to n values (missing ones 0, extra ones
// dropped); in stacked mode the k-th list sums series 0 to k.
[[nodiscard]] std::vector<std::vector<double>> listesCourbes(const GraphiqueAccueil &g);
// 1.08 × the largest of 0 and every value; 1 when that gives 0.
[[nodiscard]] double hautCourbes(const std::vector<std::vector<double>> &listes);
// The order lists are drawn in: first to last overlaid, last to first stacked.
[[nodiscard]] std::vector<int> ordreDessin(const GraphiqueAccueil &g);
// Series colours: the brand colour for a single series; success for the first and brand for
// the others when there are several.
[[nodiscard]] std::vector<QColor> couleursSeries(int series, QColor brand, QColor success);

// The points that matter for drawing: a point within `tolerance` of the line from the last
// kept point to the next one is dropped; the ends are always kept.
[[nodiscard]] QPolygonF simplifier(const QPolygonF &points, double tolerance);
// The outline of a line of a width through the points, mitred joins (bounded): filled, it
// draws the line in one antialiased polygon, far cheaper than a stroke of many points.
[[nodiscard]] QPolygonF rubanTrait(const QPolygonF &points, double largeur);

struct CouleursCourbes {
    std::vector<QColor> series;
    QColor ligne;    // the grid
    QColor surface;  // the end marker's fill
};

// Paints the grid, bands, strokes and end marker of the chart in a plot of w × h at the
// painter's origin; nothing with fewer than 2 labels or no series.
void peindreCourbes(QPainter &p, double w, double h, const GraphiqueAccueil &g,
                    const CouleursCourbes &couleurs);

}  // namespace brivo::dashboard
