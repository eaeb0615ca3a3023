#pragma once

// The hand-drawn shape of one element, cached per element map and version, with the style to
// generator options translation, arrowheads and elbow paths.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "features/editors/natif/draw/modele/element_excalidraw.h"
#include "features/editors/natif/draw/rough/rough_generator.h"

namespace brivo::draw {

struct FormeElement {
    std::vector<Drawable> drawables;
    std::optional<std::string> chemin;
};

using FormePartagee = std::shared_ptr<const FormeElement>;

FormePartagee formeDe(const ElementExcalidraw &element, const std::string &fond);
FormeElement genererForme(const ElementExcalidraw &element, const std::string &fond);
RoughOptions optionsRough(const ElementExcalidraw &element, bool continu = false);
double _adjustRoughness(const ElementExcalidraw &element);
double rayonCoin(const ElementExcalidraw &element, double x);
bool _peutArrondir(const std::string &type);
std::array<double, 8> pointsLosange(const ElementExcalidraw &element);
bool estTransparent(const std::string &couleur);
bool estBoucle(const Polyligne &points);
Polyligne pointsDe(const ElementExcalidraw &element);

// Arrowheads and elbow arrows.
std::optional<std::vector<double>> pointsPointe(const ElementExcalidraw &element,
                                                const std::vector<Drawable> &drawables,
                                                const std::string &position,
                                                const std::string &kind);
std::vector<Drawable> _pointes(const ElementExcalidraw &element,
                               const std::vector<Drawable> &drawables, const std::string &position,
                               const std::string &kind, const RoughGenerator &generator,
                               RoughOptions &options, const std::string &fond);
double _taillePointe(const std::string &kind);
std::string _cheminCoude(const Polyligne &points);

// Entries of the shape cache still alive (for tests and diagnostics).
std::size_t tailleCacheFormes();

}  // namespace brivo::draw
