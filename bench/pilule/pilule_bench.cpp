// One frame of the AI request pill's orb (four blurred blobs at 80 × 80 device pixels, the
// 40-point orb on a 2× screen) and one frame of the whole pill: both far under 1 ms.

#include "../bench_main.h"
#include "runner/pilule_ia.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

namespace {

using namespace brivo;
using namespace brivo::runner;

void BM_OrbeFrame(benchmark::State &state)
{
    QImage orbe(80, 80, QImage::Format_ARGB32_Premultiplied);
    double t = 0;
    for (auto _ : state) {
        peindreOrbe(orbe, QColor(30, 144, 255), t, true, false, 0.4);
        t += 1.0 / 30;
        benchmark::DoNotOptimize(orbe.constBits());
    }
}
BENCHMARK(BM_OrbeFrame)->Unit(benchmark::kMicrosecond);

// The orb's blur alone (deviation 0.22 × the radius, as drawn).
void BM_OrbeFlou(benchmark::State &state)
{
    QImage image(80, 80, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(QColor(30, 144, 255, 200));
        flouter(image, 0.22 * 40);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_OrbeFlou)->Unit(benchmark::kMicrosecond);

void BM_PiluleFrame(benchmark::State &state)
{
    PiluleIA pilule;
    pilule.appliquer(
        ChannelMap{{"demandes", ChannelValue::list({ChannelValue::map({{"id", "a"},
                                                                       {"titre", "Léa Martin"},
                                                                       {"initiale", "LM"},
                                                                       {"phase", "generation"},
                                                                       {"tokS", 40},
                                                                       {"secondes", 75}})})}});
    QCoreApplication::processEvents();
    VuePilule vue(&pilule);
    QImage cadre(PiluleIA::kLargeur, PiluleIA::kHauteur, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        cadre.fill(Qt::transparent);
        QPainter p(&cadre);
        vue.render(&p);
        benchmark::DoNotOptimize(cadre.constBits());
    }
}
BENCHMARK(BM_PiluleFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char **argv) { return brivo::bench::run<QApplication>(argc, argv); }
