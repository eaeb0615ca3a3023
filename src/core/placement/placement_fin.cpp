#include "core/placement/placement_fin.h"

#include <cmath>

namespace brivo {

double aimanter(double valeur, double pas)
{
    if (!(pas > 0))
        return valeur;
    return std::round(valeur / pas) * pas;  // std::round: halves away from zero
}

const std::array<DirectionPlacement, 4> &directionsPlacement()
{
    static const std::array<DirectionPlacement, 4> directions{{
        {-1, 0, "vers la gauche"},
        {0, -1, "vers le haut"},
        {0, 1, "vers le bas"},
        {1, 0, "vers la droite"},
    }};
    return directions;
}

QString textePas(double pasMm)
{
    if (pasMm == std::trunc(pasMm) && std::abs(pasMm) < 1e15)
        return QString::number(qint64(pasMm));
    return QString::number(pasMm, 'g', 15).replace(QLatin1Char('.'), QLatin1Char(','));
}

QString infobulleDeplacement(double pasMm, const DirectionPlacement &direction)
{
    return QStringLiteral("Déplacer de ") + textePas(pasMm) + QStringLiteral(" mm ")
           + QString::fromUtf8(direction.fin);
}

double zoomSuivant(double facteur)
{
    for (std::size_t i = 0; i < kNiveauxZoom.size(); ++i)
        if (kNiveauxZoom[i] == facteur)
            return i + 1 < kNiveauxZoom.size() ? kNiveauxZoom[i + 1] : kNiveauxZoom[0];
    return kNiveauxZoom[0];
}

QString texteZoom(double facteur)
{
    return QString::number(qint64(std::llround(facteur * 100))) + QStringLiteral(" %");
}

QString libelleAccessibleZoom(double facteur)
{
    return QStringLiteral("Zoom ") + texteZoom(facteur);
}

QString indiceAccessibleZoom(double facteur)
{
    return QStringLiteral("Passer à ") + texteZoom(zoomSuivant(facteur));
}

QString infobulleAimant(bool actif, const QString &grille)
{
    return QStringLiteral("Aimantation sur la grille de ") + grille
           + (actif ? QStringLiteral(" : activée") : QStringLiteral(" : désactivée"));
}

void PileAnnulation::memoriser(const Json &etat)
{
    textes_.append(toBytes(etat));
    while (textes_.size() > kMax)
        textes_.removeFirst();
}

std::optional<Json> PileAnnulation::depiler()
{
    if (textes_.isEmpty())
        return std::nullopt;
    return parseJson(textes_.takeLast());
}

}  // namespace brivo
