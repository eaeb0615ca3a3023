#include "features/dashboard/courbes.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace brivo::dashboard {

std::vector<std::vector<double>> listesCourbes(const GraphiqueAccueil &g)
{
    const std::size_t n = std::size_t(g.etiquettes.size());
    std::vector<std::vector<double>> listes;
    listes.reserve(g.series.size());
    for (const SerieGraphique &s : g.series) {
        std::vector<double> v(n, 0.0);
        std::copy_n(s.valeurs.begin(), std::min(n, s.valeurs.size()), v.begin());
        if (!g.superposees && !listes.empty())
            for (std::size_t i = 0; i < n; ++i)
                v[i] += listes.back()[i];
        listes.push_back(std::move(v));
    }
    return listes;
}

double hautCourbes(const std::vector<std::vector<double>> &listes)
{
    double max = 0;
    for (const auto &l : listes)
        for (double v : l)
            max = std::max(max, v);
    const double haut = 1.08 * max;
    return haut > 0 ? haut : 1.0;
}

std::vector<int> ordreDessin(const GraphiqueAccueil &g)
{
    std::vector<int> ordre;
    const int n = int(g.series.size());
    for (int k = 0; k < n; ++k)
        ordre.push_back(g.superposees ? k : n - 1 - k);
    return ordre;
}

std::vector<QColor> couleursSeries(int series, QColor brand, QColor success)
{
    std::vector<QColor> c;
    for (int k = 0; k < series; ++k)
        c.push_back(series > 1 && k == 0 ? success : brand);
    return c;
}

QPolygonF simplifier(const QPolygonF &points, double tolerance)
{
    const int n = int(points.size());
    if (n < 3)
        return points;
    // One pass: a point stays when it lies farther than the tolerance from the line joining
    // the last kept point to the next one.
    QPolygonF out;
    out.reserve(n);
    out.append(points[0]);
    QPointF a = points[0];
    const double t2 = tolerance * tolerance;
    for (int i = 1; i + 1 < n; ++i) {
        const QPointF d = points[i + 1] - a, v = points[i] - a;
        const double l2 = d.x() * d.x() + d.y() * d.y();
        const double c = v.x() * d.y() - v.y() * d.x();
        if (l2 <= 0 || c * c > t2 * l2) {
            out.append(points[i]);
            a = points[i];
        }
    }
    out.append(points[n - 1]);
    return out;
}

QPolygonF rubanTrait(const QPolygonF &points, double largeur)
{
    const int n = int(points.size());
    QPolygonF ruban;
    if (n < 2)
        return ruban;
    const double demi = largeur / 2;
    ruban.resize(2 * n);
    const auto normale = [&](int i) {
        const QPointF d = points[i + 1] - points[i];
        const double l = std::hypot(d.x(), d.y());
        return l > 0 ? QPointF(-d.y() / l, d.x() / l) : QPointF(0, -1);
    };
    QPointF precedente = normale(0);
    for (int i = 0; i < n; ++i) {
        const QPointF suivante = i + 1 < n ? normale(i) : precedente;
        QPointF m = precedente + suivante;
        const double lm = std::hypot(m.x(), m.y());
        m = lm > 1e-9 ? m / lm : suivante;
        // Mitre length, bounded so that a sharp turn never spikes.
        const double cosinus = m.x() * suivante.x() + m.y() * suivante.y();
        const double l = std::min(demi / std::max(cosinus, 1e-3), 2 * demi);
        ruban[i] = points[i] + m * l;
        ruban[2 * n - 1 - i] = points[i] - m * l;
        precedente = suivante;
    }
    return ruban;
}

void peindreCourbes(QPainter &p, double w, double h, const GraphiqueAccueil &g,
                    const CouleursCourbes &couleurs)
{
    const int n = int(g.etiquettes.size());
    if (n < 2 || g.series.empty())
        return;
    const auto listes = listesCourbes(g);
    const double haut = hautCourbes(listes);
    const auto x = [&](int i) { return 4 + i * (w - 8) / (n - 1); };
    const auto y = [&](double v) { return 6 + (h - 10) * (1 - v / haut); };
    const auto couleur = [&](int k) {
        return k < int(couleurs.series.size()) ? couleurs.series[std::size_t(k)] : QColor();
    };

    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Grid: four dashed rules, dashes 3 long starting every 7 from x = 0, cut at the edge.
    QPen grille(couleurs.ligne, 1);
    grille.setCapStyle(Qt::FlatCap);
    grille.setDashPattern({3, 4});
    p.setPen(grille);
    for (int k = 0; k <= 3; ++k) {
        const double gy = 6 + k * (h - 10) / 3;
        p.drawLine(QPointF(0, gy), QPointF(w, gy));
    }
    const std::vector<double> zeros(std::size_t(n), 0.0);
    const auto ligne = [&](const std::vector<double> &valeurs, bool retour) {
        QPolygonF out;
        out.reserve(n);
        for (int i = 0; i < n; ++i) {
            const int j = retour ? n - 1 - i : i;
            out.append(QPointF(x(j), y(valeurs[std::size_t(j)])));
        }
        // Points closer than 0.2 pixel to the line through their neighbours are dropped: the
        // drawing does not change, the rasteriser has far fewer edges.
        return simplifier(out, 0.2);
    };
    const std::vector<int> ordre = ordreDessin(g);
    for (std::size_t o = 0; o < ordre.size();) {
        const int k = ordre[o];
        // Stacked bands never overlap: the next ones of the same colour are filled at once.
        std::size_t fin = o + 1;
        if (!g.superposees)
            while (fin < ordre.size() && couleur(ordre[fin]) == couleur(k))
                ++fin;
        const int bas = ordre[fin - 1];
        const auto &base = (!g.superposees && bas > 0) ? listes[std::size_t(bas - 1)] : zeros;
        QPolygonF bande = ligne(listes[std::size_t(k)], false);
        bande += ligne(base, true);
        // The band's edges lie under the strokes: it is filled without antialiasing.
        QColor voile = couleur(k);
        voile.setAlphaF(0.17f);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(Qt::NoPen);
        p.setBrush(voile);
        p.drawPolygon(bande);
        p.setRenderHint(QPainter::Antialiasing, true);
        for (std::size_t m = o; m < fin; ++m) {
            p.setBrush(couleur(ordre[m]));
            p.drawPolygon(rubanTrait(ligne(listes[std::size_t(ordre[m])], false), 2.2),
                          Qt::WindingFill);
        }
        o = fin;
    }
    const int fin = g.superposees ? 0 : int(listes.size()) - 1;
    const QPointF marque(w - 4, y(listes[std::size_t(fin)][std::size_t(n - 1)]));
    p.setPen(Qt::NoPen);
    p.setBrush(couleurs.surface);
    p.drawEllipse(marque, 4.5, 4.5);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(couleur(fin), 2.2));
    p.drawEllipse(marque, 4.5, 4.5);
    p.restore();
}

}  // namespace brivo::dashboard
