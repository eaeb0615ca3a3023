// The whiteboard engine measured: hand-drawn generation of 2,000 hachure and cross-hatch shapes
// against roughjs run by node in the same invocation; painting a 10,000-element board at
// 1920×1080 from a warm shape cache, whole and zoomed in, every paint in a view just moved (so
// that no kept frame serves it); merge and write of a 10,000-element scene after one remote
// change, with the size of the update.
//
// Usage: bench_draw [generateur|peinture|fusion]

#include <qcoro/qcorotask.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryFile>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "core/crdt/y_doc.h"
#include "features/editors/natif/draw/modele/scene_draw.h"
#include "features/editors/natif/draw/rendu/cache_images.h"
#include "features/editors/natif/draw/rendu/forme_element.h"
#include "features/editors/natif/draw/rendu/peintre_scene.h"
#include "features/editors/natif/draw/rough/rough_generator.h"

#include "../bench_peer.h"

using namespace brivo;
using namespace brivo::draw;

namespace {

using brivo::bench::mediane;
double maintenant() { return brivo::bench::maintenantMs(); }

struct FormeBanc {
    std::string op;
    double w, h;
    Polyligne points;
    RoughOptions options;
};

std::vector<FormeBanc> formesBanc()
{
    std::mt19937 r(7);
    std::uniform_real_distribution<double> taille(40, 400);
    std::vector<FormeBanc> out;
    for (int i = 0; i < 2000; ++i) {
        FormeBanc f;
        f.op = i % 3 == 0 ? "rectangle" : (i % 3 == 1 ? "ellipse" : "polygon");
        f.w = taille(r);
        f.h = taille(r);
        f.points = {{0, 0}, {f.w, f.h * 0.1}, {f.w * 0.8, f.h}, {f.w * 0.1, f.h * 0.7}};
        f.options.seed = i + 1;
        f.options.roughness = 1;
        f.options.strokeWidth = 2;
        f.options.fill = "#a5d8ff";
        f.options.fillStyle = i % 2 ? "cross-hatch" : "hachure";
        out.push_back(std::move(f));
    }
    return out;
}

int generateur()
{
    const auto formes = formesBanc();
    const int passes = 7;
    RoughGenerator g;
    std::size_t puits = 0;
    auto passe = [&]() {
        for (const FormeBanc &f : formes) {
            Drawable d;
            if (f.op == "rectangle")
                d = g.rectangle(f.options, f.w, f.h);
            else if (f.op == "ellipse")
                d = g.ellipse(f.options, f.w / 2, f.h / 2, f.w, f.h);
            else {
                Polyligne p = f.points;
                d = g.polygon(p, f.options);
            }
            puits += d.sets.size();
        }
    };
    passe();
    std::vector<double> nous;
    for (int i = 0; i < passes; ++i) {
        const double t = maintenant();
        passe();
        nous.push_back(maintenant() - t);
    }
    brivo::Json entree = {{"passes", passes}, {"formes", brivo::Json::array()}};
    for (const FormeBanc &f : formes) {
        brivo::Json pts = brivo::Json::array();
        for (const Pt &p : f.points)
            pts.push_back({p.x, p.y});
        entree["formes"].push_back({{"op", f.op},
                                    {"w", f.w},
                                    {"h", f.h},
                                    {"points", pts},
                                    {"options",
                                     {{"seed", f.options.seed},
                                      {"roughness", 1},
                                      {"strokeWidth", 2},
                                      {"fill", "#a5d8ff"},
                                      {"fillStyle", f.options.fillStyle}}}});
    }
    const std::optional<QByteArray> texte = brivo::bench::lancerPeerNode(
        QStringLiteral(BRIVO_DRAW_BENCH_DIR "/roughjs_bench.js"),
        QByteArray::fromStdString(entree.dump()), QStringLiteral(BRIVO_PEERS_DIR));
    if (!texte)
        return 1;
    const auto sortie = brivo::Json::parse(texte->toStdString(), nullptr, false);
    const double eux = mediane(sortie["temps"].get<std::vector<double>>());
    const double m = mediane(nous);
    std::printf(
        "generation of 2,000 hachure/cross-hatch shapes: brivo %.1f ms, roughjs %.1f ms, "
        "ratio %.1fx (goal >= 5x) %s\n",
        m, eux, eux / m, eux / m >= 5 ? "ok" : "MISSED");
    return eux / m >= 5 ? 0 : 1;
}

SceneDraw grandeScene(int n)
{
    SceneDraw s;
    std::mt19937 r(3);
    std::uniform_real_distribution<double> pos(0, 20000), taille(20, 300), u(0, 1);
    const char *types[] = {"rectangle", "ellipse", "diamond", "line", "arrow", "freedraw", "text"};
    const char *fills[] = {"hachure", "cross-hatch", "solid", "zigzag", "dots"};
    for (int i = 0; i < n; ++i) {
        const std::string type = types[i % 7];
        Json e = ElementExcalidraw::base(type, pos(r), pos(r) * 0.6, "#1e1e1e",
                                         i % 2 ? "#a5d8ff" : "transparent", fills[i % 5], 2,
                                         "solid", 1, 100, nullptr, nullptr);
        e["width"] = taille(r);
        e["height"] = taille(r);
        e["seed"] = i + 1;
        if (type == "line" || type == "arrow" || type == "freedraw") {
            Json pts = Json::array();
            const int k = type == "freedraw" ? 30 : 3;
            for (int j = 0; j < k; ++j)
                pts.push_back({j * 10.0, 20 * std::sin(j + u(r))});
            e["points"] = pts;
        }
        if (type == "text")
            e["text"] = "Note " + std::to_string(i);
        s.elements.push_back(ElementExcalidraw::copieDe(e));
    }
    return s;
}

int peinture()
{
    const SceneDraw s = grandeScene(10000);
    CacheImages images;
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    OptionsRendu o;
    auto peindre = [&](const VueDraw &v) {
        QPainter p(&image);
        const double t = maintenant();
        peindreScene(p, image.size(), s, v, images, o);
        return maintenant() - t;
    };
    // A view that moves between paints is painted in full (no kept frame): the shapes come
    // from the warm cache, the pixels are new.
    auto enMouvement = [&](VueDraw v, int fois) {
        std::vector<double> t;
        for (int i = 0; i < fois; ++i) {
            v.dx += (i % 2) ? 0.5 : -0.5;
            t.push_back(peindre(v));
        }
        return mediane(t);
    };
    const VueDraw tout{0, 0, 1920.0 / 20300};
    const double froid = peindre(tout);
    const double chaud = enMouvement(tout, 5);
    const VueDraw pres{-9000, -5000, 2};
    peindre(pres);
    const double zoom = enMouvement(pres, 31);
    if (std::getenv("BRIVO_BENCH_ZOOM"))
        enMouvement(pres, 300);
    std::vector<double> fixe;
    for (int i = 0; i < 15; ++i)
        fixe.push_back(peindre(pres));
    if (std::getenv("BRIVO_BENCH_DETAIL")) {
        std::map<std::string, std::pair<int, double>> parType;
        QPainter p(&image);
        p.scale(2, 2);
        p.translate(-9000, -5000);
        for (const ElementExcalidraw &e : s.elements) {
            const RectScene b = bornesTournees(e);
            if (b.droite + 44 < 9000 || b.gauche - 44 > 9960 || b.bas + 44 < 5000
                || b.haut - 44 > 5540)
                continue;
            const double t = maintenant();
            peindreElement(p, e, s, images);
            auto &c = parType[e.type() + " " + e.fillStyle() + " " + e.backgroundColor()];
            c.first++;
            c.second += maintenant() - t;
        }
        for (const auto &[k, v] : parType)
            std::printf("  %s: %d elements, %.2f ms\n", k.c_str(), v.first, v.second);
    }
    std::printf("  zoomed in, unchanged view (kept frame): %.2f ms\n", mediane(fixe));
    std::printf(
        "10,000-element board at 1920x1080: first paint %.1f ms, whole board from the warm "
        "cache %.1f ms, zoomed in (x2) %.2f ms (goal <= 4 ms) %s\n",
        froid, chaud, zoom, zoom <= 4 ? "ok" : "MISSED");
    return zoom <= 4 ? 0 : 1;
}

int fusion()
{
    const SceneDraw modele = grandeScene(10000);
    YDoc a, b;
    SceneDraw ici, la;
    for (const ElementExcalidraw &e : modele.elements)
        ici.ajouter(ElementExcalidraw::copieDe(e.donnees()));
    ici.ecrire(a);
    ici.recevoir(a);
    (void)a.prendreLocales();
    b.appliquerDistante(a.etatComplet());
    la.recevoir(b);
    std::vector<double> temps, tailles, applications, recevoirs, ecritures;
    for (int i = 0; i < 15; ++i) {
        // Another client changes one element and writes its scene.
        ElementExcalidraw &e = la.elements[std::size_t(i * 997) % la.elements.size()];
        e.donnees()["x"] = e.x() + 5;
        la.modifie(e);
        la.ecrire(b);
        const QList<QByteArray> maj = b.prendreLocales();
        // Here: the update is applied, merged, and one local change written.
        const double t = maintenant();
        a.appliquerDistantes(maj);
        const double t1 = maintenant();
        applications.push_back(t1 - t);
        ici.recevoir(a);
        recevoirs.push_back(maintenant() - t1);
        const double t3 = maintenant();
        ElementExcalidraw &f = ici.elements[std::size_t(i * 31) % ici.elements.size()];
        f.donnees()["y"] = f.y() + 1;
        ici.modifie(f);
        ici.ecrire(a);
        ecritures.push_back(maintenant() - t3);
        temps.push_back(maintenant() - t);
        double octets = 0;
        for (const QByteArray &u : a.prendreLocales())
            octets += u.size();
        tailles.push_back(octets);
        b.appliquerDistante(a.etatComplet(b.vecteurEtat()));
        la.recevoir(b);
    }
    // What the reading costs by itself: the value crosses from the engine as JSON text.
    std::vector<double> lectures;
    for (int i = 0; i < 5; ++i) {
        const double t = maintenant();
        (void)a.lireValeur(QStringLiteral("scene"), QStringLiteral("data"));
        lectures.push_back(maintenant() - t);
    }
    const double m = mediane(temps);
    std::printf(
        "  applying the update %.2f ms, reading and merging %.2f ms (of which reading the "
        "value %.2f ms), writing %.2f ms\n",
        mediane(applications), mediane(recevoirs), mediane(lectures), mediane(ecritures));
    std::printf(
        "merge + write, 10,000 elements, one remote change: %.2f ms, update written %.0f bytes "
        "(goal <= 50 ms) %s\n",
        m, mediane(tailles), m <= 50 ? "ok" : "MISSED");
    return m <= 50 ? 0 : 1;
}

}  // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QCoro::waitFor(YDoc::initialiser());
    const std::string quoi = argc > 1 ? argv[1] : "";
    int code = 0;
    if (quoi.empty() || quoi == "generateur")
        code |= generateur();
    if (quoi.empty() || quoi == "peinture")
        code |= peinture();
    if (quoi.empty() || quoi == "fusion")
        code |= fusion();
    return code;
}
