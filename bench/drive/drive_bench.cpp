// Encrypting upload chunks of the drive against `openssl speed -evp aes-256-gcm` on one core,
// measured in the same run: the counter "ratio" is our throughput over openssl's.

#include "core/crypto/e2ee_helper.h"
#include "core/crypto/e2ee_key_service.h"
#include "core/drive/drive_noms.h"
#include "core/drive/drive_service.h"
#include "core/drive/format_morceaux.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "../bench_main.h"

#include <benchmark/benchmark.h>

using namespace brivo;
using F = drive::FormatMorceaux;

namespace {

// openssl's bytes per second for 1 MiB blocks on one core; 0 when it cannot be measured.
double debitOpenssl()
{
    static const double debit = []() {
        QProcess p;
        p.start(QStringLiteral("openssl"),
                {QStringLiteral("speed"), QStringLiteral("-evp"), QStringLiteral("aes-256-gcm"),
                 QStringLiteral("-bytes"), QStringLiteral("1048576"), QStringLiteral("-seconds"),
                 QStringLiteral("3")});
        if (!p.waitForFinished(60000)) {
            return 0.0;
        }
        static const QRegularExpression ligne(
            QStringLiteral("^(?:AES-256-GCM|aes-256-gcm)\\s+([0-9.]+)k"),
            QRegularExpression::MultilineOption);
        const auto m = ligne.match(QString::fromLatin1(p.readAllStandardOutput()));
        return m.hasMatch() ? m.captured(1).toDouble() * 1000.0 : 0.0;
    }();
    return debit;
}

void rapport(benchmark::State &state, std::int64_t octets)
{
    state.SetBytesProcessed(std::int64_t(state.iterations()) * octets);
    const double openssl = debitOpenssl();
    state.counters["openssl_MBps"] = openssl / 1e6;
    state.counters["ratio"] = benchmark::Counter(openssl > 0 ? double(octets) / openssl : 0.0,
                                                 benchmark::Counter::kIsIterationInvariantRate);
}

// One 8-unit chunk encrypted in place from memory.
void BM_ChunkFromMemory(benchmark::State &state)
{
    const QByteArray key = E2eeHelper::randomBytes(32);
    const QByteArray iv = F::nouvelIv();
    const QByteArray plain(F::kMorceauClair * 2, 'a');
    QByteArray chunk;
    for (auto _ : state) {
        F::chiffrerMorceauDans(chunk, {}, plain, false, 0, plain.size(), key, iv);
        benchmark::DoNotOptimize(chunk.data());
    }
    rapport(state, F::kMorceauClair);
}
BENCHMARK(BM_ChunkFromMemory)->Unit(benchmark::kMillisecond);

// The same chunk read unit by unit from a file (page cache) into the reused buffer.
void BM_ChunkFromFile(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("source"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly)) {
            state.SkipWithError("temporary file");
            return;
        }
        f.write(QByteArray(F::kMorceauClair * 2, 'b'));
    }
    const QByteArray key = E2eeHelper::randomBytes(32);
    const QByteArray iv = F::nouvelIv();
    QByteArray chunk;
    for (auto _ : state) {
        F::chiffrerMorceauDans(chunk, path, {}, false, 0, F::kMorceauClair * 2, key, iv);
        benchmark::DoNotOptimize(chunk.data());
    }
    rapport(state, F::kMorceauClair);
}
BENCHMARK(BM_ChunkFromFile)->Unit(benchmark::kMillisecond);

// 10,000 files with sealed names sorted by opened name: with every name opened (cold) and with
// the names cached (warm), plus a search by substring over the cached names.
void BM_SortTenThousandNames(benchmark::State &state)
{
    E2eeKeyService::chargerEnMemoire(E2eeHelper::randomSecret(32));
    drive::DriveListing listing;
    for (int i = 0; i < 10000; ++i) {
        const Json nom = drive::DriveCryptoOps::nomSousDmk(
            QStringLiteral("Fichier %1 été.pdf").arg((i * 7919) % 10000));
        listing.files.push_back(
            drive::DriveFile::fromJson(Json{{"id", i},
                                            {"encrypted_name", nom["encrypted_name"]},
                                            {"name_nonce", nom["name_nonce"]}}));
    }
    const bool froid = state.range(0) == 0;
    for (auto _ : state) {
        if (froid) {
            state.PauseTiming();
            drive::DriveCryptoOps::viderCache();
            state.ResumeTiming();
        }
        drive::DriveListing copie = listing;
        drive::DriveService::trierParNom(copie);
        int trouves = 0;
        for (const drive::DriveFile &f : copie.files) {
            trouves += drive::DriveCryptoOps::nomFichier(f).value_or(QString()).contains(
                           QStringLiteral("99"))
                           ? 1
                           : 0;
        }
        benchmark::DoNotOptimize(trouves);
    }
    E2eeKeyService::lock();
}
BENCHMARK(BM_SortTenThousandNames)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) { return brivo::bench::run<QCoreApplication>(argc, argv); }
