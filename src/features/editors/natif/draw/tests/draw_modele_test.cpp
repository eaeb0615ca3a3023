// Element maps and order keys.

#include <gtest/gtest.h>

#include "core/json/brivo_json.h"
#include "features/editors/natif/draw/modele/element_excalidraw.h"
#include "features/editors/natif/draw/modele/indices_fractionnaires.h"

using namespace brivo;
using namespace brivo::draw;

TEST(ElementTest, DefaultsAndWrongTypesReadAsAbsent)
{
    ElementExcalidraw e(std::make_shared<Json>(Json::parse(R"({
        "id": "e1", "type": "arrow", "version": "7", "fontFamily": 7.9, "seed": 1e300,
        "points": [[1, "x"], [2], 5, [3, 4, 9]], "groupIds": "g", "roundness": 3,
        "boundElements": [{"id": "t", "type": "text"}, 4], "startArrowhead": 5,
        "pressures": [0.5, "p"], "x": "10", "strokeColor": 12, "inconnu": {"garde": true}
    })")));
    EXPECT_EQ(e.version(), 1);
    EXPECT_EQ(e.fontFamily(), 7);
    EXPECT_EQ(e.seed(), 1);
    EXPECT_EQ(e.endArrowhead(), "arrow");
    EXPECT_EQ(e.startArrowhead(), std::nullopt);
    EXPECT_EQ(e.x(), 0);
    EXPECT_EQ(e.strokeColor(), "12");
    EXPECT_EQ(e.roundness(), nullptr);
    EXPECT_TRUE(e.groupIds().empty());
    EXPECT_EQ(e.boundElements().size(), 1u);
    const auto pts = e.points();
    ASSERT_EQ(pts.size(), 4u);
    EXPECT_EQ(pts[0], std::make_pair(1.0, 0.0));
    EXPECT_EQ(pts[1], std::make_pair(2.0, 0.0));
    EXPECT_EQ(pts[2], std::make_pair(0.0, 0.0));
    EXPECT_EQ(pts[3], std::make_pair(3.0, 4.0));
    EXPECT_EQ(e.pressures(), (std::vector<double>{0.5, 0}));
    e.donnees()["endArrowhead"] = nullptr;
    EXPECT_EQ(e.endArrowhead(), std::nullopt);
    e.marquerModifie();
    EXPECT_EQ(e.version(), 2);
    // Unknown keys stay where they were.
    EXPECT_EQ(e.donnees().begin().key(), "id");
    EXPECT_TRUE(e.donnees()["inconnu"]["garde"].get<bool>());
    e.setBoundElements({});
    EXPECT_TRUE(e.donnees()["boundElements"].is_null());
    EXPECT_EQ(e.originalText(), "");
    e.setText("t");
    EXPECT_EQ(e.originalText(), "t");
}

TEST(ElementTest, BaseWritesItsKeysInOrderAndIdsUseTheAlphabet)
{
    const Json b = ElementExcalidraw::base("rectangle", 1, 2, "#1e1e1e", "transparent", "solid", 2,
                                           "solid", 1, 100, nullptr, nullptr);
    std::vector<std::string> cles;
    for (auto it = b.begin(); it != b.end(); ++it)
        cles.push_back(it.key());
    EXPECT_EQ(cles, (std::vector<std::string>{"id",        "type",          "x",
                                              "y",         "width",         "height",
                                              "angle",     "strokeColor",   "backgroundColor",
                                              "fillStyle", "strokeWidth",   "strokeStyle",
                                              "roughness", "opacity",       "groupIds",
                                              "frameId",   "index",         "roundness",
                                              "seed",      "version",       "versionNonce",
                                              "isDeleted", "boundElements", "updated",
                                              "link",      "locked"}));
    EXPECT_TRUE(b["width"].is_number_float());
    EXPECT_EQ(b["versionNonce"], 0);
    for (int i = 0; i < 200; ++i) {
        const std::string id = ElementExcalidraw::idAleatoire();
        ASSERT_EQ(id.size(), 21u);
        for (char c : id)
            ASSERT_TRUE(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-');
        const auto n = ElementExcalidraw::entierAleatoire();
        ASSERT_TRUE(n >= 0 && n < 2147483648LL);
    }
    // A deep copy never shares its maps with the source.
    ElementExcalidraw copie = ElementExcalidraw::copieDe(b);
    copie.donnees()["groupIds"].push_back("g");
    EXPECT_TRUE(b["groupIds"].empty());
}

TEST(OrderKeyTest, EdgeCases)
{
    EXPECT_EQ(indiceEntre(std::nullopt, std::nullopt), "a0");
    EXPECT_EQ(indiceEntre("a0", std::nullopt), "a1");
    EXPECT_EQ(indiceEntre(std::nullopt, "a0"), "Zz");
    EXPECT_EQ(indiceEntre("a0", "a1"), "a0V");
    EXPECT_EQ(indiceEntre("az", std::nullopt), "b00");
    EXPECT_EQ(indiceEntre("Zz", std::nullopt), "a0");
    const std::string m = indiceEntre("a0", "a001");
    EXPECT_TRUE(m > "a0" && m < "a001");
    struct Faute {
        Indice a, b;
        const char *message;
    };
    for (const Faute &f : {Faute{"a0", "a0", "a0 >= a0"}, Faute{"a1", "a0", "a1 >= a0"},
                           Faute{"b0", std::nullopt, "invalid order key: b0"},
                           Faute{"#0", std::nullopt, "invalid order key head: #"}}) {
        try {
            indiceEntre(f.a, f.b);
            ADD_FAILURE() << f.message;
        } catch (const ErreurIndice &e) {
            EXPECT_STREQ(e.what(), f.message);
        }
    }
    for (const Indice &k : {Indice(), Indice(""), Indice("A00000000000000000000000000"),
                            Indice("a10"), Indice("a0!"), Indice("b0")})
        EXPECT_FALSE(estIndiceValide(k)) << k.value_or("(none)");
    EXPECT_TRUE(estIndiceValide("a0V"));

    std::vector<Indice> cles{"a0", "a0", std::nullopt, "a5"};
    EXPECT_EQ(reparerIndices(cles), (std::vector<std::size_t>{1, 2}));
    EXPECT_TRUE(*cles[0] < *cles[1] && *cles[1] < *cles[2] && *cles[2] < *cles[3]);
    EXPECT_EQ(cles[3], "a5");
    std::vector<Indice> fin{"a0", "a1", "!", "a0"};
    EXPECT_EQ(reparerIndices(fin), (std::vector<std::size_t>{2, 3}));
    EXPECT_TRUE(*fin[1] < *fin[2] && *fin[2] < *fin[3]);
}
