#pragma once

// The scene painter: background, dark theme, grid, every visible element with its hand-drawn
// shape, text, image or frame, children clipped to their frame, and frame titles. Also the
// element geometry and the CSS colour reader the whole whiteboard uses.

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>
#include <QSize>

#include <set>
#include <string>
#include <vector>

#include "features/editors/natif/draw/modele/element_excalidraw.h"
#include "features/editors/natif/draw/rendu/vue_draw.h"
#include "features/editors/natif/draw/rough/rough_types.h"

namespace brivo::draw {

class SceneDraw;
class CacheImages;

struct OptionsRendu {
    bool grille = true;
    bool titresCadres = true;
    std::set<std::string> exclus;
};

// Left, top, right, bottom in scene units.
struct RectScene {
    double gauche = 0;
    double haut = 0;
    double droite = 0;
    double bas = 0;
    [[nodiscard]] double largeur() const { return droite - gauche; }
    [[nodiscard]] double hauteur() const { return bas - haut; }
};

void peindreScene(QPainter &canvas, QSize taille, const SceneDraw &scene, const VueDraw &vue,
                  CacheImages &images, const OptionsRendu &options);
void peindreElement(QPainter &canvas, const ElementExcalidraw &element, const SceneDraw &scene,
                    CacheImages &images, const std::string &fond = "#ffffff",
                    double opaciteCadre = 100);
void peindreDrawable(QPainter &canvas, const Drawable &drawable);
const QPainterPath &cheminDeOps(const OpSet &set);
QPainterPath tirets(const QPainterPath &chemin, const std::vector<double> &dashes);
// Throws ErreurFormatChemin.
QPainterPath cheminSvg(const std::string &d);
QColor couleurCss(const std::string &texte, QRgb defaut = 0xFF1E1E1E);

RectScene rectElement(const ElementExcalidraw &element);
RectScene bornesPoints(const ElementExcalidraw &element);
RectScene bornesTournees(const ElementExcalidraw &element);
PointVue tournerAutour(PointVue p, PointVue c, double angle);
PointVue centreElement(const ElementExcalidraw &element);

// Applies the dark-theme colour matrix to every pixel.
void filtreSombre(QImage &image);

}  // namespace brivo::draw
