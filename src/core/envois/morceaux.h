#pragma once

// Helpers shared by chunked uploads: which chunks remain, a bounded pool of parallel senders,
// retries of transient HTTP failures, reading one plain chunk with its digest off the UI
// thread, and lowercase hex. Chunk sizes, paths and encryption belong to the callers.

#include "core/api/http_types.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <string>

namespace brivo {

// A file that cannot be read, or that changed during a transfer.
class ErreurFichier final : public std::exception {
public:
    explicit ErreurFichier(QString message)
        : message_(std::move(message)), what_(message_.toStdString())
    {
    }
    [[nodiscard]] const QString &message() const { return message_; }
    [[nodiscard]] const char *what() const noexcept override { return what_.c_str(); }

private:
    QString message_;
    std::string what_;
};

inline const QString kFichierChange = QStringLiteral("Le fichier a changé pendant l’envoi.");

struct MorceauClair {
    QByteArray octets;
    QString sha256;  // lowercase hex
};

// The numbers 0 … count−1 not in `envoyes`, ascending.
[[nodiscard]] QList<int> morceauxAFaire(int count, const QSet<int> &envoyes);

// Sends the listed chunks with at most 3 in flight. A worker stops when `continuer` answers
// false, when the list is exhausted or when its sender fails; the call fails with the first
// error once every worker has stopped.
QCoro::Task<> envoyerMorceauxEnParallele(QList<int> numeros, std::function<bool()> continuer,
                                         std::function<QCoro::Task<>(int)> envoyer);

// Runs `operation`, retrying transient HTTP failures (no answer, 408, 429, 500, 502, 503, 504)
// for as long as `actif` holds, after "retry-after" or 2, 4, 8 … 60 s. Other HTTP answers
// become BrivoApiError; a pause during the wait becomes a cancellation with reason "pause".
QCoro::Task<HttpResponse> rejouerSiPassager(std::function<QCoro::Task<HttpResponse>()> operation,
                                            std::function<bool()> actif);

// Reads chunk `numero` of a file whose size was `tailleFichier` when the transfer began, and
// digests it, on a worker thread. Throws ErreurFichier.
QCoro::Task<MorceauClair> lireMorceauClair(QString chemin, qint64 numero, qint64 tailleFichier,
                                           qint64 tailleMorceau);

// Each byte as two lowercase hexadecimal digits.
[[nodiscard]] QString hexa(const QByteArray &octets);

}  // namespace brivo
