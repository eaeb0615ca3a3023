#pragma once

// The receiving side's calls of device linking, on a client of the server being linked (or
// the active server's principal client when none is given).

#include "core/api/http_client.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace brivo {

struct SessionLiee {
    QString access;
    QString refresh;
    QString mode;  // "qr" or "code"
    std::optional<QString> engagement;
};

struct EtatLiaison {
    QString etat;
    std::optional<QByteArray> cleNavigateur;
    std::optional<QByteArray> enveloppe;
    std::optional<QByteArray> nonce;
};

class LiaisonAppareil final {
public:
    LiaisonAppareil() = delete;

    // POST "/accounts/appareil/lier/"; every failure becomes a RefusLiaison.
    static QCoro::Task<SessionLiee> lier(std::shared_ptr<HttpClient> client,
                                         std::optional<QString> code, std::optional<QString> jeton);
    // GET "/accounts/appareil/liaison/"; none on 404, other failures throw HttpError.
    static QCoro::Task<std::optional<EtatLiaison>> etat(std::shared_ptr<HttpClient> client);
    static QCoro::Task<void> poserCleTelephone(QByteArray clePublique,
                                               std::shared_ptr<HttpClient> client);
    // Failures are ignored.
    static QCoro::Task<void> accuserReception(bool ok, std::shared_ptr<HttpClient> client);
    // GET "/chat/crypto/": the account's "public_key", none on 404 or without one.
    static QCoro::Task<std::optional<QString>> clePubliqueDuCompte(
        std::shared_ptr<HttpClient> client);

    // The etat answer's body read as the protocol says (tolerant: bad base64 gives none).
    [[nodiscard]] static EtatLiaison lireEtat(const Json &body);
};

}  // namespace brivo
