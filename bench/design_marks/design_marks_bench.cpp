// Painting costs of the AI marks and tiles, and the rendering time of a long Markdown text.
#include "design/components/brivo_orb.h"
#include "design/components/brivo_orbe_mini.h"
#include "design/components/brivo_tuile.h"
#include "design/format/brivo_markdown.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTextDocument>

#include "../bench_main.h"

#include <benchmark/benchmark.h>

using namespace brivo;

namespace {

void orbFrame(benchmark::State &state)
{
    const double size = double(state.range(0));
    QImage target(int(size * 1.3), int(size * 1.3), QImage::Format_ARGB32_Premultiplied);
    double t = 0;
    for (auto _ : state) {
        target.fill(Qt::transparent);
        QPainter p(&target);
        BrivoOrbPainter{t, false, false, {0, 0}}.paint(p, QRectF(0, 0, size * 1.3, size * 1.3));
        t += 1.0 / 60;
    }
}
BENCHMARK(orbFrame)->Arg(60)->Arg(100)->Arg(200)->Unit(benchmark::kMicrosecond);

void miniOrbFrame(benchmark::State &state)
{
    QImage target(48, 48, QImage::Format_ARGB32_Premultiplied);
    double angle = 0;
    for (auto _ : state) {
        target.fill(Qt::transparent);
        QPainter p(&target);
        BrivoOrbeMiniPainter{true, angle}.paint(p, QRectF(0, 0, 48, 48));
        angle += 0.05;
    }
}
BENCHMARK(miniOrbFrame)->Unit(benchmark::kMicrosecond);

void tileFrame(benchmark::State &state)
{
    const DonneesTuile &d = BrivoTuile::donnees(QStringLiteral("commerce_shop"));
    const auto glyph = BrivoTuile::glyphe(QStringLiteral("commerce_shop"), d, {});
    QImage target(64, 64, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        target.fill(Qt::transparent);
        QPainter p(&target);
        BrivoTuile::peindre(p, QRectF(0, 0, 64, 64), d, false, glyph, QStringLiteral("DÉC"),
                            QStringLiteral("17"));
    }
}
BENCHMARK(tileFrame)->Unit(benchmark::kMicrosecond);

// About 100 KB of mixed Markdown: headings, paragraphs with mentions and hashtags, lists,
// code, tables and quotes.
QString document100k()
{
    const QString block = QStringLiteral(
        "## Réunion du lundi\n\n"
        "Merci @[12] pour le point sur les **devis** et les _factures_ ; on suit #budget2026 et "
        "#équipe. Voir [le tableau](https://exemple.fr/t) et `total = 42`.\n\n"
        "- relancer le client <b>Durand</b> & fils\n- préparer le bon de commande\n"
        "- [x] envoyer le récapitulatif\n\n"
        "> Le chiffre d’affaires du trimestre progresse de 12 %.\n\n"
        "| Poste | Montant |\n|---|---:|\n| Achats | 1 200 € |\n| Ventes | 3 400 € |\n\n"
        "```\nfonction total(a, b) { return a + b; }\n```\n\n");
    QString doc;
    while (doc.toUtf8().size() < 100 * 1024)
        doc += block;
    return doc;
}

void markdown100k(benchmark::State &state)
{
    const QString doc = document100k();
    state.counters["bytes"] = double(doc.toUtf8().size());
    BrivoMarkdownOptions o;
    o.hashtags = true;
    o.mentionName = [](std::int64_t) -> std::optional<QString> { return QStringLiteral("Alice"); };
    const BrivoTokens t = BrivoTokens::fallback(Brightness::Light);
    for (auto _ : state) {
        QTextDocument text;
        text.setHtml(BrivoMarkdown::html(doc, o, t));
        text.setTextWidth(720);
        benchmark::DoNotOptimize(text.size());
    }
}
BENCHMARK(markdown100k)->Unit(benchmark::kMillisecond);

void markdown100kHtmlOnly(benchmark::State &state)
{
    const QString doc = document100k();
    BrivoMarkdownOptions o;
    o.hashtags = true;
    const BrivoTokens t = BrivoTokens::fallback(Brightness::Light);
    for (auto _ : state)
        benchmark::DoNotOptimize(BrivoMarkdown::html(doc, o, t));
}
BENCHMARK(markdown100kHtmlOnly)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return brivo::bench::run<QApplication>(argc, argv);
}
