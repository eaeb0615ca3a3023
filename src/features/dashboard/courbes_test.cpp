#include "features/dashboard/courbes.h"

#include "features/dashboard/blocs_accueil.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>

#include <gtest/gtest.h>

#include <cmath>

namespace brivo::dashboard {
namespace {

// A paint device that records what is drawn: each path (fills and strokes) with the pen and
// brush colours of the moment, and each line.
class Enregistreur final : public QPaintDevice {
public:
    struct Trace {
        QPainterPath path;
        QColor pen;  // invalid: no pen
        QColor brush;
        double largeur = 0;
    };
    struct Ligne {
        QLineF ligne;
        QColor pen;
        QList<qreal> tirets;
    };
    std::vector<Trace> traces;
    std::vector<Ligne> lignes;

    QPaintEngine *paintEngine() const override { return &moteur_; }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth: return 400;
        case PdmHeight: return 150;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 72;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        case PdmDepth: return 32;
        case PdmNumColors: return INT_MAX;
        default: return 0;
        }
    }

private:
    class Moteur final : public QPaintEngine {
    public:
        explicit Moteur(Enregistreur *e) : QPaintEngine(AllFeatures), e_(e) {}
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState &s) override
        {
            if (s.state() & DirtyPen)
                pen_ = s.pen();
            if (s.state() & DirtyBrush)
                brush_ = s.brush();
            if (s.state() & DirtyTransform)
                t_ = s.transform();
        }
        void drawPath(const QPainterPath &path) override
        {
            e_->traces.push_back({t_.map(path), pen_.style() == Qt::NoPen ? QColor() : pen_.color(),
                                  brush_.style() == Qt::NoBrush ? QColor() : brush_.color(),
                                  pen_.widthF()});
        }
        void drawLines(const QLineF *lines, int count) override
        {
            for (int i = 0; i < count; ++i)
                e_->lignes.push_back({t_.map(lines[i]), pen_.color(), pen_.dashPattern()});
        }
        void drawEllipse(const QRectF &r) override
        {
            QPainterPath p;
            p.addEllipse(r);
            drawPath(p);
        }
        void drawPolygon(const QPointF *points, int count, PolygonDrawMode) override
        {
            QPainterPath p;
            p.addPolygon(QPolygonF(QList<QPointF>(points, points + count)));
            drawPath(p);
        }
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
        Type type() const override { return User; }

    private:
        Enregistreur *e_;
        QPen pen_;
        QBrush brush_;
        QTransform t_;
    };
    mutable Moteur moteur_{const_cast<Enregistreur *>(this)};
};

GraphiqueAccueil graphique(QStringList etiquettes, std::vector<std::vector<double>> series,
                           bool superposees)
{
    GraphiqueAccueil g;
    g.etiquettes = std::move(etiquettes);
    for (auto &v : series)
        g.series.push_back({QStringLiteral("s"), std::move(v)});
    g.superposees = superposees;
    return g;
}

const QColor kSucces(20, 160, 90), kMarque(90, 70, 230), kLigne(200, 200, 200),
    kSurface(255, 255, 255);

struct Releve {
    std::vector<Enregistreur::Trace> traces;
    std::vector<Enregistreur::Ligne> lignes;
};

Releve peindre(const GraphiqueAccueil &g, double w, double h)
{
    Enregistreur e;
    {
        QPainter p(&e);
        peindreCourbes(p, w, h, g,
                       {couleursSeries(int(g.series.size()), kMarque, kSucces), kLigne, kSurface});
    }
    return {e.traces, e.lignes};
}

// Lines: the filled outlines of width 2.2 in an opaque series colour.
std::vector<Enregistreur::Trace> traits(const Releve &e)
{
    std::vector<Enregistreur::Trace> out;
    for (const auto &t : e.traces)
        if (!t.pen.isValid() && t.brush.isValid() && t.brush.alpha() == 255
            && t.path.boundingRect().width() > 9)
            out.push_back(t);
    return out;
}

