#pragma once

// Exports of a scene: the Excalidraw scene file, an SVG drawing and a PNG picture.

#include <qcoro/qcorotask.h>

#include <QByteArray>
#include <QString>

#include <optional>
#include <string>
#include <vector>

#include "features/editors/natif/draw/modele/scene_draw.h"
#include "features/editors/natif/draw/rendu/peintre_scene.h"

namespace brivo::draw {

class CacheImages;

// Public address written as "source" when the setting is absent.
inline constexpr const char *kAdresseSourceDefaut = "https://brivo.fr";

std::string exporterExcalidraw(const SceneDraw &scene,
                               const std::string &source = kAdresseSourceDefaut);
std::string exporterSvg(
    const SceneDraw &scene,
    const std::optional<std::vector<ElementExcalidraw>> &elements = std::nullopt);

struct ResultatPng {
    QByteArray octets;
    // The picture was drawn at a lower scale than 2 pixels per unit to stay within the bound.
    bool reduite = false;
    double echelle = 2;
};

// Largest side of an exported picture, in pixels.
inline constexpr int kCotePngMax = 16384;

QCoro::Task<std::optional<ResultatPng>> exporterPng(
    SceneDraw scene, CacheImages &images,
    std::optional<std::vector<ElementExcalidraw>> elements = std::nullopt);
// The same, synchronously.
std::optional<ResultatPng> peindrePng(
    const SceneDraw &scene, CacheImages &images,
    const std::optional<std::vector<ElementExcalidraw>> &elements = std::nullopt);

std::optional<RectScene> _bornes(const std::vector<ElementExcalidraw> &elements);
std::string _drawableSvg(const Drawable &drawable);
std::string _opsVersD(const OpSet &set);
std::string _esc(const std::string &texte);

}  // namespace brivo::draw
