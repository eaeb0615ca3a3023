// Freehand outlines, path data, curve sampling, order keys and number texts against their
// reference packages, run by Node on fixtures made here.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "core/json/brivo_json.h"
#include "features/editors/natif/draw/modele/indices_fractionnaires.h"
#include "features/editors/natif/draw/rough/bezier_echantillons.h"
#include "features/editors/natif/draw/rough/donnees_chemin.h"
#include "features/editors/natif/draw/rough/js_num.h"
#include "features/editors/natif/draw/rough/rough_generator.h"
#include "features/editors/natif/draw/rough/trait_crayon.h"
#include "testing/brivo_test.h"

using namespace brivo;
using namespace brivo::draw;

namespace {

std::string hex(double x)
{
    std::uint64_t b;
    std::memcpy(&b, &x, 8);
    char s[17];
    std::snprintf(s, sizeof s, "%016llx", static_cast<unsigned long long>(b));
    return s;
}

double depuisHex(const std::string &h)
{
    const std::uint64_t b = std::stoull(h, nullptr, 16);
    double x;
    std::memcpy(&x, &b, 8);
    return x;
}

// One JSON value per line of the peer's answer.
std::vector<Json> interroger(const std::vector<Json> &questions)
{
    QByteArray entree;
    for (const Json &q : questions) {
        entree += toBytes(q);
        entree += '\n';
    }
    const QByteArray sortie =
        test::runNodePeer(QStringLiteral(BRIVO_DRAW_TESTS_DIR "/draw_geometrie_peer.js"), entree,
                          QStringLiteral(BRIVO_PEERS_DIR), 300000);
    std::vector<Json> reponses;
    for (const QByteArray &ligne : sortie.split('\n')) {
        if (ligne.isEmpty())
            continue;
        auto v = parseJson(ligne);
        reponses.push_back(v ? *v : Json());
    }
    return reponses;
}

bool proche(double a, double b)
{
    return a == b || std::fabs(a - b) <= 1e-12 * std::max({1.0, std::fabs(a), std::fabs(b)});
}

// A recorded stroke: a wandering pen with its pressure.
std::vector<std::array<double, 3>> trace(int n, unsigned graine)
{
    std::mt19937 r(graine);
    std::uniform_real_distribution<double> pas(-6, 9), pression(0.1, 1);
    std::vector<std::array<double, 3>> out;
    double x = 10, y = 20;
    for (int i = 0; i < n; ++i) {
        out.push_back({x, y, pression(r)});
        x += pas(r);
        y += pas(r) * 0.7;
    }
    return out;
}

}  // namespace

TEST(FreehandPairTest, OutlinesAndPathTextMatchTheReference)
{
    struct Cas {
        std::vector<std::pair<double, double>> points;
        std::vector<double> pressions;
        bool simuler;
        bool dernier;
        double largeur;
    };
    std::vector<Cas> cas;
    for (int n : {1, 2, 5, 500})
        for (bool simuler : {true, false})
            for (bool dernier : {true, false})
                for (double largeur : {1.0, 2.0, 4.0}) {
                    Cas c{{}, {}, simuler, dernier, largeur};
                    for (const auto &p : trace(n, unsigned(n * 7 + largeur))) {
                        c.points.emplace_back(p[0], p[1]);
                        c.pressions.push_back(p[2]);
                    }
                    cas.push_back(std::move(c));
                }
    // A sharp turn back and forth, and a pressure of -1.
    cas.push_back({{{0, 0}, {30, 0}, {60, 0}, {30, 1}, {0, 2}, {-30, 3}},
                   {0.5, -1, 0.7, 0.2, 0.9, 0.4},
                   false,
                   false,
                   2});
    std::vector<Json> questions;
    for (const Cas &c : cas) {
        Json pts = Json::array();
        for (std::size_t i = 0; i < c.points.size(); ++i) {
            if (c.simuler)
                pts.push_back({c.points[i].first, c.points[i].second});
            else
                pts.push_back({c.points[i].first, c.points[i].second, c.pressions[i]});
        }
        questions.push_back({{"kind", "freehand"},
                             {"points", pts},
                             {"size", c.largeur * 4.25},
                             {"simulatePressure", c.simuler},
                             {"last", c.dernier}});
    }
    const auto reponses = interroger(questions);
    ASSERT_EQ(reponses.size(), cas.size());
    for (std::size_t i = 0; i < cas.size(); ++i) {
        const Cas &c = cas[i];
        const Polyligne contour =
            contourCrayon(c.dernier, c.points, c.pressions, c.simuler, c.largeur);
        const Json &ref = reponses[i]["contour"];
        ASSERT_EQ(contour.size(), ref.size()) << "stroke " << i;
        for (std::size_t k = 0; k < contour.size(); ++k) {
            ASSERT_TRUE(proche(contour[k].x, depuisHex(ref[k][0]))
                        && proche(contour[k].y, depuisHex(ref[k][1])))
                << "stroke " << i << " point " << k << ": " << contour[k].x << " "
                << depuisHex(ref[k][0]);
        }
        EXPECT_EQ(cheminDepuisContour(contour), reponses[i]["d"].get<std::string>())
            << "stroke " << i;
    }
}

