#pragma once

// The vault's requests on the principal client of the active server; failures throw
// (HttpError, BrivoApiError, ReponseIllisible for an answer of the wrong form).

#include "features/vault/coffre_modele.h"

#include <QByteArray>

#include <qcoro/qcorotask.h>

namespace brivo::vault {

class CoffreApi final {
public:
    CoffreApi() = delete;
    static QCoro::Task<ListeCoffres> coffres();
    // The new folder's id.
    static QCoro::Task<std::int64_t> creer(Json bundle);
    static QCoro::Task<Json> coffre(std::int64_t id);
    static QCoro::Task<void> ajouter(std::int64_t coffre, QString type, Json scelle);
    static QCoro::Task<void> remplacer(std::int64_t coffre, std::int64_t entree, Json scelle);
    static QCoro::Task<void> supprimer(std::int64_t coffre, std::int64_t entree);
    // The sealed attached file, as raw bytes.
    static QCoro::Task<QByteArray> fichier(std::int64_t coffre, std::int64_t entree);
    static QCoro::Task<std::vector<VaultUser>> utilisateurs();
    static QCoro::Task<void> partager(std::int64_t coffre, std::int64_t destinataire, Json scelle);
};

}  // namespace brivo::vault
