// Key derivation and bulk share opening, and how long the UI event loop stalls meanwhile.

#include "core/crypto/e2ee_key_service.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include "../bench_main.h"

#include <benchmark/benchmark.h>

using namespace brivo;

namespace {

QString b64(const QByteArray &b) { return E2eeHelper::toBase64(b); }

// n format 1 shares from one owner to `recipientPub`, half with a name.
Json makeShares(int n, const QByteArray &ownerPriv, const QByteArray &recipientPub)
{
    Json shares = Json::array();
    const QString ownerPub = b64(E2eeHelper::x25519PublicKey(ownerPriv));
    for (int i = 0; i < n; ++i) {
        const Sealed k =
            E2eeHelper::boxEncrypt(E2eeHelper::randomBytes(32), recipientPub, ownerPriv);
        const Sealed nm =
            E2eeHelper::boxEncrypt("Document " + QByteArray::number(i), recipientPub, ownerPriv);
        shares.push_back({{"file", {{"id", i}}},
                          {"share_id", i},
                          {"owner_public_key", ss(ownerPub)},
                          {"share_encrypted_key", ss(b64(k.cipher))},
                          {"share_key_nonce", ss(b64(k.nonce))},
                          {"share_encrypted_name", ss(b64(nm.cipher))},
                          {"share_name_nonce", ss(b64(nm.nonce))}});
    }
    return shares;
}

// Runs the task on the event loop with a 1 ms ticker; returns the longest gap between ticks.
template <typename T>
qint64 longestStall(QCoro::Task<T> task)
{
    QEventLoop loop;
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0, worst = 0;
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&]() {
        const qint64 now = clock.elapsed();
        worst = std::max(worst, now - last);
        last = now;
    });
    ticker.start();
    bool done = false;
    auto run = [](QCoro::Task<T> t, bool &d, QEventLoop &l) -> QCoro::Task<> {
        co_await std::move(t);
        d = true;
        l.quit();
    };
    auto running = run(std::move(task), done, loop);
    if (!done)
        loop.exec();
    return std::max(worst, clock.elapsed() - last);
}

void BM_DeriveAesKey(benchmark::State &state)
{
    const QByteArray salt = E2eeHelper::randomBytes(16);
    for (auto _ : state)
        benchmark::DoNotOptimize(E2eeHelper::deriveAesKeyBlocking("mot de passe", salt));
}
BENCHMARK(BM_DeriveAesKey)->Unit(benchmark::kMillisecond);

void BM_Open1000Shares(benchmark::State &state)
{
    const SecretBytes me = E2eeHelper::randomSecret(32);
    const Json shares =
        makeShares(1000, E2eeHelper::randomBytes(32), E2eeHelper::x25519PublicKey(me.view()));
    const SecretBytes dmk = E2eeKeyService::dmkDe(me);
    for (auto _ : state) {
        const LotAdoption lot = E2eeKeyService::adoptionsAvec(shares, me, dmk, std::nullopt);
        if (lot.adoptions.size() != 1000)
            state.SkipWithError("not every share opened");
    }
}
BENCHMARK(BM_Open1000Shares)->Unit(benchmark::kMillisecond);

// Longest UI stall while unlocking (one derivation) and adopting 1000 shares off the UI thread.
void BM_UiStall(benchmark::State &state)
{
    const SecretBytes me = E2eeHelper::randomSecret(32);
    E2eeKeyService::chargerEnMemoire(me);
    const Json shares =
        makeShares(1000, E2eeHelper::randomBytes(32), E2eeHelper::x25519PublicKey(me.view()));
    qint64 worstDerive = 0, worstAdopt = 0;
    for (auto _ : state) {
        worstDerive = std::max(worstDerive, longestStall(E2eeHelper::deriveAesKey(
                                                "mot de passe", E2eeHelper::randomBytes(16))));
        worstAdopt = std::max(worstAdopt, longestStall(E2eeKeyService::preparerAdoptions(shares)));
    }
    state.counters["stall_derive_ms"] = double(worstDerive);
    state.counters["stall_adopt_ms"] = double(worstAdopt);
    E2eeKeyService::lock();
}
BENCHMARK(BM_UiStall)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char **argv) { return brivo::bench::run<QCoreApplication>(argc, argv); }