TEST(FreehandTest, SmallCases)
{
    EXPECT_EQ(cheminDepuisContour({{0, 0}, {10, 0}, {10, 10}}),
              "M 0,0 Q 0,0 5,0 10,0 10,5 10,10 5,5 L 0,0 Z");
    EXPECT_EQ(cheminDepuisContour({{12.3456, -7.891}, {3, 1.5e-7}, {0, 0}}).substr(0, 16),
              "M 12.34,-7.89 Q ");
    EXPECT_EQ(cheminDepuisContour({}), "");
    // No points and no simulated pressure: a small round mark; width 0: nothing.
    const Polyligne marque = contourCrayon(false, {}, {}, false, 2);
    ASSERT_FALSE(marque.empty());
    for (const Pt &p : marque)
        EXPECT_LT(std::hypot(p.x, p.y), 12);
    EXPECT_TRUE(contourCrayon(false, {}, {}, true, 2).empty());
    EXPECT_TRUE(contourCrayon(false, {{0, 0}, {5, 5}}, {}, false, 0).empty());
}

TEST(PathDataPairTest, ParseNormaliseAndSampleMatchTheReference)
{
    const std::vector<std::string> corpus = {
        "M10 20 L30 40 H50 V60 C1 2 3 4 5 6 S7 8 9 10 Q11 12 13 14 T15 16 A 20 30 45 1 0 70 80 Z",
        "m10 20 l30 40 h50 v60 c1 2 3 4 5 6 s7 8 9 10 q11 12 13 14 t15 16 a 20 30 45 0 1 70 80 z",
        "M10-5 L20-5-5",
        "M1.5.5 2 3",
        "L 10 10",
        "M 10",
        "M 10 L",
        "",
        " , ",
        "M0 0 A 50 50 0 0 1 100 0",
        "M0 0 A 10 10 0 0 0 100 0",
        "M0 0 A 0 10 0 0 0 100 0",
        "M 5 5 A 10 10 0 0 0 5 5",
        "M1e2 2E-1 L-.5+.5",
        "M 10 20 30 40",
        "m 10 20 30 40",
        "M0 0 Q 50 100 100 0 T 200 0",
        "M0 0 C 10 10 20 20 30 0 S 50 -10 60 0 Z L 5 5",
        "M 0 0 L 10 0 L 10 10 Z M 20 20 L 30 20 L 30 30 Z",
        "M 0 0 L 10 10 M 20 20 L 30 30",
        "M 0 0 C 10 30 40 30 50 0 C 60 -30 90 -30 100 0 Z",
        "M 0 0 A 30 60 30 1 1 80 40",
    };
    std::vector<Json> questions;
    for (const auto &d : corpus)
        for (double distance : {0.0, 1.0, 1.75})
            questions.push_back({{"kind", "chemin"}, {"d", d}, {"distance", distance}});
    const auto reponses = interroger(questions);
    ASSERT_EQ(reponses.size(), questions.size());
    for (std::size_t i = 0; i < questions.size(); ++i) {
        const std::string d = questions[i]["d"];
        const double distance = questions[i]["distance"];
        const Json &ref = reponses[i];
        std::vector<Segment> lus, normaux;
        std::string erreur;
        try {
            lus = parsePath(d);
            normaux = normalize(absolutize(lus));
        } catch (const ErreurFormatChemin &e) {
            erreur = e.what();
        }
        if (ref.contains("erreur")) {
            EXPECT_FALSE(erreur.empty()) << d;
            if (d.find('x') == std::string::npos && !d.empty()) {
                EXPECT_EQ(erreur, ref["erreur"].get<std::string>()) << d;
            }
            continue;
        }
        ASSERT_TRUE(erreur.empty()) << d << ": " << erreur;
        const Json &p = ref["ok"]["parse"];
        ASSERT_EQ(lus.size(), p.size()) << d;
        for (std::size_t k = 0; k < lus.size(); ++k) {
            EXPECT_EQ(std::string(1, lus[k].commande), p[k][0].get<std::string>()) << d;
            for (std::size_t n = 0; n < lus[k].valeurs.size(); ++n)
                EXPECT_EQ(lus[k].valeurs[n], p[k][n + 1].get<double>()) << d;
        }
        const Json &nr = ref["ok"]["normal"];
        ASSERT_EQ(normaux.size(), nr.size()) << d;
        for (std::size_t k = 0; k < normaux.size(); ++k) {
            EXPECT_EQ(std::string(1, normaux[k].commande), nr[k][0].get<std::string>()) << d;
            for (std::size_t n = 0; n < normaux[k].valeurs.size(); ++n)
                EXPECT_TRUE(proche(normaux[k].valeurs[n], depuisHex(nr[k][n + 1])))
                    << d << " segment " << k;
        }
        const auto polylignes = rough::pointsOnPath(d, distance);
        const Json &pr = ref["ok"]["points"];
        ASSERT_EQ(polylignes.size(), pr.size()) << d << " " << distance;
        for (std::size_t k = 0; k < polylignes.size(); ++k) {
            ASSERT_EQ(polylignes[k].size(), pr[k].size()) << d << " " << distance;
            for (std::size_t n = 0; n < polylignes[k].size(); ++n)
                EXPECT_TRUE(proche(polylignes[k][n].x, depuisHex(pr[k][n][0]))
                            && proche(polylignes[k][n].y, depuisHex(pr[k][n][1])))
                    << d;
        }
    }
}

