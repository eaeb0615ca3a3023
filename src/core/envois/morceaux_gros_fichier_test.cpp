// A 1 GB file sent in chunks to the stand-in over real HTTP: digests as sha256sum computes
// them, an interrupted transfer resumed without sending any chunk twice, and the peak
// memory of the process while it runs.

#include "core/envois/morceaux.h"

#include "core/api/http_client.h"
#include "testing/brivo_test.h"
#include "testing/service_local_process.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace brivo {
namespace {

using test::runTask;

constexpr qint64 kTaille = qint64(1) << 30;
constexpr qint64 kMorceau = qint64(8) << 20;  // 128 chunks

// Peak resident memory of this process, in kB (VmHWM).
qint64 picMemoireKo()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// Writes the file block by block, never holding more than one block; every chunk differs.
bool ecrireFichier(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QByteArray block(1 << 20, Qt::Uninitialized);
    quint64 x = 0x9E3779B97F4A7C15ULL;
    for (qint64 written = 0; written < kTaille; written += block.size()) {
        auto *words = reinterpret_cast<quint64 *>(block.data());
        for (qsizetype i = 0; i < block.size() / 8; ++i) {
            x ^= x << 13;
            x ^= x >> 7;
            x ^= x << 17;
            words[i] = x;
        }
        if (f.write(block) != block.size())
            return false;
    }
    return true;
}

QString sha256sum(const QString &path, qint64 numero)
{
    QProcess sh;
    sh.start(QStringLiteral("sh"),
             {QStringLiteral("-c"),
              QStringLiteral("dd if='%1' bs=%2 skip=%3 count=1 status=none | sha256sum")
                  .arg(path)
                  .arg(kMorceau)
                  .arg(numero)});
    if (!sh.waitForFinished(60000) || sh.exitCode() != 0)
        return QString();
    return QString::fromLatin1(sh.readAllStandardOutput().left(64));
}

TEST(MorceauxGrosFichier, OneGigabyteInChunksResumedWithoutResending)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("gros.bin"));
    ASSERT_TRUE(ecrireFichier(path));

    test::ServiceLocalProcess service;
    const test::ServiceTokens tokens = service.mintTokens();
    QNetworkAccessManager nam;
    HttpClientOptions options;
    options.baseUrl = service.baseUrl().toString();
    options.defaultHeaders.append({"Authorization", "Bearer " + tokens.access.toUtf8()});
    auto client = HttpClient::create(options, &nam);
    const QString envoi = QStringLiteral("/api/v1/envois-morceaux/gros/");

    const int count = int(kTaille / kMorceau);
    QHash<int, QString> digests;  // as the client computed them
    int envoyes = 0;
    int stopApres = 40;
    auto envoyer = [client, path, envoi, &digests, &envoyes](int numero) -> QCoro::Task<> {
        MorceauClair morceau = co_await lireMorceauClair(path, numero, kTaille, kMorceau);
        digests.insert(numero, morceau.sha256);
        HttpRequest request;
        request.method = "PUT";
        request.path = envoi + QString::number(numero) + QLatin1Char('/');
        request.headers.append({"X-Sha256", morceau.sha256.toLatin1()});
        request.body = RawBody{"application/octet-stream", std::move(morceau.octets)};
        auto operation = [client, request]() { return client->fetch(request); };
        auto actif = []() { return true; };
        co_await rejouerSiPassager(std::move(operation), std::move(actif));
        ++envoyes;
    };
    const qint64 avant = picMemoireKo();

    // First run: interrupted after about 40 chunks.
    runTask(envoyerMorceauxEnParallele(
                morceauxAFaire(count, {}), [&envoyes, &stopApres]() { return envoyes < stopApres; },
                envoyer),
            600000);
    const int premiers = envoyes;
    EXPECT_GE(premiers, stopApres);
    EXPECT_LT(premiers, count);

    // Resume from what the server says it holds.
    test::HttpResult etat = service.request(
        "GET", envoi, std::nullopt, {{"Authorization", "Bearer " + tokens.access.toUtf8()}});
    QSet<int> recus;
    for (const auto &n : etat.json["recus"])
        recus.insert(n.get<int>());
    EXPECT_EQ(recus.size(), premiers);
    runTask(envoyerMorceauxEnParallele(
                morceauxAFaire(count, recus), []() { return true; }, envoyer),
            600000);
    const qint64 apres = picMemoireKo();

    etat = service.request("GET", envoi, std::nullopt,
                           {{"Authorization", "Bearer " + tokens.access.toUtf8()}});
    EXPECT_EQ(etat.json["recus"].size(), std::size_t(count));
    EXPECT_EQ(etat.json["receptions"].get<int>(), count) << "a chunk was sent twice";
    for (int n = 0; n < count; ++n)
        EXPECT_EQ(QString::fromStdString(etat.json["sha256"][std::to_string(n)].get<std::string>()),
                  digests.value(n))
            << n;
    for (int n : {0, 77, count - 1})
        EXPECT_EQ(digests.value(n), sha256sum(path, n)) << n;

    std::fprintf(stderr,
                 "[ mesure ] 1 GiB en %d morceaux de 8 MiB : pic mémoire %lld Mo avant, "
                 "%lld Mo après (+%lld Mo)\n",
                 count, avant / 1024, apres / 1024, (apres - avant) / 1024);
    // Flat memory: far below the size of the file.
    EXPECT_LT(apres - avant, 400 * 1024);
}

}  // namespace
}  // namespace brivo
