#pragma once

// Fonts of text elements: family and fallbacks by id, metrics, line height and the offset of the
// first baseline.

#include <QColor>
#include <QFont>
#include <QStringList>

#include <cstdint>

namespace brivo::draw {

// Pixel size at which texts are laid out before being scaled to their size.
inline constexpr int kTailleReference = 100;

struct MetriquesPolice {
    double unitesParEm;
    double ascendant;
    double descendant;
    double interligne;
};

struct StyleTexte {
    QColor couleur;
    double taille = 20;
    double hauteurLigne = 1.0;
    QString famille;
    QStringList replis;
    // The families at kTailleReference pixels.
    [[nodiscard]] QFont police() const;
};

StyleTexte styleTexte(std::int64_t id, const QColor &couleur, double taille);
const MetriquesPolice &metriques(std::int64_t id);
double hauteurLigne(std::int64_t id);
double decalageVertical(std::int64_t id, double taille, double hauteur);
// The font-family text of the SVG export.
const char *familleSvg(std::int64_t id);

}  // namespace brivo::draw
