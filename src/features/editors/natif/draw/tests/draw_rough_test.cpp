// The hand-drawn generator against the reference generator run by Node on the same table of
// seeds, shapes and options: every op and every path text.

#include <gtest/gtest.h>

#include <cmath>

#include "core/json/brivo_json.h"
#include "features/editors/natif/draw/rendu/export_scene.h"
#include "features/editors/natif/draw/rough/bezier_echantillons.h"
#include "features/editors/natif/draw/rough/donnees_chemin.h"
#include "features/editors/natif/draw/rough/js_num.h"
#include "features/editors/natif/draw/rough/rough_generator.h"
#include "testing/brivo_test.h"

using namespace brivo;
using namespace brivo::draw;

namespace {

struct Cas {
    std::string op;
    Json args;
    RoughOptions options;
    bool trigo = false;
    bool points = false;
    // The reference samples a three-point curve's pattern fill from a four-point chain
    // (its first point doubled); ours samples the three points as they are.
    bool sansRemplissage = false;
};

Polyligne pointsDe(const Json &a)
{
    Polyligne p;
    for (const Json &x : a)
        p.push_back({x[0].get<double>(), x[1].get<double>()});
    return p;
}

Drawable generer(const Cas &c)
{
    RoughGenerator g;
    const Json &a = c.args;
    if (c.op == "line")
        return g.line(c.options, a[0], a[1], a[2], a[3]);
    if (c.op == "rectangle")
        return g.rectangle(c.options, a[0], a[1]);
    if (c.op == "ellipse")
        return g.ellipse(c.options, a[0], a[1], a[2], a[3]);
    if (c.op == "circle")
        return g.circle(c.options, a[0], a[1], a[2]);
    if (c.op == "polygon") {
        Polyligne p = pointsDe(a);
        return g.polygon(p, c.options);
    }
    if (c.op == "linearPath")
        return g.linearPath(pointsDe(a), c.options);
    if (c.op == "curve")
        return g.curve(pointsDe(a), c.options);
    return g.path(a.get<std::string>(), c.options);
}

Json optionsJs(const RoughOptions &o)
{
    Json j = {{"seed", o.seed},
              {"roughness", o.roughness},
              {"strokeWidth", o.strokeWidth},
              {"stroke", o.stroke},
              {"fillStyle", o.fillStyle},
              {"disableMultiStroke", o.singleStroke},
              {"preserveVertices", o.keepVertices}};
    if (o.fill)
        j["fill"] = *o.fill;
    if (o.hachureGap >= 0)
        j["hachureGap"] = o.hachureGap;
    return j;
}

bool proche(double a, double b, bool trigo)
{
    if (a == b || (std::isnan(a) && std::isnan(b)))
        return true;
    if (!trigo)
        return false;
    return std::fabs(a - b) <= 1e-12 * std::max({1.0, std::fabs(a), std::fabs(b)});
}

std::vector<Cas> table()
{
    std::vector<Cas> cas;
    const Json polygone = Json::array({{0, 0}, {100, 10}, {80, 90}, {10, 60}});
    const Json courbe = Json::array({{0, 0}, {40, 60}, {100, 20}, {160, 90}});
    struct Forme {
        std::string op;
        Json args;
        bool remplie;
        bool trigo;
    };
    const std::vector<Forme> formes = {
        {"line", {10, 20, 250, 80}, false, false},
        {"line", {0, 0, 12, 9}, false, false},
        {"line", {0, 0, 600, 10}, false, false},
        {"linearPath", polygone, false, false},
        {"linearPath", Json::array({{0, 0}, {50, 50}}), false, false},
        {"rectangle", {120, 80}, true, false},
        {"ellipse", {60, 40, 120, 80}, true, true},
        {"circle", {30, 30, 44}, true, true},
        {"polygon", polygone, true, false},
        {"curve", courbe, true, false},
        {"curve", Json::array({{0, 0}, {30, 40}, {90, 10}}), true, false},
        {"path", "M 10 10 L 100 10 Q 120 10, 120 30 L 120 80 C 100 100, 40 100, 10 80 Z", true,
         false},
        {"path", "M0 0 A 50 50 0 0 1 100 0 Z m 10 10 h 20 v 20 z", true, true},
    };
    const std::vector<std::string> remplissages = {"hachure", "solid",  "zigzag",     "cross-hatch",
                                                   "dots",    "dashed", "zigzag-line"};
    for (const Forme &f : formes)
        for (std::int64_t seed : {1, 12345, 2147483647})
            for (double r : {0.0, 1.0, 2.0, 2.5})
                for (int drapeaux = 0; drapeaux < 3; ++drapeaux)
                    for (std::size_t k = 0; k < (f.remplie ? remplissages.size() : 1); ++k) {
                        Cas c;
                        c.op = f.op;
                        c.args = f.args;
                        c.options.seed = seed;
                        c.options.roughness = r;
                        c.options.strokeWidth = 2;
                        c.options.singleStroke = drapeaux == 1;
                        c.options.keepVertices = drapeaux == 2;
                        if (f.remplie) {
                            c.options.fill = "#ff0000";
                            c.options.fillStyle = remplissages[k];
                        }
                        // Fills turn the polygon: trigonometry enters every pattern.
                        c.trigo = f.trigo || (f.remplie && remplissages[k] != "solid");
                        c.points = remplissages[k] == "dots" && f.remplie;
                        c.sansRemplissage = f.op == "curve" && f.args.size() == 3 && f.remplie
                                            && remplissages[k] != "solid";
                        cas.push_back(std::move(c));
                    }
    return cas;
}

}  // namespace

