#pragma once

// Freehand strokes: the outline of a variable-width ink stroke around recorded points, and its
// path data.

#include <string>
#include <utility>
#include <vector>

#include "features/editors/natif/draw/rough/rough_types.h"

namespace brivo::draw {

class ElementExcalidraw;

struct FreehandOptions {
    double size = 8.5;
    double pressureEffect = 0.6;
    double spacingFactor = 0.5;
    bool simulatePressure = false;
    bool exactLastPoint = false;
};

struct StrokePoint {
    Pt point;
    double pressure = 0.5;
    Pt vector;
    double distance = 0;
    double lengthSoFar = 0;
};

// An input point: x, y and, when aPression, a pressure.
struct PointEntree {
    double x = 0;
    double y = 0;
    double pression = 0;
    bool aPression = false;
};

FreehandOptions optionsCrayon(bool exactLastPoint, bool simulatePressure, double strokeWidth);
std::vector<StrokePoint> getStrokePoints(const std::vector<PointEntree> &entree,
                                         const FreehandOptions &options);
Polyligne getStrokeOutlinePoints(const std::vector<StrokePoint> &points,
                                 const FreehandOptions &options);
Polyligne getStroke(const std::vector<PointEntree> &entree, const FreehandOptions &options);
Polyligne contourCrayon(bool exactLastPoint, const std::vector<std::pair<double, double>> &points,
                        const std::vector<double> &pressures, bool simulatePressure,
                        double strokeWidth);
std::string cheminDepuisContour(const Polyligne &contour);
std::string cheminCrayon(const ElementExcalidraw &element);

}  // namespace brivo::draw
