// The notification centre over 10,000 notifications: reading the service's list and grouping
// it by day, then the centre's first frame with that list (both under 100 ms).

#include "../bench_main.h"
#include "features/notifications/app_notification.h"
#include "features/notifications/notifications_screen.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

namespace {

using namespace brivo;
using namespace brivo::notifications;

const QDateTime kMaintenant(QDate(2026, 12, 17), QTime(15, 0));

QByteArray listeJson(int n)
{
    Json l = Json::array();
    for (int i = 0; i < n; ++i) {
        const QDateTime quand = kMaintenant.addSecs(-qint64(i) * 1800);
        l.push_back({{"id", n - i},
                     {"category", i % 3 ? "chat" : "system"},
                     {"notification_type", "chat_message"},
                     {"icon", i % 2 ? "💬" : "🔔"},
                     {"message", "Léa Martin t’a écrit dans « Lancement printemps » : numéro "
                                     + std::to_string(i)},
                     {"target_url", "/admin/chat/"},
                     {"is_read", i % 4 == 0},
                     {"created_at", quand.toUTC().toString(Qt::ISODate).toStdString()},
                     {"espace_id", i % 5 ? Json(nullptr) : Json(3)}});
    }
    return toBytes(l);
}

void BM_CentreParseAndGroup(benchmark::State &state)
{
    const QByteArray corps = listeJson(int(state.range(0)));
    for (auto _ : state) {
        const std::optional<Json> json = parseJson(corps);
        const std::vector<AppNotification> liste = parseNotifications(*json, kMaintenant);
        const std::vector<SectionJour> sections = parJour(liste, kMaintenant);
        benchmark::DoNotOptimize(sections.data());
    }
}
BENCHMARK(BM_CentreParseAndGroup)->Arg(10000)->Unit(benchmark::kMillisecond);

// The JSON decoding alone, the share of the above that is not the centre's own reading.
void BM_CentreJsonOnly(benchmark::State &state)
{
    const QByteArray corps = listeJson(int(state.range(0)));
    for (auto _ : state) {
        const std::optional<Json> json = parseJson(corps);
        benchmark::DoNotOptimize(json->size());
    }
}
BENCHMARK(BM_CentreJsonOnly)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_CentreFirstPaint(benchmark::State &state)
{
    const std::vector<AppNotification> liste =
        parseNotifications(*parseJson(listeJson(int(state.range(0)))), kMaintenant);
    QImage cadre(1300, 820, QImage::Format_ARGB32_Premultiplied);
    QWidget hote;
    hote.resize(cadre.size());
    for (auto _ : state) {
        auto *ecran = new NotificationsScreen(&hote);
        ecran->resize(cadre.size());
        ecran->montrerListe(liste);
        {
            QPainter p(&cadre);
            ecran->render(&p);
        }
        benchmark::DoNotOptimize(cadre.bits());
        state.PauseTiming();
        delete ecran;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CentreFirstPaint)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) { return brivo::bench::run<QApplication>(argc, argv); }
