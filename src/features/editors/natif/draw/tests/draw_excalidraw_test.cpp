// Excalidraw itself against our scene model: it restores our scene file with the same ids,
// versions and points, its own scenes load here in both older document layouts, and its
// picture of a text-free scene matches our PNG, as our SVG drawn by resvg does.

#include <gtest/gtest.h>

#include "core/crdt/y_doc.h"
#include "features/editors/natif/draw/rendu/cache_images.h"
#include "features/editors/natif/draw/rendu/export_scene.h"
#include "features/editors/natif/draw/tests/draw_demo_test_support.h"
#include "testing/brivo_test.h"

using namespace brivo;
using namespace brivo::draw;
using brivo::draw::test::forme;

namespace {

SceneDraw sceneSansTexte()
{
    SceneDraw s;
    auto ajouter = [&](Json e, const char *fond, const char *remplissage) {
        e["backgroundColor"] = fond;
        e["fillStyle"] = remplissage;
        s.ajouter(ElementExcalidraw::copieDe(e));
    };
    ajouter(forme("rectangle", 0, 0, 160, 100, 11), "#a5d8ff", "hachure");
    ajouter(forme("ellipse", 200, 10, 140, 90, 12), "#ffc9c9", "cross-hatch");
    ajouter(forme("diamond", 20, 140, 120, 120, 13), "#b2f2bb", "solid");
    // Lines stay inside the others' bounds: Excalidraw frames its picture with the bounds of
    // their hand-drawn strokes, ours with their points.
    Json ligne = forme("line", 180, 130, 140, 60, 14);
    ligne["points"] =
        Json::array({Json::array({0, 0}), Json::array({70, 60}), Json::array({140, 10})});
    ajouter(ligne, "transparent", "solid");
    Json fleche = forme("arrow", 180, 220, 140, 0, 15);
    fleche["points"] = Json::array({Json::array({0, 0}), Json::array({140, 0})});
    fleche["endArrowhead"] = "arrow";
    ajouter(fleche, "transparent", "solid");
    return s;
}

// id, version and points of each element, as both sides write them.
Json resume(const Json &elements)
{
    Json out = Json::array();
    for (const Json &e : elements)
        out.push_back({{"id", e["id"]},
                       {"version", e["version"]},
                       {"points", e.contains("points") ? e["points"] : Json()}});
    return out;
}

Json resume(const SceneDraw &s)
{
    Json liste = Json::array();
    for (const ElementExcalidraw &e : s.elements)
        liste.push_back(e.donnees());
    return resume(liste);
}

}  // namespace

TEST(ExcalidrawPeerTest, RestoresLoadsAndDrawsAlike)
{
    brivo::test::runTask(YDoc::initialiser());
    const SceneDraw s = sceneSansTexte();
    CacheImages images;
    const auto png = peindrePng(s, images);
    ASSERT_TRUE(png);
    const Json entree = {{"scene", exporterExcalidraw(s)},
                         {"svg", exporterSvg(s)},
                         {"png", png->octets.toBase64().toStdString()}};
    const QByteArray sortie = brivo::test::runNodePeer(
        QStringLiteral(BRIVO_DRAW_TESTS_DIR "/draw_excalidraw_peer.js"),
        QByteArray::fromStdString(entree.dump()), QStringLiteral(BRIVO_PEERS_DIR), 180000);
    const Json r = Json::parse(sortie.toStdString(), nullptr, false);
    ASSERT_TRUE(r.is_object()) << sortie.toStdString();

    // Our file restores with the same ids, versions and points.
    EXPECT_EQ(resume(r["restored"]), resume(s));

    // Its scenes load here, in the layout of one value and in the older roots.
    for (const char *disposition : {"value", "roots"}) {
        YDoc d;
        d.appliquerDistante(QByteArray::fromBase64(
            QByteArray::fromStdString(r["documents"][disposition].get<std::string>())));
        SceneDraw lu;
        lu.recevoir(d);
        EXPECT_EQ(resume(lu), resume(r["restored"])) << disposition;
    }

    // Its picture, framed as ours (bounds and 10 units around, 2 pixels a unit), matches.
    ASSERT_EQ(r["size"], r["ourSize"]);
    const double pixels = r["size"][0].get<double>() * r["size"][1].get<double>();
    EXPECT_LT(r["diff"].get<double>() / pixels, 0.001) << r["diff"] << " of " << pixels;

    // Our SVG, drawn by another renderer at the same scale, matches our PNG as well.
    ASSERT_EQ(r["ourSvgSize"], r["ourSize"]);
    EXPECT_LT(r["ourSvgDiff"].get<double>() / pixels, 0.001) << r["ourSvgDiff"] << " of " << pixels;
}
