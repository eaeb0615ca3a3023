#pragma once

// A demo board with every element kind and fill, arrowheads, a frame clipping its children,
// a picture, texts and a freehand stroke.

#include <QBuffer>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <string>

#include "features/editors/natif/draw/modele/scene_draw.h"

namespace brivo::draw::test {

inline Json forme(const std::string &type, double x, double y, double w, double h, int seed)
{
    Json e = ElementExcalidraw::base(type, x, y, "#1e1e1e", "transparent", "hachure", 2, "solid", 1,
                                     100, nullptr, nullptr);
    e["width"] = w;
    e["height"] = h;
    e["seed"] = seed;
    e["id"] = type + std::to_string(seed);
    return e;
}

inline std::string pngDataUrl()
{
    QImage image(64, 48, QImage::Format_ARGB32);
    QPainter p(&image);
    p.fillRect(image.rect(), QColor(70, 130, 180));
    p.fillRect(QRect(8, 8, 24, 16), QColor(250, 200, 40));
    p.setBrush(QColor(200, 60, 60));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRect(36, 20, 22, 22));
    p.end();
    QByteArray octets;
    QBuffer b(&octets);
    b.open(QIODevice::WriteOnly);
    image.save(&b, "PNG");
    return "data:image/png;base64," + octets.toBase64().toStdString();
}

