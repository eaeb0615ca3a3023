#pragma once

// The line glyphs of the conversation view (24-unit artwork, stroked in one colour).

#include <QColor>
#include <QRectF>

class QPainter;

namespace brivo::conversation {

enum class Glyphe {
    repondre,
    transferer,
    copier,
    modifier,
    epingle,
    etoile,
    corbeille,
    info,
    selection,
    cadenas,
    lecture,
    pause,
    fichier,
    micro,
    telephone,
    camera,
    lieu,
    basFleche,
    envoyer,
    sourire,
    loupe,
    plus,
    fermer,
    retour,
    chrono,
    sourdine,
    interdit,
    exclamation,
    etincelles,
    document,
    gauche,
    droite,
};

// Draws the glyph into rect (kept square and centred), stroked with color.
void dessinerGlyphe(QPainter &p, const QRectF &rect, Glyphe glyphe, const QColor &color,
                    double stroke = 1.8);

}  // namespace brivo::conversation
