// The home dashboard's costs: reading a 2 MB payload (JSON text to records), rebuilding the
// screen over it, and one paint of a 365-label, six-series stacked chart.

#include "core/erreurs/launch.h"
#include "features/dashboard/courbes.h"
#include "features/dashboard/home_dashboard.h"
#include "features/dashboard/home_dashboard_notifier.h"
#include "features/dashboard/home_dashboard_view.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include "../bench_main.h"

#include <benchmark/benchmark.h>

#include <cmath>

using namespace brivo;
using namespace brivo::dashboard;

namespace {

Json graphique(int labels, int series)
{
    Json etiquettes = Json::array();
    for (int i = 0; i < labels; ++i)
        etiquettes.push_back(ss(QStringLiteral("j%1").arg(i + 1)));
    Json s = Json::array();
    for (int k = 0; k < series; ++k) {
        Json v = Json::array();
        for (int i = 0; i < labels; ++i)
            v.push_back(10 + 5 * std::sin(i / 9.0 + k) + k);
        s.push_back({{"libelle", ss(QStringLiteral("Série %1").arg(k))}, {"valeurs", v}});
    }
    return {{"titre", "Activité"}, {"periode", "365 jours"}, {"etiquettes", etiquettes},
            {"series", s},         {"superposees", false},   {"url", "/admin/rapports/"}};
}

// A payload of about 2 MB: every block filled, long lists, and the keys the client skips.
QByteArray payload2Mo()
{
    Json activite = Json::array(), items = Json::array(), projets = Json::array(),
         indicateurs = Json::array(), jour = Json::array();
    for (int i = 0; i < 30; ++i)
        activite.push_back({{"titre", ss(QStringLiteral("Facture F-2026-%1").arg(i)) + " payée"},
                            {"detail", ss(QStringLiteral("Client %1").arg(i))},
                            {"montant", "1 240,00 €"},
                            {"quand_texte", "il y a 2 h"},
                            {"facture_id", i},
                            {"glyphe", {{"module", "commerce_billing"}}}});
    for (int i = 0; i < 12; ++i)
        items.push_back({{"gravite", "info"},
                         {"texte", ss(QStringLiteral("Tâche %1").arg(i))},
                         {"detail", "Projet"},
                         {"url", "/admin/x/"},
                         {"action", "Ouvrir"}});
    for (int i = 0; i < 12; ++i)
        projets.push_back({{"id", i},
                           {"nom", ss(QStringLiteral("Projet %1").arg(i))},
                           {"couleur", "#5B6CFF"},
                           {"points", i % 3},
                           {"phrase", "à voir"},
                           {"indicateurs", Json::array({{{"libelle", "CA"}, {"valeur", "1 €"}}})},
                           {"membres", i}});
    for (int i = 0; i < 8; ++i)
        indicateurs.push_back({{"libelle", ss(QStringLiteral("Indicateur %1").arg(i))},
                               {"valeur", "42 380 €"},
                               {"contexte", "objectif"},
                               {"tendance", {{"texte", "+12 %"}, {"bon", true}}}});
    for (int i = 0; i < 16; ++i)
        jour.push_back({{"heure", "09:30"},
                        {"titre", ss(QStringLiteral("Rendez-vous %1").arg(i))},
                        {"detail", "Salle"},
                        {"couleur", "#5B6CFF"}});
    Json d = {{"entete", {{"date", "Jeudi 17 décembre"}, {"prenom", "Camille"}}},
              {"indicateurs", indicateurs},
              {"graphique", graphique(365, 6)},
              {"activite", activite},
              {"aujourdhui", {{"items", jour}}},
              {"annonce", {{"titre", "Annonce"}, {"texte", "Texte"}}},
              {"projets", projets},
              {"a_faire", {{"items", items}, {"total", 12}}},
              {"general", {{"id", 42}, {"nom_projet", "Groupe"}}}};
    // What the client skips: the briefing and long histories kept by the service.
    Json historique = Json::array();
    std::string texte(180, 'x');
    while (toBytes(d).size() + toBytes(historique).size() < 2'000'000)
        historique.push_back({{"cle", "evenement"}, {"texte", texte}, {"id", historique.size()}});
    d["briefing"] = {{"source", "ia"}, {"texte", texte}, {"historique", historique}};
    return toBytes(d);
}

void parse2Mo(benchmark::State &state)
{
    const QByteArray bytes = payload2Mo();
    for (auto _ : state) {
        const std::optional<Json> json = parseJson(bytes);
        HomeDashboard d = HomeDashboard::fromJson(*json);
        benchmark::DoNotOptimize(d);
    }
    state.counters["octets"] = double(bytes.size());
}
BENCHMARK(parse2Mo)->Unit(benchmark::kMillisecond);

void reconstruction2Mo(benchmark::State &state)
{
    const QByteArray bytes = payload2Mo();
    HomeDashboardNotifier &n = HomeDashboardNotifier::instance();
    n.setFetch([bytes]() -> QCoro::Task<Json> { co_return *parseJson(bytes); });
    UserModel u;
    u.id = 1;
    u.email = QStringLiteral("camille@brivo-demo.fr");
    HomeDashboardView vue(u, {});
    vue.resize(1200, 900);
    // The screen's own refresh: rebuild, fetch, read and rebuild with the new dashboard.
    for (auto _ : state) {
        launch(nullptr, vue._refresh());
        QCoreApplication::processEvents();
    }
}
BENCHMARK(reconstruction2Mo)->Unit(benchmark::kMillisecond);

void courbes365x6(benchmark::State &state)
{
    const GraphiqueAccueil g = *GraphiqueAccueil::fromJson([] {
        static const Json j = graphique(365, 6);
        return &j;
    }());
    QImage image(1100, 150, QImage::Format_ARGB32_Premultiplied);
    const CouleursCourbes couleurs{couleursSeries(6, QColor(90, 70, 230), QColor(20, 160, 90)),
                                   QColor(220, 220, 220), Qt::white};
    for (auto _ : state) {
        // Clearing the target is the backing store's work, not the chart's.
        state.PauseTiming();
        image.fill(Qt::white);
        state.ResumeTiming();
        QPainter p(&image);
        peindreCourbes(p, image.width(), image.height(), g, couleurs);
    }
}
BENCHMARK(courbes365x6)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) { return bench::run<QApplication>(argc, argv); }