TEST(RoughPairTest, EveryOpMatchesTheReferenceGenerator)
{
    const std::vector<Cas> cas = table();
    Json entree = Json::array();
    for (const Cas &c : cas)
        entree.push_back({{"op", c.op}, {"args", c.args}, {"options", optionsJs(c.options)}});
    const QByteArray sortie =
        test::runNodePeer(QStringLiteral(BRIVO_DRAW_TESTS_DIR "/draw_rough_peer.js"),
                          toBytes(entree), QStringLiteral(BRIVO_PEERS_DIR), 120000);
    const auto reference = parseJson(sortie);
    ASSERT_TRUE(reference && reference->is_array()) << sortie.left(400).toStdString();
    ASSERT_EQ(reference->size(), cas.size());
    int textesEgaux = 0, ecarts = 0;
    for (std::size_t i = 0; i < cas.size(); ++i) {
        const Cas &c = cas[i];
        const Json &ref = (*reference)[i];
        const Drawable d = generer(c);
        const std::string nom = c.op + " " + c.args.dump() + " " + optionsJs(c.options).dump();
        ASSERT_EQ(d.shape, ref["shape"].get<std::string>()) << nom;
        ASSERT_EQ(d.sets.size(), ref["sets"].size()) << nom;
        for (std::size_t s = 0; s < d.sets.size(); ++s) {
            const OpSet &set = d.sets[s];
            const Json &rs = ref["sets"][s];
            ASSERT_EQ(set.nom(), rs["type"].get<std::string>()) << nom;
            if (!c.sansRemplissage || set.kind == OpSetKind::path) {
                ASSERT_EQ(set.ops.size(), rs["ops"].size()) << nom << " set " << s;
            }
            if ((c.points && set.kind == OpSetKind::fillSketch)
                || (c.sansRemplissage && set.kind != OpSetKind::path))
                continue;  // dot positions come from the unseeded source: counted only
            for (std::size_t k = 0; k < set.ops.size(); ++k) {
                const Op &op = set.ops[k];
                const Json &ro = rs["ops"][k];
                ASSERT_EQ(op.nom(), ro[0].get<std::string>()) << nom;
                ASSERT_EQ(std::size_t(op.taille()) + 1, ro.size()) << nom;
                for (int n = 0; n < op.taille(); ++n) {
                    const double attendu = ro[std::size_t(n) + 1].is_null()
                                               ? std::nan("")
                                               : ro[std::size_t(n) + 1].get<double>();
                    if (!proche(op.data[std::size_t(n)], attendu, c.trigo)) {
                        ADD_FAILURE() << nom << " set " << s << " op " << k << " #" << n << ": "
                                      << op.data[std::size_t(n)] << " != " << attendu;
                        return;
                    }
                    if (op.data[std::size_t(n)] != attendu)
                        ++ecarts;
                }
            }
            if (_opsVersD(set) == rs["d"].get<std::string>())
                ++textesEgaux;
            else
                EXPECT_TRUE(c.trigo) << nom << "\n" << _opsVersD(set) << "\n" << rs["d"];
        }
    }
    RecordProperty("textesEgaux", textesEgaux);
    RecordProperty("ecartsUlp", ecarts);
}