TEST(CurvePairTest, BezierSamplingAndSimplificationMatchTheReference)
{
    std::mt19937 r(11);
    std::uniform_real_distribution<double> u(-200, 200);
    std::vector<Json> questions;
    std::vector<std::pair<Polyligne, Polyligne>> donnees;
    for (int n : {1, 2, 3, 4, 7, 40}) {
        for (int rep = 0; rep < 3; ++rep) {
            Polyligne pts, chaine;
            for (int i = 0; i < n; ++i)
                pts.push_back({u(r), u(r)});
            for (int i = 0; i < 3 * 3 + 1; ++i)
                chaine.push_back({u(r), u(r)});
            Json jp = Json::array(), jc = Json::array();
            for (const Pt &p : pts)
                jp.push_back({p.x, p.y});
            for (const Pt &p : chaine)
                jc.push_back({p.x, p.y});
            const double tolerance = rep == 0 ? 0.15 : (rep == 1 ? 1 : 10);
            const double distance = rep == 0 ? 0 : (rep == 1 ? 0.5 : 3);
            questions.push_back({{"kind", "courbe"},
                                 {"points", jp},
                                 {"chaine", jc},
                                 {"tolerance", tolerance},
                                 {"distance", distance}});
            donnees.emplace_back(pts, chaine);
        }
    }
    const auto reponses = interroger(questions);
    ASSERT_EQ(reponses.size(), questions.size());
    auto memes = [](const Polyligne &a, const Json &b) {
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (a[i].x != depuisHex(b[i][0]) || a[i].y != depuisHex(b[i][1]))
                return false;
        return true;
    };
    for (std::size_t i = 0; i < questions.size(); ++i) {
        const auto &[pts, chaine] = donnees[i];
        const double tolerance = questions[i]["tolerance"], distance = questions[i]["distance"];
        if (pts.size() >= 3)
            EXPECT_TRUE(memes(curveToBezier(pts), reponses[i]["bezier"])) << i;
        else
            EXPECT_THROW(curveToBezier(pts), std::invalid_argument);
        EXPECT_TRUE(
            memes(pointsOnBezierCurves(chaine, tolerance, distance), reponses[i]["echantillons"]))
            << i;
        EXPECT_TRUE(memes(simplify(pts, distance), reponses[i]["simple"])) << i;
    }
}

