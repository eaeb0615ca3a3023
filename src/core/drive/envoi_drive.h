#pragma once

// One encrypted upload of a local file to the drive: opened with its sealed name and key, sent
// in 8-unit chunks (at most three in flight, transient failures retried), resumed from the
// chunks the server already holds, then finished. The job keeps what a resumption needs.

#include "core/api/http_client.h"
#include "core/crypto/secret_bytes.h"

#include <QDateTime>
#include <QString>

#include <qcoro/qcorotask.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace brivo::drive {

class RepriseEnvois;

struct EnvoiChiffre {
    QString chemin;
    QString nom;
    QString mime = QStringLiteral("application/octet-stream");
    std::optional<std::int64_t> folderId;
    std::optional<QString> reservation;
    // Set when opened.
    QString id;
    SecretBytes cle;
    QString cleScellee;  // the file key sealed for the owner, and its nonce
    QString nonceCle;
    QByteArray iv;
    std::int64_t taille = 0;  // plain size when opened
    QDateTime modifie;        // source mtime when opened
    std::int64_t nbMorceaux = 0;
    std::int64_t octetsEnvoyes = 0;
    std::atomic<bool> actif{true};
};

class EnvoisDrive final {
public:
    EnvoisDrive() = delete;
    // The open body, key by key in the service's order ("reservation" only when set).
    [[nodiscard]] static Json corpsOuverture(const EnvoiChiffre &job, const Json &nomEtCle);
    // Opens (when the job has no id), resynchronises, sends the missing chunks and finishes;
    // the finish answer's "resultat". A source whose size or mtime changed since it was opened
    // fails with the changed-file error and is never encrypted again under that key and IV.
    static QCoro::Task<Json> envoyer(std::shared_ptr<HttpClient> client,
                                     std::shared_ptr<EnvoiChiffre> job,
                                     std::function<void(double)> progres = {});
    // Where opened jobs are remembered until finished or cancelled (none: not remembered).
    static void setReprise(std::shared_ptr<RepriseEnvois> reprise);
    [[nodiscard]] static std::shared_ptr<RepriseEnvois> reprise();
    // Cancels the server side of an opened job (failures ignored).
    static QCoro::Task<> annuler(std::shared_ptr<HttpClient> client,
                                 std::shared_ptr<EnvoiChiffre> job);
};

}  // namespace brivo::drive
