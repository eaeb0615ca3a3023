#pragma once

// Uploads taken up again after a restart: one record per opened upload of a local file (kept in
// a small JSON file), matched with the server's list of open uploads. A source whose size or
// mtime changed since its upload opened is never encrypted again under that key and IV: the
// server upload is cancelled and the file starts over as a new upload.

#include "core/api/http_client.h"
#include "core/drive/envoi_drive.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <vector>

namespace brivo::drive {

class RepriseEnvois final {
public:
    // `fichier`: where the records live; `instance`: the server they belong to.
    RepriseEnvois(QString fichier, QString instance)
        : fichier_(std::move(fichier)), instance_(std::move(instance))
    {
    }

    void retenir(const EnvoiChiffre &job);
    void oublier(const QString &id);
    // A missing or malformed file reads as an empty list.
    [[nodiscard]] Json lus() const;

    struct Bilan {
        std::vector<Json> resultats;  // finish answers of the uploads completed
        std::vector<Json> autres;     // server uploads this device cannot continue
    };
    // Lists the server's open uploads and completes those this device recorded. A failed list
    // changes nothing.
    QCoro::Task<Bilan> reprendreInterrompus(std::shared_ptr<HttpClient> client);

private:
    void ecrire(const Json &liste) const;
    QString fichier_;
    QString instance_;
};

}  // namespace brivo::drive
