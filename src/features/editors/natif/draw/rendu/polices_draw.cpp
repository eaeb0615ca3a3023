#include "features/editors/natif/draw/rendu/polices_draw.h"

namespace brivo::draw {

namespace {

const MetriquesPolice kVirgil{1000, 886, -374, 1.25};
const MetriquesPolice kHelvetica{2048, 1577, -471, 1.15};
const MetriquesPolice kCascadia{2048, 1900, -480, 1.2};
const MetriquesPolice kExcalifont{1000, 886, -374, 1.25};
const MetriquesPolice kNunito{1000, 1011, -353, 1.35};
const MetriquesPolice kLilita{1000, 923, -220, 1.15};
const MetriquesPolice kComicShanns{1000, 750, -250, 1.25};
const MetriquesPolice kLiberation{2048, 1854, -434, 1.15};

const MetriquesPolice *rangee(std::int64_t id)
{
    switch (id) {
    case 1: return &kVirgil;
    case 2: return &kHelvetica;
    case 3: return &kCascadia;
    case 5: return &kExcalifont;
    case 6: return &kNunito;
    case 7: return &kLilita;
    case 8: return &kComicShanns;
    case 9: return &kLiberation;
    default: return nullptr;
    }
}

}  // namespace

QFont StyleTexte::police() const
{
    QFont f;
    QStringList familles{famille};
    familles += replis;
    f.setFamilies(familles);
    // Laid out at a reference size; the painter scales it to the element's size.
    f.setPixelSize(kTailleReference);
    return f;
}

StyleTexte styleTexte(std::int64_t id, const QColor &couleur, double taille)
{
    StyleTexte s;
    s.couleur = couleur;
    s.taille = taille;
    switch (id) {
    case 1:
        s.famille = "Virgil";
        s.replis = {"Fredoka"};
        break;
    case 2:
        s.famille = "Helvetica";
        s.replis = {"Plus Jakarta Sans"};
        break;
    case 3:
        s.famille = "Cascadia";
        s.replis = {"JetBrains Mono", "IBM Plex Mono"};
        break;
    case 5:
        s.famille = "Excalifont";
        s.replis = {"Fredoka"};
        break;
    case 6:
        s.famille = "Nunito";
        s.replis = {"Plus Jakarta Sans"};
        break;
    case 7:
        s.famille = "Lilita One";
        s.replis = {"Archivo Black"};
        break;
    case 8:
        s.famille = "Comic Shanns";
        s.replis = {"JetBrains Mono", "IBM Plex Mono"};
        break;
    case 9:
        s.famille = "Liberation Sans";
        s.replis = {"Plus Jakarta Sans"};
        break;
    default: s.famille = "Excalifont"; break;
    }
    return s;
}

const MetriquesPolice &metriques(std::int64_t id)
{
    const MetriquesPolice *m = rangee(id);
    return m ? *m : kVirgil;
}

double hauteurLigne(std::int64_t id)
{
    const MetriquesPolice *m = rangee(id);
    return m ? m->interligne : kExcalifont.interligne;
}

double decalageVertical(std::int64_t id, double taille, double hauteur)
{
    const MetriquesPolice &m = metriques(id);
    const double a = taille / m.unitesParEm * m.ascendant;
    const double d = taille / m.unitesParEm * m.descendant;
    return a + (hauteur - a + d) / 2;
}

const char *familleSvg(std::int64_t id)
{
    switch (id) {
    case 1: return "Virgil, Segoe UI Emoji";
    case 2: return "Helvetica, sans-serif";
    case 3: return "Cascadia, monospace";
    case 6: return "Nunito, sans-serif";
    case 7: return "Lilita One, sans-serif";
    case 8: return "Comic Shanns, monospace";
    case 9: return "Liberation Sans, sans-serif";
    default: return "Excalifont, Xiaolai, Segoe UI Emoji";
    }
}

}  // namespace brivo::draw
