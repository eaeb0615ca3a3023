#pragma once

// What the editors use of the drive: restoring documents from the trash, picking a drive
// folder, and reminding a colleague to enable encryption.

#include "core/json/brivo_json.h"

#include <QString>
#include <optional>

#include <qcoro/qcorotask.h>

class QWidget;

namespace brivo::editors {

class DriveService final {
public:
    DriveService() = delete;
    // Restores items from the trash: documents as {"type": module key, "id": id}.
    static QCoro::Task<void> restaurer(Json documents, Json dossiers = Json::array(),
                                       Json fichiers = Json::array());
    // The user's drive folders {"id", "name", "parent"}.
    static QCoro::Task<std::vector<Json>> dossiers();
};

// The chosen destination: a folder id, or nullopt inside for the drive root; nullopt when
// the sheet was dismissed.
QCoro::Task<std::optional<std::optional<QString>>> pickDriveFolder(QWidget *context,
                                                                   QStringList exclure = {});

// Asks the service to remind a colleague to enable encryption and tells how it went.
QCoro::Task<void> prevenirChiffrement(QWidget *context, std::int64_t userId, QString nom);

}  // namespace brivo::editors
