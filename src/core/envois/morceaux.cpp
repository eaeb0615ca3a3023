#include "core/envois/morceaux.h"

#include "core/api/brivo_api_error.h"
#include "core/services/clock.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFuture>
#include <QPromise>
#include <QThread>

#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace brivo {

QList<int> morceauxAFaire(int count, const QSet<int> &envoyes)
{
    QList<int> reste;
    for (int i = 0; i < count; ++i)
        if (!envoyes.contains(i))
            reste.append(i);
    return reste;
}

namespace {

struct Pool {
    QList<int> numeros;
    qsizetype curseur = 0;
    std::function<bool()> continuer;
    std::function<QCoro::Task<>(int)> envoyer;
    std::exception_ptr premiereErreur;
};

QCoro::Task<> travailleur(std::shared_ptr<Pool> pool)
{
    for (;;) {
        if (!pool->continuer() || pool->curseur >= pool->numeros.size())
            co_return;
        // Take and advance with no wait in between: the cursor needs no lock.
        const int numero = pool->numeros.at(pool->curseur++);
        try {
            co_await pool->envoyer(numero);
        } catch (...) {
            if (!pool->premiereErreur)
                pool->premiereErreur = std::current_exception();
            co_return;
        }
    }
}

}  // namespace

QCoro::Task<> envoyerMorceauxEnParallele(QList<int> numeros, std::function<bool()> continuer,
                                         std::function<QCoro::Task<>(int)> envoyer)
{
    auto pool = std::make_shared<Pool>();
    pool->numeros = std::move(numeros);
    pool->continuer = std::move(continuer);
    pool->envoyer = std::move(envoyer);
    const int workers = std::min<int>(std::max<qsizetype>(pool->numeros.size(), 1), 3);
    std::vector<QCoro::Task<>> running;
    running.reserve(workers);
    for (int i = 0; i < workers; ++i)
        running.push_back(travailleur(pool));
    for (QCoro::Task<> &task : running)
        co_await std::move(task);
    if (pool->premiereErreur)
        std::rethrow_exception(pool->premiereErreur);
}

namespace {

bool statutPassager(int status)
{
    switch (status) {
    case 408:
    case 429:
    case 500:
    case 502:
    case 503:
    case 504: return true;
    default: return false;
    }
}

// Seconds of "retry-after" when it holds a whole number; nullopt otherwise.
std::optional<int> retryAfter(const HeaderList &headers)
{
    for (const auto &header : headers) {
        if (header.first.compare("retry-after", Qt::CaseInsensitive) != 0)
            continue;
        bool ok = false;
        const int seconds = header.second.trimmed().toInt(&ok);
        if (ok && seconds >= 0)
            return seconds;
        return std::nullopt;
    }
    return std::nullopt;
}

int retryAfterCount(const HeaderList &headers)
{
    return int(std::count_if(headers.begin(), headers.end(), [](const auto &h) {
        return h.first.compare("retry-after", Qt::CaseInsensitive) == 0;
    }));
}

}  // namespace

QCoro::Task<HttpResponse> rejouerSiPassager(std::function<QCoro::Task<HttpResponse>()> operation,
                                            std::function<bool()> actif)
{
    int k = 0;
    for (;;) {
        std::exception_ptr echec;
        try {
            HttpResponse response = co_await operation();
            co_return response;
        } catch (...) {
            echec = std::current_exception();
        }
        std::optional<HttpError> http;
        try {
            std::rethrow_exception(echec);
        } catch (const HttpError &e) {
            http = e;
        } catch (...) {
        }
        if (!http || http->kind() == HttpErrorKind::Cancelled)
            std::rethrow_exception(echec);
        if (http->response() && !statutPassager(http->response()->status))
            throw BrivoApiError::from(echec);
        if (!actif())
            std::rethrow_exception(echec);
        // Several "retry-after" values are contradictory: stop rather than guess.
        if (http->response() && retryAfterCount(http->response()->headers) > 1)
            std::rethrow_exception(echec);
        ++k;
        std::optional<int> attente;
        if (http->response())
            attente = retryAfter(http->response()->headers);
        const std::int64_t ms =
            attente ? std::int64_t(*attente) * 1000 : std::min(1 << std::min(k, 6), 60) * 1000LL;
        co_await delay(ms);
        if (!actif())
            throw HttpError(http->request(), std::nullopt, HttpErrorKind::Cancelled,
                            QStringLiteral("pause"));
    }
}

namespace {

struct Lecture {
    MorceauClair morceau;
    std::optional<QString> erreur;
};

Lecture lire(const QString &chemin, qint64 numero, qint64 tailleFichier, qint64 tailleMorceau)
{
    Lecture lecture;
    QFile file(chemin);
    if (!file.open(QIODevice::ReadOnly)) {
        lecture.erreur =
            QStringLiteral("Impossible de lire le fichier : %1").arg(file.errorString());
        return lecture;
    }
    const qint64 debut = numero * tailleMorceau;
    const qint64 longueur =
        std::max<qint64>(0, std::min(debut + tailleMorceau, tailleFichier) - debut);
    QByteArray octets;
    if (longueur > 0 && file.seek(debut))
        octets = file.read(longueur);
    file.close();
    if (octets.size() < longueur) {
        lecture.erreur = kFichierChange;
        return lecture;
    }
    lecture.morceau.sha256 = hexa(QCryptographicHash::hash(octets, QCryptographicHash::Sha256));
    lecture.morceau.octets = std::move(octets);
    return lecture;
}

}  // namespace

QCoro::Task<MorceauClair> lireMorceauClair(QString chemin, qint64 numero, qint64 tailleFichier,
                                           qint64 tailleMorceau)
{
    if (numero < 0 || tailleMorceau <= 0 || tailleFichier < 0)
        throw ErreurFichier(QStringLiteral("Morceau invalide."));
    auto promise = std::make_shared<QPromise<Lecture>>();
    QFuture<Lecture> future = promise->future();
    promise->start();
    QThread *worker = QThread::create([promise, chemin, numero, tailleFichier, tailleMorceau]() {
        promise->addResult(lire(chemin, numero, tailleFichier, tailleMorceau));
        promise->finish();
    });
    QObject::connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start();
    Lecture lecture = co_await future;
    if (lecture.erreur)
        throw ErreurFichier(*lecture.erreur);
    MorceauClair morceau = std::move(lecture.morceau);
    co_return morceau;
}

QString hexa(const QByteArray &octets) { return QString::fromLatin1(octets.toHex()); }

}  // namespace brivo
