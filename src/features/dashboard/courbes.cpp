#include "features/dashboard/courbes.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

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
    // Grid: four dashed rules, 3 long every 7.
    QPen grille(couleurs.ligne, 1);
    p.setPen(grille);
    for (int k = 0; k <= 3; ++k) {
        const double gy = 6 + k * (h - 10) / 3;
        for (double gx = 0; gx < w; gx += 7)
            p.drawLine(QPointF(gx, gy), QPointF(std::min(gx + 3, w), gy));
    }
    const std::vector<double> zeros(std::size_t(n), 0.0);
    for (int k : ordreDessin(g)) {
        const auto &liste = listes[std::size_t(k)];
        const auto &base = (!g.superposees && k > 0) ? listes[std::size_t(k - 1)] : zeros;
        QPainterPath bande;
        QPainterPath trait;
        for (int i = 0; i < n; ++i) {
            const QPointF pt(x(i), y(liste[std::size_t(i)]));
            if (i == 0) {
                bande.moveTo(pt);
                trait.moveTo(pt);
            } else {
                bande.lineTo(pt);
                trait.lineTo(pt);
            }
        }
        for (int i = n - 1; i >= 0; --i)
            bande.lineTo(x(i), y(base[std::size_t(i)]));
        bande.closeSubpath();
        QColor voile = couleur(k);
        voile.setAlphaF(0.17f);
        p.setPen(Qt::NoPen);
        p.fillPath(bande, voile);
        QPen pen(couleur(k), 2.2);
        pen.setJoinStyle(Qt::RoundJoin);
        pen.setCapStyle(Qt::RoundCap);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawPath(trait);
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