TEST(CourbesTest, StackedListsScaleAndDrawOrder)
{
    const GraphiqueAccueil g = graphique({"a", "b"}, {{1, 2}, {3, 4}}, false);
    const auto listes = listesCourbes(g);
    EXPECT_EQ(listes, (std::vector<std::vector<double>>{{1, 2}, {4, 6}}));
    EXPECT_DOUBLE_EQ(hautCourbes(listes), 6.48);
    EXPECT_EQ(ordreDessin(g), (std::vector<int>{1, 0}));

    const double w = 200, h = 110;
    const Releve e = peindre(g, w, h);
    // Bands are filled at 17 % of their series colour: the second series' band comes first
    // and lies between the two lists.
    std::vector<Enregistreur::Trace> bandes;
    for (const auto &t : e.traces)
        if (t.brush.isValid() && t.brush.alpha() < 255)
            bandes.push_back(t);
    ASSERT_EQ(bandes.size(), 2u);
    EXPECT_EQ(bandes[0].brush.rgb(), kMarque.rgb());
    EXPECT_NEAR(bandes[0].brush.alphaF(), 0.17, 0.01);
    EXPECT_EQ(bandes[1].brush.rgb(), kSucces.rgb());
    const auto y = [&](double v) { return 6 + (h - 10) * (1 - v / 6.48); };
    const QRectF box = bandes[0].path.boundingRect();
    EXPECT_NEAR(box.top(), y(6), 1e-6);
    EXPECT_NEAR(box.bottom(), y(1), 1e-6);
    EXPECT_NEAR(box.left(), 4, 1e-6);
    EXPECT_NEAR(box.right(), w - 4, 1e-6);
    // End marker: on the last list's last value, ringed in the last series colour.
    const auto &fin = e.traces.back();
    EXPECT_EQ(fin.pen.rgb(), kMarque.rgb());
    EXPECT_NEAR(fin.path.boundingRect().center().x(), w - 4, 1e-6);
    EXPECT_NEAR(fin.path.boundingRect().center().y(), y(6), 1e-6);
    EXPECT_NEAR(fin.path.boundingRect().width(), 9, 1e-6);
}

TEST(CourbesTest, OverlayZerosShortSeriesAndNothingToDraw)
{
    const double w = 100, h = 60;
    {
        const GraphiqueAccueil g = graphique({"a", "b", "c"}, {{0, 0, 0}, {0}}, true);
        EXPECT_DOUBLE_EQ(hautCourbes(listesCourbes(g)), 1.0);
        EXPECT_EQ(ordreDessin(g), (std::vector<int>{0, 1}));
        const Releve e = peindre(g, w, h);
        const auto t = traits(e);
        ASSERT_EQ(t.size(), 2u);
        for (const auto &s : t) {
            EXPECT_NEAR(s.path.boundingRect().center().y(), h - 4, 1e-6);
            EXPECT_NEAR(s.path.boundingRect().height(), 2.2, 1e-6);
            EXPECT_NEAR(s.path.boundingRect().left(), 4, 1e-6);
            EXPECT_NEAR(s.path.boundingRect().right(), w - 4, 1e-6);
        }
        EXPECT_EQ(t[0].brush.rgb(), kSucces.rgb()) << "overlay draws the first series first";
    }
    {
        // A short series continues at 0; extra values are dropped.
        const GraphiqueAccueil g = graphique({"a", "b", "c"}, {{5}, {1, 2, 3, 9}}, true);
        EXPECT_EQ(listesCourbes(g), (std::vector<std::vector<double>>{{5, 0, 0}, {1, 2, 3}}));
    }
    for (const GraphiqueAccueil &g :
         {graphique({"a"}, {{1}}, false), graphique({"a", "b"}, {}, false)}) {
        const Releve e = peindre(g, w, h);
        EXPECT_TRUE(e.traces.empty());
        EXPECT_TRUE(e.lignes.empty()) << "no grid either";
    }
}