TEST(OrderKeyPairTest, EdgeTableAndRandomPairsMatchTheReference)
{
    using P = std::pair<Indice, Indice>;
    std::vector<P> paires = {{std::nullopt, std::nullopt},
                             {"a0", std::nullopt},
                             {std::nullopt, "a0"},
                             {"a0", "a1"},
                             {"az", std::nullopt},
                             {"Zz", std::nullopt},
                             {"a0", "a001"},
                             {"a0V", "a1"},
                             {"Zz", "a0"},
                             {"a0", "a0V"},
                             {"zzzzzzzzzzzzzzzzzzzzzzzzzzz", std::nullopt},
                             {std::nullopt, "A000000000000000000000000001"},
                             {"b00", "b01"},
                             {"a1", "b00"},
                             {"b0", std::nullopt},
                             {"#0", "a1"},
                             {"zzzzzzzzzzzzzzzzzzzzzzzzzzz", "zzzzzzzzzzzzzzzzzzzzzzzzzzzV"}};
    // Keys made by 100k insertions at random places (50 lists of 2,000); each insertion is one
    // pair.
    std::mt19937 r(5);
    std::vector<std::string> cles;
    for (int i = 0; i < 100000; ++i) {
        if (i % 2000 == 0)
            cles = {"a0"};
        const std::size_t pos = std::uniform_int_distribution<std::size_t>(0, cles.size())(r);
        const Indice a = pos == 0 ? Indice() : Indice(cles[pos - 1]);
        const Indice b = pos == cles.size() ? Indice() : Indice(cles[pos]);
        paires.emplace_back(a, b);
        cles.insert(cles.begin() + std::ptrdiff_t(pos), indiceEntre(a, b));
    }
    Json jp = Json::array();
    for (const auto &[a, b] : paires)
        jp.push_back({a ? Json(*a) : Json(), b ? Json(*b) : Json()});
    const auto reponses = interroger({{{"kind", "cles"}, {"paires", jp}}});
    ASSERT_EQ(reponses.size(), paires.size());
    for (std::size_t i = 0; i < paires.size(); ++i) {
        std::string nous;
        bool echec = false;
        try {
            nous = indiceEntre(paires[i].first, paires[i].second);
        } catch (const std::exception &e) {
            nous = e.what();
            echec = true;
        }
        const Json &ref = reponses[i];
        if (echec)
            ASSERT_EQ(nous, ref.value("erreur", std::string("(no error)"))) << i;
        else
            ASSERT_EQ(nous, ref.value("ok", std::string("(error) ") + ref.value("erreur", "")))
                << i;
    }
}

TEST(NumberTextPairTest, JsNumAndHypotMatchNodeOverAMillionDoubles)
{
    std::mt19937_64 r(99);
    std::vector<double> valeurs;
    valeurs.reserve(1000000);
    for (double v : std::initializer_list<double>{
             0.0, -0.0, 1e21, 1e-7, 1e-6, 0.000001, 123456789.5, 1e20, 0.1 + 0.2, 5e-324,
             1.7976931348623157e308, NAN, INFINITY, -INFINITY, 999999999999999999999.0})
        valeurs.push_back(v);
    while (valeurs.size() < 1000000) {
        const std::uint64_t b = r();
        double x;
        switch (valeurs.size() % 4) {
        case 0: std::memcpy(&x, &b, 8); break;
        case 1: x = double(std::int64_t(b >> 8)) * ((b & 1) ? 1 : -1e-3); break;
        case 2: x = double(b % 100000000) / std::pow(10.0, double(b % 13)); break;
        default:
            x = std::pow(10.0, double(int(b % 60) - 30)) * (1 + double(b % 1000) / 1000);
            break;
        }
        valeurs.push_back(x);
    }
    Json hexes = Json::array();
    for (double v : valeurs)
        hexes.push_back(hex(v));
    std::vector<std::vector<double>> hypots;
    for (int i = 0; i < 100000; ++i) {
        std::vector<double> v;
        for (int k = 0; k < 2 + i % 3; ++k)
            v.push_back(valeurs[std::size_t(i * 7 + k) % valeurs.size()]);
        hypots.push_back(v);
    }
    Json jh = Json::array();
    for (const auto &v : hypots) {
        Json l = Json::array();
        for (double x : v)
            l.push_back(hex(x));
        jh.push_back(l);
    }
    const auto reponses = interroger(
        {{{"kind", "nombres"}, {"valeurs", hexes}}, {{"kind", "hypot"}, {"valeurs", jh}}});
    ASSERT_EQ(reponses.size(), valeurs.size() + hypots.size());
    int erreurs = 0;
    for (std::size_t i = 0; i < valeurs.size() && erreurs < 10; ++i)
        if (jsNum(valeurs[i]) != reponses[i].get<std::string>()) {
            ADD_FAILURE() << hex(valeurs[i]) << ": " << jsNum(valeurs[i]) << " != " << reponses[i];
            ++erreurs;
        }
    for (std::size_t i = 0; i < hypots.size() && erreurs < 10; ++i) {
        const double nous = jsHypot(hypots[i]);
        const double ref = depuisHex(reponses[valeurs.size() + i]);
        if (!(nous == ref || (std::isnan(nous) && std::isnan(ref)))) {
            ADD_FAILURE() << "hypot " << i << ": " << nous << " != " << ref;
            ++erreurs;
        }
        if (hypots[i].size() == 2) {
            const double deux = jsHypot2(hypots[i][0], hypots[i][1]);
            EXPECT_TRUE(deux == nous || (std::isnan(deux) && std::isnan(nous)));
        }
    }
}
