#pragma once

// Updates of a collaborative document not yet stored by the service when its session stopped,
// kept sealed with the document's content key in a private folder, one file per server, user
// and document, until the next opening applies them before connecting.

#include "core/json/brivo_json.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

namespace brivo::editors {

class BoiteEnvoiCollab final {
public:
    static constexpr qint64 kMaxOctets = 64 * 1024 * 1024;

    BoiteEnvoiCollab(QString dossier, QString serveur, std::int64_t userId);
    // The outbox of the signed-in user on the active server, under the app's data folder;
    // nullptr when nobody is signed in.
    [[nodiscard]] static std::shared_ptr<BoiteEnvoiCollab> pourSessionActive();

    // Keeps one sealed update {"data", "iv"}; false when it cannot be written.
    bool garder(const QString &module, const QString &documentId, const Json &scelle);
    [[nodiscard]] std::optional<Json> lire(const QString &module, const QString &documentId) const;
    void retirer(const QString &module, const QString &documentId);

private:
    [[nodiscard]] QString chemin(const QString &module, const QString &documentId) const;

    QString dossier_;
    QString serveur_;
    std::int64_t userId_;
};

}  // namespace brivo::editors