TEST(RoughTest, SeededSequenceAndSharing)
{
    RoughRandom r(1);
    EXPECT_EQ(r.next(), 2.2477935999631882e-05);
    EXPECT_EQ(r.next(), 0.08503244863823056);
    EXPECT_EQ(r.next(), 0.6013282160274684);
    EXPECT_EQ(RoughRandom(12345).next(), 0.2774901199154556);
    // A copy made before the first draw starts its own sequence; after it, shares it.
    RoughOptions o;
    o.seed = 7;
    RoughOptions avant = o.copie();
    rough::_random(o);
    RoughOptions apres = o.copie();
    const double a = rough::_random(apres);
    const double b = rough::_random(o);
    EXPECT_NE(a, b);
    RoughOptions seul;
    seul.seed = 7;
    rough::_random(seul);
    EXPECT_EQ(rough::_random(avant), RoughRandom(7).next());
    EXPECT_EQ(a, rough::_random(seul));
}

TEST(RoughTest, NonFiniteOrHugeFillsEndWithoutLines)
{
    RoughGenerator g;
    RoughOptions o;
    o.seed = 3;
    o.fill = "#000";
    o.fillStyle = "hachure";
    Polyligne infini{{0, 0}, {10, INFINITY}, {20, 0}};
    EXPECT_EQ(g.polygon(infini, o).sets.front().ops.size(), 0u);
    Polyligne nan{{0, 0}, {10, NAN}, {20, 5}};
    EXPECT_EQ(g.polygon(nan, o).sets.front().ops.size(), 0u);
    Polyligne enorme{{0, 0}, {1e12, 0}, {1e12, 1e12}};
    EXPECT_EQ(g.polygon(enorme, o).sets.front().ops.size(), 0u);
    // Ellipses whose size is not finite or absurd, and curves of such points, end at once.
    for (double w : {double(INFINITY), double(NAN), 1e300}) {
        RoughOptions e = o;
        e.fillStyle = "dots";
        (void)g.ellipse(e, 0, 0, w, 10);
        (void)g.curve({{0, 0}, {w, 5}, {10, w}}, e);
        try {
            (void)g.path("M 0 0 A 5 5 0 0 1 " + jsNum(w) + " 0", e);
        } catch (const ErreurFormatChemin &) {
            // "Infinity" and "NaN" are no numbers of path data.
        }
    }
    // A zero gap: the dashed and zigzag-line fills draw no pieces instead of looping.
    for (const char *style : {"dashed", "zigzag-line", "dots", "zigzag", "cross-hatch"}) {
        RoughOptions z = o;
        z.fillStyle = style;
        z.strokeWidth = 0;
        z.hachureGap = -1;
        (void)g.rectangle(z, 40, 30);
    }
}

TEST(RoughTest, PathDataErrorsAndJavaScriptBlanks)
{
    RoughGenerator g;
    RoughOptions o;
    o.seed = 2;
    EXPECT_THROW(g.path("M 10", o), ErreurFormatChemin);
    EXPECT_THROW(g.path("M 10 10 Z 5 5", o), ErreurFormatChemin);
    EXPECT_TRUE(g.path("", o).sets.empty());
    // A minus sign followed by a no-break space loses the space, as in JavaScript.
    const Drawable a = g.path(
        "M 0 0 L -\xC2\xA0"
        "5 10",
        o);
    const Drawable b = g.path("M 0 0 L -5 10", o);
    ASSERT_EQ(a.sets.size(), 1u);
    EXPECT_EQ(_opsVersD(a.sets[0]), _opsVersD(b.sets[0]));
}
