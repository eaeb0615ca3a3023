#pragma once

// The drive family of the service's REST API: listing with names still sealed, folders,
// uploads and reads (delegated), and the order of items by their opened names.

#include "core/api/http_client.h"
#include "core/drive/drive_records.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace brivo::drive {

class DriveService final {
public:
    explicit DriveService(std::shared_ptr<HttpClient> client) : client_(std::move(client)) {}

    // Root when no folder is given. Throws BrivoApiError.
    QCoro::Task<DriveListing> lister(std::optional<std::int64_t> folderId = std::nullopt);
    // The name sealed under the drive master key; fails while the keys are locked.
    QCoro::Task<std::optional<std::int64_t>> creerDossier(QString nom,
                                                          std::optional<std::int64_t> parentId = {},
                                                          bool partageProjet = false);
    QCoro::Task<std::optional<std::int64_t>> televerserFichier(
        QString chemin, QString nom, std::optional<std::int64_t> folderId = {},
        std::function<void(double)> progres = {});
    QCoro::Task<QByteArray> dechiffrer(DriveFile fichier, std::function<void(double)> progres = {});

    // Folders then files, each by opened name in UTF-16 code unit order (names that do not
    // open last, by id); each name is opened once.
    static void trierParNom(DriveListing &listing);

private:
    std::shared_ptr<HttpClient> client_;
};

}  // namespace brivo::drive
