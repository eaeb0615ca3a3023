// The realtime hub under a burst: a loopback websocket server pushes N frames at once and
// the hub decodes them and hands each to its subscribers by type.

#include "core/api/api_client.h"
#include "core/realtime/realtime_hub.h"
#include "core/storage/app_preferences.h"
#include "core/storage/in_memory_keychain.h"
#include "core/storage/preferences_store.h"
#include "core/storage/secure_storage.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebSocket>
#include <QWebSocketServer>

#include "../bench_main.h"

#include <benchmark/benchmark.h>

namespace {

bool spinUntil(const std::function<bool()> &pred, int timeoutMs = 60000)
{
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    }
    return true;
}

void runSync(QCoro::Task<void> task)
{
    bool done = false;
    auto wrap = [](QCoro::Task<void> t, bool &d) -> QCoro::Task<void> {
        co_await std::move(t);
        d = true;
    };
    auto running = wrap(std::move(task), done);
    spinUntil([&done]() { return done; });
}

void BM_RealtimeBurst(benchmark::State &state)
{
    const int frames = int(state.range(0));
    QTemporaryDir dir;
    brivo::PreferencesStore::setInstance(std::make_shared<brivo::PreferencesStore>(
        dir.filePath(QStringLiteral("preferences.json"))));
    brivo::SecureStorage::setBackend(std::make_shared<brivo::InMemoryKeychain>());

    QWebSocketServer server(QStringLiteral("bench"), QWebSocketServer::NonSecureMode);
    server.listen(QHostAddress::LocalHost, 0);
    QWebSocket *peer = nullptr;
    QObject::connect(&server, &QWebSocketServer::newConnection, &server,
                     [&server, &peer]() { peer = server.nextPendingConnection(); });

    brivo::SavedServer saved;
    saved.id = QStringLiteral("bench-srv");
    saved.url = QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort());
    saved.name = QStringLiteral("Banc");
    saved.addedAt = QDateTime::currentDateTime();
    brivo::AppPreferences::saveServers({saved});
    brivo::AppPreferences::setActiveServerId(saved.id);
    brivo::ApiClient::init();
    runSync(
        brivo::SecureStorage::saveTokens(QStringLiteral("jeton"), QStringLiteral("r"), saved.id));

    brivo::RealtimeHub &hub = brivo::RealtimeHub::instance();
    runSync(hub.start());
    if (!spinUntil([&peer, &hub]() { return peer && hub.connecte(); })) {
        state.SkipWithError("the hub did not connect");
        return;
    }
    std::int64_t chat = 0, office = 0;
    QObject context;
    hub.on({QStringLiteral("message")}, &context, [&chat](const brivo::Json &) { ++chat; });
    hub.on({QStringLiteral("bureau_etat")}, &context, [&office](const brivo::Json &) { ++office; });

    std::vector<QString> texts;
    for (int i = 0; i < frames; ++i)
        texts.push_back(QString::fromUtf8(brivo::toBytes(
            {{"type", i % 2 ? "message" : "bureau_etat"},
             {"id", i},
             {"conversation_id", 42},
             {"contenu", "Bonjour à toute l’équipe, la réunion est déplacée à 15 h."}})));
    for (auto _ : state) {
        chat = office = 0;
        for (const QString &t : texts)
            peer->sendTextMessage(t);
        if (!spinUntil([&chat, &office, frames]() { return chat + office == frames; })) {
            state.SkipWithError("frames were lost");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * frames);
    hub.resetForTests();
    QCoreApplication::processEvents();
    brivo::ApiClient::reset();
    brivo::SecureStorage::setBackend(nullptr);
    brivo::PreferencesStore::setInstance(nullptr);
}
BENCHMARK(BM_RealtimeBurst)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char **argv) { return brivo::bench::run<QCoreApplication>(argc, argv); }
