// The chunk helpers: remaining chunks, the bounded sender pool, transient retries on the fake
// clock, and chunk reading at the edges of a file.

#include "core/envois/morceaux.h"

#include "core/api/brivo_api_error.h"
#include "core/services/clock.h"
#include "testing/brivo_test.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <optional>

namespace brivo {
namespace {

using test::runTask;

TEST(Morceaux, RemainingChunksAndHex)
{
    EXPECT_EQ(morceauxAFaire(5, {1, 3}), (QList<int>{0, 2, 4}));
    EXPECT_EQ(morceauxAFaire(3, {}), (QList<int>{0, 1, 2}));
    EXPECT_TRUE(morceauxAFaire(0, {}).isEmpty());
    EXPECT_EQ(hexa(QByteArray("\x00\x0f\xff", 3)), QStringLiteral("000fff"));
}

// A sender whose chunks stay in flight until the test lets them finish.
struct Expediteur {
    QList<int> commences;
    QList<int> finis;
    int enVol = 0;
    int maxEnVol = 0;
    std::optional<int> echoue;  // this chunk fails
    // Chunks finish after this many fake milliseconds.
    std::int64_t dureeMs = 100;

    std::function<QCoro::Task<>(int)> fonction()
    {
        return [this](int n) -> QCoro::Task<> {
            commences.append(n);
            maxEnVol = std::max(maxEnVol, ++enVol);
            co_await delay(dureeMs);
            --enVol;
            if (echoue == n)
                throw std::runtime_error("échec du morceau");
            finis.append(n);
        };
    }
};

class MorceauxPool : public ::testing::Test {
protected:
    FakeClock clock;
    void SetUp() override { Clock::setInstance(&clock); }
    void TearDown() override { Clock::setInstance(nullptr); }
};

TEST_F(MorceauxPool, WorkersAreBoundedAndShareOneCursor)
{
    struct Cas {
        int chunks;
        int workers;
    };
    for (const Cas cas : {Cas{0, 0}, Cas{2, 2}, Cas{10, 3}}) {
        Expediteur e;
        QList<int> liste;
        for (int i = 0; i < cas.chunks; ++i)
            liste.append(i * 10);
        auto task = envoyerMorceauxEnParallele(
            liste, []() { return true; }, e.fonction());
        EXPECT_EQ(e.enVol, cas.workers) << cas.chunks;
        clock.advance(10 * 100);
        runTask(std::move(task));
        EXPECT_EQ(e.commences, liste);
        EXPECT_LE(e.maxEnVol, 3);
        QList<int> finis = e.finis;
        std::sort(finis.begin(), finis.end());
        EXPECT_EQ(finis, liste);
    }
}

TEST_F(MorceauxPool, StopsStartingWhenToldAndReportsTheFirstError)
{
    Expediteur e;
    bool continuer = true;
    auto task = envoyerMorceauxEnParallele(
        {0, 1, 2, 3, 4, 5}, [&continuer]() { return continuer; }, e.fonction());
    continuer = false;  // the three in flight finish, nothing new starts
    clock.advance(1000);
    runTask(std::move(task));
    EXPECT_EQ(e.commences, (QList<int>{0, 1, 2}));
    EXPECT_EQ(e.finis.size(), 3);

    Expediteur f;
    f.echoue = 1;
    auto failing = envoyerMorceauxEnParallele(
        {0, 1, 2, 3, 4, 5, 6}, []() { return true; }, f.fonction());
    clock.advance(1000);
    EXPECT_THROW(runTask(std::move(failing)), std::runtime_error);
    // The failed worker stopped; the two others went on to the end of the list.
    EXPECT_EQ(f.commences, (QList<int>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_FALSE(f.finis.contains(1));
    EXPECT_EQ(f.finis.size(), 6);
}

HttpError erreurHttp(int status, HeaderList headers = {})
{
    HttpRequest request;
    request.method = "PUT";
    request.path = QStringLiteral("/api/v1/envois-morceaux/x/0/");
    if (status == 0)
        return HttpError(request, std::nullopt, HttpErrorKind::Connection,
                         QStringLiteral("refusée"));
    HttpResponse response;
    response.status = status;
    response.headers = std::move(headers);
    response.json = Json{{"detail", "Refusé."}};
    return HttpError(request, response, HttpErrorKind::BadResponse, QStringLiteral("statut"));
}

TEST_F(MorceauxPool, TransientFailuresWaitOnTheClock)
{
    // Failures in order, then success; the waits expected before each new attempt.
    std::vector<HttpError> echecs{erreurHttp(503, {{"Retry-After", "7"}}),
                                  erreurHttp(503),
                                  erreurHttp(0),
                                  erreurHttp(429, {{"retry-after", "Wed, 21 Oct"}}),
                                  erreurHttp(504),
                                  erreurHttp(500),
                                  erreurHttp(502),
                                  erreurHttp(408)};
    const std::vector<std::int64_t> attentes{7000, 4000, 8000, 16000, 32000, 60000, 60000, 60000};
    std::vector<std::int64_t> appels;
    auto operation = [&]() -> QCoro::Task<HttpResponse> {
        appels.push_back(clock.elapsedMs());
        if (appels.size() <= echecs.size())
            throw echecs[appels.size() - 1];
        HttpResponse ok;
        ok.status = 201;
        co_return ok;
    };
    auto task = rejouerSiPassager(operation, []() { return true; });
    while (clock.advanceToNext()) {
    }
    EXPECT_EQ(runTask(std::move(task)).status, 201);
    ASSERT_EQ(appels.size(), echecs.size() + 1);
    for (std::size_t i = 0; i < attentes.size(); ++i)
        EXPECT_EQ(appels[i + 1] - appels[i], attentes[i]) << i;
}

TEST_F(MorceauxPool, NonTransientAnswersPausesAndOtherErrorsStopAtOnce)
{
    int appels = 0;
    auto echoue = [&appels](HttpError e) {
        return [&appels, e]() -> QCoro::Task<HttpResponse> {
            ++appels;
            throw e;
            co_return HttpResponse{};
        };
    };
    try {
        runTask(rejouerSiPassager(echoue(erreurHttp(400)), []() { return true; }));
        ADD_FAILURE();
    } catch (const BrivoApiError &e) {
        EXPECT_EQ(e.status(), 400);
        EXPECT_EQ(e.message(), QStringLiteral("Refusé."));
    }
    EXPECT_EQ(appels, 1);

    // Paused during the wait: a cancellation whose reason is "pause".
    appels = 0;
    bool actif = true;
    auto task = rejouerSiPassager(echoue(erreurHttp(503)), [&actif]() { return actif; });
    actif = false;
    clock.advance(2000);
    try {
        runTask(std::move(task));
        ADD_FAILURE();
    } catch (const HttpError &e) {
        EXPECT_EQ(e.kind(), HttpErrorKind::Cancelled);
        EXPECT_TRUE(QString::fromUtf8(e.what()).endsWith(QStringLiteral(": pause"))) << e.what();
    }
    EXPECT_EQ(appels, 1);

    // Not active before the wait: the original error; two retry-after values: no retry.
    appels = 0;
    EXPECT_THROW(runTask(rejouerSiPassager(echoue(erreurHttp(0)), []() { return false; })),
                 HttpError);
    EXPECT_THROW(runTask(rejouerSiPassager(
                     echoue(erreurHttp(503, {{"Retry-After", "1"}, {"Retry-After", "2"}})),
                     []() { return true; })),
                 HttpError);
    EXPECT_EQ(appels, 2);

    auto autre = []() -> QCoro::Task<HttpResponse> {
        throw std::logic_error("autre");
        co_return HttpResponse{};
    };
    EXPECT_THROW(runTask(rejouerSiPassager(autre, []() { return true; })), std::logic_error);
}

TEST(MorceauxLecture, ChunksAtTheEdgesOfTheFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("f.bin"));
    QByteArray data;
    for (int i = 0; i < 2500; ++i)
        data.append(char(i % 253));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
    f.close();

    struct Cas {
        qint64 numero;
        QByteArray attendu;
    };
    for (const Cas &cas : {Cas{0, data.left(1000)}, Cas{2, data.mid(2000)}, Cas{3, QByteArray()}}) {
        const MorceauClair m = runTask(lireMorceauClair(path, cas.numero, data.size(), 1000));
        EXPECT_EQ(m.octets, cas.attendu) << cas.numero;
        EXPECT_EQ(m.sha256,
                  QString::fromLatin1(
                      QCryptographicHash::hash(cas.attendu, QCryptographicHash::Sha256).toHex()));
    }
    // The file shrank since the transfer began.
    try {
        runTask(lireMorceauClair(path, 2, 3000, 1000));
        ADD_FAILURE();
    } catch (const ErreurFichier &e) {
        EXPECT_EQ(e.message(), kFichierChange);
    }
    EXPECT_THROW(runTask(lireMorceauClair(dir.filePath(QStringLiteral("absent")), 0, 10, 10)),
                 ErreurFichier);
}

}  // namespace
}  // namespace brivo
