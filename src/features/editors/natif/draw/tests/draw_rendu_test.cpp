// Element shapes, arrowheads, colours, dashes, the painter, the image cache and the exports,
// with pictures of a demo board written to the build folder.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QSvgRenderer>

#include "features/editors/natif/draw/rendu/cache_images.h"
#include "features/editors/natif/draw/rendu/export_scene.h"
#include "features/editors/natif/draw/rendu/forme_element.h"
#include "features/editors/natif/draw/rendu/peintre_scene.h"
#include "features/editors/natif/draw/rendu/polices_draw.h"
#include "features/editors/natif/draw/tests/draw_demo_test_support.h"
#include "testing/brivo_test.h"

using namespace brivo;
using namespace brivo::draw;
using brivo::draw::test::forme;

namespace {

ElementExcalidraw elt(Json j) { return ElementExcalidraw(std::make_shared<Json>(std::move(j))); }

QString dossierImages()
{
    const QString d = brivo::test::buildDir() + QStringLiteral("/screenshots");
    QDir().mkpath(d);
    return d;
}

QImage peindre(const SceneDraw &s, QSize taille, VueDraw vue, OptionsRendu o = {})
{
    QImage image(taille, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    CacheImages images;
    QPainter p(&image);
    peindreScene(p, taille, s, vue, images, o);
    return image;
}

}  // namespace

TEST(ShapeTest, RulesOfTheElementShapes)
{
    Json r = forme("rectangle", 0, 0, 100, 40, 1);
    r["roundness"] = {{"type", 3}};
    EXPECT_EQ(rayonCoin(elt(r), 40), 10);
    EXPECT_EQ(rayonCoin(elt(r), 300), 32);
    r["roundness"] = {{"type", 2}};
    EXPECT_EQ(rayonCoin(elt(r), 300), 75);
    r["roundness"] = {{"type", "3"}};
    EXPECT_EQ(rayonCoin(elt(r), 300), 0);

    Json d = forme("diamond", 0, 0, 101, 51, 1);
    EXPECT_EQ(pointsLosange(elt(d)), (std::array<double, 8>{51, 0, 101, 26, 51, 51, 0, 26}));

    Json petit = forme("rectangle", 0, 0, 30, 30, 1);
    petit["roughness"] = 2;
    EXPECT_EQ(_adjustRoughness(elt(petit)), 1);
    petit["roundness"] = {{"type", 3}};
    EXPECT_EQ(_adjustRoughness(elt(petit)), 2);
    Json ligne = forme("line", 0, 0, 8, 2, 1);
    ligne["roughness"] = 3;
    EXPECT_EQ(_adjustRoughness(elt(ligne)), 1);
    ligne["width"] = 200;
    ligne["height"] = 0;
    EXPECT_EQ(_adjustRoughness(elt(ligne)), 3);

    for (const auto &[c, t] : std::vector<std::pair<std::string, bool>>{{"#fff0", true},
                                                                        {"#ffffff00", true},
                                                                        {"transparent", true},
                                                                        {"#ffffff", false},
                                                                        {"#fff", false}})
        EXPECT_EQ(estTransparent(c), t) << c;
    EXPECT_TRUE(estBoucle({{0, 0}, {50, 50}, {8, 0}}));
    EXPECT_FALSE(estBoucle({{0, 0}, {50, 50}, {8.01, 0}}));
    EXPECT_FALSE(estBoucle({{0, 0}, {0, 0}}));

    EXPECT_EQ(_cheminCoude({{0, 0}, {100, 0}, {100, 50}}), "M 0 0 L 84 0 Q 100 0, 100 16 L 100 50");
    EXPECT_EQ(_cheminCoude({{0, 0}, {10, 0}, {10, 100}}), "M 0 0 L 5 0 Q 10 0, 10 5 L 10 100");
    EXPECT_EQ(_cheminCoude({{3, 4}}), "M 3 4 L 3 4");

    // The same shape object while the element is unchanged; a new one after a change.
    const ElementExcalidraw e = elt(forme("rectangle", 0, 0, 100, 40, 7));
    const FormePartagee a = formeDe(e, "#ffffff");
    EXPECT_EQ(formeDe(e, "#ffffff"), a);
    EXPECT_NE(formeDe(e, "#000000"), a);
    ElementExcalidraw m = e;
    m.marquerModifie();
    EXPECT_NE(formeDe(m, "#000000"), a);

    // Loops: a transparent-alpha background fills a line, not a rectangle.
    Json boucle = forme("line", 0, 0, 100, 100, 3);
    boucle["points"] = Json::array({{0, 0}, {100, 0}, {100, 100}, {2, 2}});
    boucle["backgroundColor"] = "#ffffff00";
    EXPECT_TRUE(optionsRough(elt(boucle)).aFill());
    Json rect = forme("rectangle", 0, 0, 100, 100, 3);
    rect["backgroundColor"] = "#ffffff00";
    EXPECT_FALSE(optionsRough(elt(rect)).aFill());
    Json libre = forme("freedraw", 0, 0, 0, 0, 3);
    libre["points"] = boucle["points"];
    const FormeElement fl = genererForme(elt(libre), "#fff");
    ASSERT_EQ(fl.drawables.size(), 1u);
    EXPECT_EQ(fl.drawables[0].options.stroke, "none");
    EXPECT_TRUE(fl.chemin && !fl.chemin->empty());
    for (const char *t : {"text", "image", "frame"}) {
        const FormeElement f = genererForme(elt(forme(t, 0, 0, 10, 10, 1)), "#fff");
        EXPECT_TRUE(f.drawables.empty() && !f.chemin) << t;
    }
}

TEST(ShapeTest, Arrowheads)
{
    auto fleche = [](double longueur, const char *tete, double largeur = 2) {
        Json a = forme("arrow", 0, 0, longueur, 0, 9);
        a["points"] = Json::array({{0, 0}, {longueur, 0}});
        a["endArrowhead"] = tete;
        a["strokeWidth"] = largeur;
        a["roughness"] = 0;
        return elt(a);
    };
    auto taille = [](const ElementExcalidraw &e, const char *tete) {
        const FormeElement f = genererForme(e, "#fff");
        const auto p = pointsPointe(e, f.drawables, "end", tete);
        return p ? std::hypot((*p)[0] - (*p)[2], (*p)[1] - (*p)[3]) : -1.0;
    };
    // Heads of 15 and 25 at a 20° side angle: the sides are s / cos(20°) long... from the tip,
    // they lie at distance s from it.
    EXPECT_NEAR(taille(fleche(30, "arrow"), "arrow"), 15, 1e-9);
    EXPECT_NEAR(taille(fleche(100, "arrow"), "arrow"), 25, 1e-9);
    const ElementExcalidraw d = fleche(100, "diamond");
    const auto pd = pointsPointe(d, genererForme(d, "#fff").drawables, "end", "diamond");
    ASSERT_TRUE(pd && pd->size() == 8u);
    EXPECT_NEAR(std::hypot((*pd)[0] - (*pd)[4], (*pd)[1] - (*pd)[5]), 24, 1e-9);
    for (const auto &[l, attendu] : std::vector<std::pair<double, double>>{{2, 15}, {4, 17}}) {
        const ElementExcalidraw p = fleche(100, "dot", l);
        const auto pt = pointsPointe(p, genererForme(p, "#fff").drawables, "end", "dot");
        ASSERT_TRUE(pt);
        EXPECT_NEAR((*pt)[2], attendu, 1e-9);
    }
    // Missing endArrowhead: an arrow head; present and null: none.
    Json sans = forme("arrow", 0, 0, 100, 0, 9);
    sans["points"] = Json::array({{0, 0}, {100, 0}});
    EXPECT_EQ(genererForme(elt(sans), "#fff").drawables.size(), 3u);
    sans["endArrowhead"] = nullptr;
    EXPECT_EQ(genererForme(elt(sans), "#fff").drawables.size(), 1u);
    // Outline heads take the background they are drawn on.
    Json contour = sans;
    contour["endArrowhead"] = "triangle_outline";
    const FormeElement blanc = genererForme(elt(contour), "#ffffff");
    const FormeElement noir = genererForme(elt(contour), "#000000");
    EXPECT_EQ(blanc.drawables.back().options.fill, "#ffffff");
    EXPECT_EQ(noir.drawables.back().options.fill, "#000000");
    // Dotted shaft: dotted heads with a tighter gap.
    Json pointille = sans;
    pointille["endArrowhead"] = "arrow";
    pointille["strokeStyle"] = "dotted";
    const FormeElement fp = genererForme(elt(pointille), "#fff");
    EXPECT_EQ(*fp.drawables.back().options.dashPattern, (std::vector<double>{1.5, 6}));
}

TEST(ViewTest, ScreenAndSceneConversions)
{
    const VueDraw initiale;
    EXPECT_EQ(initiale.versEcran({3, 4}).x, 3);
    EXPECT_EQ(initiale.versScene({3, 4}).y, 4);
    const VueDraw v{-50, -50, 2};
    EXPECT_EQ(v.versEcran({100, 100}).x, 100);
    EXPECT_EQ(v.versEcran({100, 100}).y, 100);
    EXPECT_EQ(v.versScene({0, 0}).x, 50);
    EXPECT_EQ(v.versScene({0, 0}).y, 50);
}

TEST(PainterTest, ColoursDashesAndFonts)
{
    struct C {
        const char *texte;
        QRgb attendu;
    };
    for (const C &c :
         {C{"#ABC", 0xFFAABBCC}, C{"#abcd", 0xDDAABBCC}, C{"#11223380", 0x80112233},
          C{"  Transparent ", 0}, C{"", 0}, C{"RED", 0xFFFF0000},
          C{"rgba(255, 0, 0, 0.5)", 0x80FF0000}, C{"rgb(10,20,30,0.5)", 0x800A141E},
          C{"rgb(300,0,0)", 0xFF2C0000}, C{"#12345", 0xFF1E1E1E}, C{"hsl(0, 0%, 0%)", 0xFF1E1E1E},
          C{"#zzz", 0xFF1E1E1E}, C{"rgb(1e400,0,0)", 0xFF000000}})
        EXPECT_EQ(couleurCss(c.texte).rgba(), c.attendu) << c.texte;

    QPainterPath droite;
    droite.moveTo(0, 0);
    droite.lineTo(30, 0);
    const QPainterPath t = tirets(droite, {8, 10});
    ASSERT_EQ(t.elementCount(), 4);
    EXPECT_EQ(t.elementAt(0).x, 0);
    EXPECT_EQ(t.elementAt(1).x, 8);
    EXPECT_EQ(t.elementAt(2).x, 18);
    EXPECT_EQ(t.elementAt(3).x, 26);
    EXPECT_EQ(tirets(droite, {0, 0}).elementCount(), droite.elementCount());
    EXPECT_GT(tirets(droite, {5, -100}).elementCount(), 0);

    EXPECT_EQ(styleTexte(42, Qt::black, 20).famille, "Excalifont");
    EXPECT_TRUE(styleTexte(4, Qt::black, 20).replis.isEmpty());
    EXPECT_EQ(hauteurLigne(6), 1.35);
    EXPECT_EQ(hauteurLigne(42), 1.25);
    EXPECT_NEAR(decalageVertical(5, 20, 25), 17.62, 1e-12);
    EXPECT_NEAR(decalageVertical(2, 20, 23), 16.9004, 1e-4);
}

TEST(PainterTest, OpacityCullingGridAndDarkTheme)
{
    SceneDraw s;
    Json r = forme("rectangle", 10, 10, 80, 80, 5);
    r["backgroundColor"] = "#000000";
    r["fillStyle"] = "solid";
    r["roughness"] = 0;
    r["strokeColor"] = "#000000";
    r["opacity"] = 50;
    s.elements.push_back(elt(r));
    QImage image = peindre(s, QSize(100, 100), VueDraw{});
    const QColor centre = image.pixelColor(50, 50);
    EXPECT_NEAR(centre.red(), 128, 3);

    // Culling margin: 44 units for a stroke of 2.
    SceneDraw loin;
    Json l = forme("rectangle", -130, 10, 100, 50, 5);
    loin.elements.push_back(elt(l));
    CacheImages images;
    EXPECT_NO_THROW(peindre(loin, QSize(100, 100), VueDraw{}));

    // Grid at 0.3 (6 px cells) drawn, at 0.25 not.
    SceneDraw g;
    g.appState["gridModeEnabled"] = true;
    auto gris = [&](double echelle) {
        const QImage i = peindre(g, QSize(60, 60), VueDraw{0, 0, echelle});
        int n = 0;
        for (int x = 0; x < 60; ++x)
            n += i.pixelColor(x, 30).red() < 250;
        return n;
    };
    EXPECT_GT(gris(0.3), 0);
    EXPECT_EQ(gris(0.25), 0);

    // Dark theme: white becomes a dark grey, the default stroke a light grey.
    SceneDraw sombre;
    sombre.appState["theme"] = "dark";
    Json trait = forme("rectangle", 10, 10, 80, 80, 5);
    trait["backgroundColor"] = "#1e1e1e";
    trait["fillStyle"] = "solid";
    trait["roughness"] = 0;
    sombre.elements.push_back(elt(trait));
    const QImage d = peindre(sombre, QSize(100, 100), VueDraw{});
    EXPECT_NEAR(d.pixelColor(2, 2).red(), 18, 3);
    EXPECT_NEAR(d.pixelColor(50, 50).green(), 211, 4);
}

TEST(PainterTest, KeptFrameFollowsEveryChange)
{
    SceneDraw s;
    Json r = forme("rectangle", 10, 10, 60, 60, 5);
    r["backgroundColor"] = "#ff0000";
    r["fillStyle"] = "solid";
    s.elements.push_back(elt(r));
    const QImage a = peindre(s, QSize(100, 100), VueDraw{});
    EXPECT_EQ(peindre(s, QSize(100, 100), VueDraw{}), a);
    s.elements[0].setBackgroundColor("#0000ff");
    s.elements[0].marquerModifie();
    const QImage b = peindre(s, QSize(100, 100), VueDraw{});
    EXPECT_GT(b.pixelColor(40, 40).blue(), 200);
    // A new map with the same version at the same place in the list is another element.
    Json v = r;
    v["backgroundColor"] = "#00ff00";
    v["version"] = s.elements[0].version();
    s.elements[0] = elt(v);
    EXPECT_GT(peindre(s, QSize(100, 100), VueDraw{}).pixelColor(40, 40).green(), 200);
    s.appState["viewBackgroundColor"] = "#000000";
    EXPECT_LT(peindre(s, QSize(100, 100), VueDraw{}).pixelColor(2, 2).red(), 20);
}

TEST(PainterTest, BadPathDataSkipsOnlyThatElement)
{
    SceneDraw s;
    Json mauvais = forme("freedraw", 0, 0, 0, 0, 5);
    mauvais["points"] = Json::array({{0, 0}, {1e308, 1e308}, {-1e308, 5}});
    s.elements.push_back(elt(mauvais));
    Json bon = forme("rectangle", 10, 10, 50, 50, 5);
    bon["backgroundColor"] = "#ff0000";
    bon["fillStyle"] = "solid";
    s.elements.push_back(elt(bon));
    const QImage i = peindre(s, QSize(100, 100), VueDraw{});
    EXPECT_GT(i.pixelColor(35, 35).red(), 200);
    EXPECT_NO_THROW(exporterSvg(s));
}

TEST(ImageCacheTest, DecodesOnceAndRemembersFailures)
{
    CacheImages cache;
    int pretes = 0;
    cache.quandPrete = [&] { ++pretes; };
    const Json fichiers = {{"ok", {{"dataURL", brivo::draw::test::pngDataUrl()}}},
                           {"casse", {{"dataURL", "data:image/png;base64,@@@"}}},
                           {"texte", {{"dataURL", "http://exemple.fr/a.png"}}},
                           {"svg",
                            {{"dataURL",
                              "data:image/svg+xml,%3Csvg xmlns='http://www.w3.org/2000/svg' "
                              "width='4' height='4'%3E%3C/svg%3E"}}},
                           {"nul", {{"dataURL", "data:;base64,AAAA"}}}};
    EXPECT_FALSE(cache.image("ok", fichiers));
    EXPECT_TRUE(cache.enCours("ok"));
    EXPECT_FALSE(cache.image("casse", fichiers));
    EXPECT_TRUE(cache.echec("casse"));
    EXPECT_FALSE(cache.image("texte", fichiers));
    EXPECT_FALSE(cache.enCours("texte") || cache.echec("texte"));
    EXPECT_FALSE(cache.image("absent", fichiers));
    cache.image("nul", fichiers);
    ASSERT_TRUE(
        brivo::test::waitUntil([&] { return !cache.enCours("ok") && !cache.enCours("nul"); }));
    EXPECT_EQ(pretes, 1);
    ASSERT_TRUE(cache.image("ok", fichiers));
    EXPECT_EQ(cache.image("ok", fichiers)->width(), 64);
    EXPECT_TRUE(cache.echec("nul"));
    cache.liberer();
    EXPECT_FALSE(cache.image("ok", fichiers));
    EXPECT_TRUE(cache.enCours("ok"));
}

TEST(ExportTest, SvgDocument)
{
    SceneDraw s;
    Json r = forme("rectangle", 0, 0, 100, 50, 5);
    s.elements.push_back(elt(r));
    const std::string svg = exporterSvg(s);
    EXPECT_EQ(
        svg.rfind(
            "<svg version=\"1.1\" xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 120 70\" "
            "width=\"120\" height=\"70\"><rect x=\"0\" y=\"0\" width=\"120\" height=\"70\" "
            "fill=\"#ffffff\"/><g transform=\"translate(10 10)\" opacity=\"1\">",
            0),
        0u)
        << svg.substr(0, 300);
    EXPECT_EQ(exporterSvg(SceneDraw{}).find("viewBox=\"0 0 20 20\""), 54u);

    SceneDraw t;
    Json texte = forme("text", 0, 0, 100, 75, 5);
    texte["text"] = "a\r\nb\rc";
    texte["strokeColor"] = "#000\"&<>'";
    texte["angle"] = M_PI / 2;
    texte["opacity"] = 50;
    texte["fontFamily"] = 4;
    t.elements.push_back(elt(texte));
    Json image = forme("image", 0, 0, 10, 10, 6);
    image["fileId"] = "f";
    t.elements.push_back(elt(image));
    t.fichiers["f"] = {{"dataURL", "https://exemple.fr/traceur.png"}};
    const std::string svg2 = exporterSvg(t);
    EXPECT_NE(svg2.find(" rotate(90 50 37.5)"), std::string::npos);
    EXPECT_NE(svg2.find("opacity=\"0.5\""), std::string::npos);
    EXPECT_NE(svg2.find("fill=\"#000&quot;&amp;&lt;&gt;'\""), std::string::npos);
    EXPECT_NE(svg2.find("Excalifont, Xiaolai, Segoe UI Emoji"), std::string::npos);
    EXPECT_EQ(svg2.find("https://"), std::string::npos);
    std::size_t n = 0;
    for (std::size_t p = svg2.find("<text"); p != std::string::npos; p = svg2.find("<text", p + 1))
        ++n;
    EXPECT_EQ(n, 3u);

    const std::string fichier = exporterExcalidraw(t, "https://brivo.exemple");
    const Json j = Json::parse(fichier);
    EXPECT_EQ(j.begin().key(), "type");
    EXPECT_TRUE(j["appState"]["gridSize"].is_null());
    EXPECT_EQ(j["appState"]["viewBackgroundColor"], "#ffffff");
    EXPECT_EQ(fichier.substr(0, 24), "{\n  \"type\": \"excalidraw\"");
}

TEST(ExportTest, DemoBoardPicturesSvgAndPngSizeBound)
{
    CacheImages images;
    const SceneDraw demo = brivo::draw::test::sceneDemo();
    // The picture is painted once to start decoding, then again with the picture ready.
    (void)peindrePng(demo, images);
    ASSERT_TRUE(brivo::test::waitUntil([&] { return !images.enCours("img1"); }));
    const auto png = peindrePng(demo, images);
    ASSERT_TRUE(png);
    EXPECT_FALSE(png->reduite);
    QImage image;
    ASSERT_TRUE(image.loadFromData(png->octets, "PNG"));
    const auto bornes = _bornes(demo.elements);
    EXPECT_EQ(image.width(), int(std::ceil((bornes->largeur() + 20) * 2)));
    QFile(dossierImages() + "/draw_demo.png").open(QIODevice::WriteOnly) ? void() : void();
    image.save(dossierImages() + "/draw_demo.png");
    const auto pngSombre = peindrePng(brivo::draw::test::sceneDemo(true), images);
    ASSERT_TRUE(pngSombre);
    QImage sombre;
    sombre.loadFromData(pngSombre->octets, "PNG");
    sombre.save(dossierImages() + "/draw_demo_sombre.png");

    // The board as the canvas shows it: zoomed, with the grid, in both themes.
    for (bool sombreEcran : {false, true}) {
        SceneDraw ecran = brivo::draw::test::sceneDemo(sombreEcran);
        ecran.appState["gridModeEnabled"] = true;
        QImage vue(1280, 800, QImage::Format_ARGB32_Premultiplied);
        {
            QPainter p(&vue);
            peindreScene(p, vue.size(), ecran, VueDraw{40, -300, 1.4}, images, OptionsRendu{});
        }
        vue.save(dossierImages() + (sombreEcran ? "/draw_canvas_sombre.png" : "/draw_canvas.png"));
    }

    const std::string svg = exporterSvg(demo);
    const QString chemin = dossierImages() + "/draw_demo.svg";
    QFile f(chemin);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray::fromStdString(svg));
    f.close();
    QProcess xmllint;
    xmllint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), chemin});
    ASSERT_TRUE(xmllint.waitForFinished(60000));
    EXPECT_EQ(xmllint.exitCode(), 0) << xmllint.readAllStandardError().toStdString();

    // Rendered by another SVG engine at the picture's scale, the drawing stays close to the
    // painted picture (the SVG neither clips frame children nor mirrors pictures, and its texts
    // and dots differ, and QtSvg gives up on path data of megabytes, such as the dots of an
    // ellipse drawn without roughness: a loose bound on the mean difference).
    QSvgRenderer moteur(QByteArray::fromStdString(svg));
    ASSERT_TRUE(moteur.isValid());
    QImage rendu(image.size(), QImage::Format_ARGB32_Premultiplied);
    rendu.fill(Qt::white);
    {
        QPainter p(&rendu);
        moteur.render(&p, QRectF(0, 0, image.width(), image.height()));
    }
    rendu.save(dossierImages() + "/draw_demo_svg.png");
    const QImage a = image.convertToFormat(QImage::Format_ARGB32);
    const QImage b = rendu.convertToFormat(QImage::Format_ARGB32);
    double ecart = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb u = a.pixel(x, y), v = b.pixel(x, y);
            ecart += std::abs(qRed(u) - qRed(v)) + std::abs(qGreen(u) - qGreen(v))
                     + std::abs(qBlue(u) - qBlue(v));
        }
    ecart /= double(a.width()) * a.height() * 3;
    EXPECT_LT(ecart, 8.0);
    RecordProperty("ecartSvgPng", std::to_string(ecart));

    // A board far wider than the bound is drawn at a lower scale, and says so.
    SceneDraw large;
    large.elements.push_back(elt(forme("rectangle", 0, 0, 40000, 10, 1)));
    const auto reduit = peindrePng(large, images);
    ASSERT_TRUE(reduit);
    EXPECT_TRUE(reduit->reduite);
    QImage r;
    r.loadFromData(reduit->octets, "PNG");
    EXPECT_LE(r.width(), kCotePngMax);
    EXPECT_FALSE(peindrePng(SceneDraw{}, images));
    EXPECT_FALSE(brivo::test::runTask(exporterPng(SceneDraw{}, images)));
    const auto parTache = brivo::test::runTask(exporterPng(demo, images));
    ASSERT_TRUE(parTache);
    EXPECT_EQ(parTache->octets.left(8), QByteArray("\x89PNG\r\n\x1a\n", 8));
}