inline SceneDraw sceneDemo(bool sombre = false)
{
    SceneDraw s;
    int seed = 100;
    const char *remplissages[] = {"hachure", "cross-hatch", "zigzag", "dots",
                                  "dashed",  "zigzag-line", "solid"};
    const char *couleurs[] = {"#e03131", "#2f9e44", "#1971c2", "#f08c00",
                              "#9c36b5", "#0c8599", "#ffc9c9"};
    // Row 1: rectangles of every fill; row 2: rounded diamonds; row 3: ellipses.
    for (int i = 0; i < 7; ++i) {
        Json r = forme("rectangle", 20 + i * 130, 20, 110, 80, ++seed);
        r["backgroundColor"] = couleurs[i];
        r["fillStyle"] = remplissages[i];
        if (i % 2)
            r["roundness"] = {{"type", 3}};
        s.ajouter(ElementExcalidraw::copieDe(r));
        Json d = forme("diamond", 20 + i * 130, 120, 110, 90, ++seed);
        d["backgroundColor"] = couleurs[i];
        d["fillStyle"] = remplissages[i];
        if (i % 2 == 0)
            d["roundness"] = {{"type", 2}};
        d["strokeStyle"] = i == 3 ? "dashed" : (i == 5 ? "dotted" : "solid");
        s.ajouter(ElementExcalidraw::copieDe(d));
        Json e = forme("ellipse", 20 + i * 130, 230, 110, 80, ++seed);
        e["backgroundColor"] = couleurs[i];
        e["fillStyle"] = remplissages[i];
        e["roughness"] = i % 3;
        e["strokeWidth"] = 1 + i % 3;
        s.ajouter(ElementExcalidraw::copieDe(e));
    }
    // Arrows with every head, one per row.
    const char *tetes[] = {"arrow",
                           "bar",
                           "dot",
                           "circle",
                           "circle_outline",
                           "triangle",
                           "triangle_outline",
                           "diamond",
                           "diamond_outline",
                           "crowfoot_one",
                           "crowfoot_many",
                           "crowfoot_one_or_many"};
    for (int i = 0; i < 12; ++i) {
        Json a = forme("arrow", 20 + (i % 4) * 230, 340 + (i / 4) * 50, 0, 0, ++seed);
        a["points"] = Json::array({{0, 0}, {90, 10}, {180, 0}});
        a["startArrowhead"] = i % 3 == 0 ? Json(tetes[(i + 5) % 12]) : Json();
        a["endArrowhead"] = tetes[i];
        a["strokeStyle"] = i == 4 ? "dotted" : (i == 7 ? "dashed" : "solid");
        if (i % 2)
            a["roundness"] = {{"type", 2}};
        a["width"] = 180;
        a["height"] = 10;
        s.ajouter(ElementExcalidraw::copieDe(a));
    }
    Json coude = forme("arrow", 20, 500, 200, 120, ++seed);
    coude["points"] = Json::array({{0, 0}, {100, 0}, {100, 120}, {200, 120}});
    coude["elbowed"] = true;
    s.ajouter(ElementExcalidraw::copieDe(coude));
    // A closed line filled, an open line.
    Json boucle = forme("line", 260, 500, 120, 100, ++seed);
    boucle["points"] = Json::array({{0, 0}, {120, 20}, {80, 100}, {3, 4}});
    boucle["backgroundColor"] = "#b2f2bb";
    boucle["fillStyle"] = "zigzag-line";
    s.ajouter(ElementExcalidraw::copieDe(boucle));
    // Freehand strokes: recorded pressure, and simulated.
    Json libre = forme("freedraw", 420, 500, 0, 0, ++seed);
    Json pts = Json::array(), pressions = Json::array();
    for (int i = 0; i < 60; ++i) {
        pts.push_back({i * 3.0, 40 * std::sin(i / 8.0)});
        pressions.push_back(0.2 + 0.8 * std::fabs(std::sin(i / 15.0)));
    }
    libre["points"] = pts;
    libre["pressures"] = pressions;
    libre["strokeColor"] = "#1971c2";
    libre["strokeWidth"] = 2;
    s.ajouter(ElementExcalidraw::copieDe(libre));
    Json sim = forme("freedraw", 420, 580, 0, 0, ++seed);
    Json pts2 = Json::array();
    for (int i = 0; i <= 40; ++i)
        pts2.push_back({50 * std::cos(i / 6.4), 30 * std::sin(i / 6.4)});
    sim["points"] = pts2;
    sim["simulatePressure"] = true;
    sim["backgroundColor"] = "#ffec99";
    s.ajouter(ElementExcalidraw::copieDe(sim));
    // Texts in three fonts and alignments.
    const char *alignements[] = {"left", "center", "right"};
    for (int i = 0; i < 3; ++i) {
        Json t = forme("text", 640, 500 + i * 45, 220, 25, ++seed);
        t["text"] = std::string("Texte ") + alignements[i] + " ligne un\r\nligne deux";
        t["fontFamily"] = i == 0 ? 5 : (i == 1 ? 2 : 3);
        t["fontSize"] = 16;
        t["lineHeight"] = 1.25;
        t["textAlign"] = alignements[i];
        t["strokeColor"] = couleurs[i];
        s.ajouter(ElementExcalidraw::copieDe(t));
    }
    // A frame clipping a picture (rounded), a rotated translucent rectangle and a stroke.
    Json cadre = forme("frame", 20, 660, 300, 160, ++seed);
    cadre["name"] = "Maquette d’écran";
    cadre["strokeColor"] = "#bbb";
    s.ajouter(ElementExcalidraw::copieDe(cadre));
    Json image = forme("image", 40, 680, 160, 120, ++seed);
    image["fileId"] = "img1";
    image["roundness"] = {{"type", 3}};
    image["frameId"] = cadre["id"];
    s.ajouter(ElementExcalidraw::copieDe(image));
    Json depasse = forme("rectangle", 230, 740, 160, 60, ++seed);
    depasse["backgroundColor"] = "#a5d8ff";
    depasse["fillStyle"] = "solid";
    depasse["frameId"] = cadre["id"];
    depasse["opacity"] = 60;
    depasse["angle"] = 0.3;
    s.ajouter(ElementExcalidraw::copieDe(depasse));
    Json miroir = forme("image", 420, 680, 120, 90, ++seed);
    miroir["fileId"] = "img1";
    miroir["scale"] = {-1, 1};
    s.ajouter(ElementExcalidraw::copieDe(miroir));
    Json absente = forme("image", 560, 680, 100, 80, ++seed);
    absente["fileId"] = "absente";
    s.ajouter(ElementExcalidraw::copieDe(absente));
    s.ajouterFichier("img1",
                     {{"mimeType", "image/png"}, {"id", "img1"}, {"dataURL", pngDataUrl()}});
    s.appState["viewBackgroundColor"] = "#ffffff";
    if (sombre)
        s.appState["theme"] = "dark";
    return s;
}

}  // namespace brivo::draw::test