TEST(CourbesTest, GridIsFourDashedRules)
{
    const double w = 100, h = 70;
    const Releve e = peindre(graphique({"a", "b"}, {{1, 1}}, true), w, h);
    ASSERT_EQ(e.lignes.size(), 4u);
    for (int k = 0; k < 4; ++k) {
        const auto &l = e.lignes[std::size_t(k)];
        EXPECT_NEAR(l.ligne.y1(), 6 + k * (h - 10) / 3, 1e-9);
        EXPECT_NEAR(l.ligne.y2(), l.ligne.y1(), 1e-9);
        EXPECT_NEAR(l.ligne.x1(), 0, 1e-9);
        EXPECT_NEAR(l.ligne.x2(), w, 1e-9) << "the last dash is cut at the edge";
        EXPECT_EQ(l.tirets, (QList<qreal>{3, 4})) << "3 long, one every 7";
        EXPECT_EQ(l.pen.rgb(), kLigne.rgb());
    }
}

TEST(CourbesTest, SimplifiedLinesStayWithinAFractionOfAPixel)
{
    QPolygonF points;
    for (int i = 0; i < 365; ++i)
        points.append(QPointF(4 + i * 3.0, 70 + 40 * std::sin(i / 9.0)));
    const QPolygonF s = simplifier(points, 0.2);
    EXPECT_LT(s.size(), points.size());
    EXPECT_EQ(s.first(), points.first());
    EXPECT_EQ(s.last(), points.last());
    // Every dropped point lies close to the kept polyline.
    for (const QPointF &p : points) {
        double meilleur = 1e9;
        for (qsizetype i = 0; i + 1 < s.size(); ++i) {
            const QLineF seg(s[i], s[i + 1]);
            if (p.x() < seg.x1() - 1e-9 || p.x() > seg.x2() + 1e-9)
                continue;
            const double t = (p.x() - seg.x1()) / (seg.x2() - seg.x1());
            meilleur = std::min(meilleur, std::abs(seg.y1() + t * (seg.y2() - seg.y1()) - p.y()));
        }
        EXPECT_LT(meilleur, 0.75) << p.x();
    }
    // A straight run keeps only its ends; the ribbon of a line is as wide as asked.
    const QPolygonF droite = simplifier(QPolygonF({{0, 0}, {1, 1}, {2, 2}, {3, 3}}), 0.1);
    EXPECT_EQ(droite.size(), 2);
    const QRectF r = rubanTrait(QPolygonF({{0, 10}, {50, 10}, {100, 10}}), 2.2).boundingRect();
    EXPECT_NEAR(r.height(), 2.2, 1e-9);
}

TEST(CourbesTest, ColoursLabelsAndColumns)
{
    EXPECT_EQ(couleursSeries(1, kMarque, kSucces), (std::vector<QColor>{kMarque}));
    EXPECT_EQ(couleursSeries(3, kMarque, kSucces),
              (std::vector<QColor>{kSucces, kMarque, kMarque}));
    const QStringList cinq = {"1", "2", "3", "4", "5"};
    EXPECT_EQ(etiquettesEcrites(cinq, 419), QStringList({"1", "", "3", "", "5"}));
    EXPECT_EQ(etiquettesEcrites(cinq, 420), cinq);
    struct Row {
        double w;
        int indicateurs, projets;
    };
    for (const Row r : {Row{269, 2, 1}, Row{540, 2, 2}, Row{699, 2, 2}, Row{700, 4, 2},
                        Row{1200, 4, 4}, Row{5000, 4, 4}}) {
        EXPECT_EQ(colonnesIndicateurs(r.w), r.indicateurs) << r.w;
        EXPECT_EQ(colonnesProjets(r.w), r.projets) << r.w;
    }
}

}  // namespace
}  // namespace brivo::dashboard
