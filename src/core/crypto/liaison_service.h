#pragma once

// Checking a server before signing in or linking, keeping it among the saved servers, and
// the device session of this computer: registration, conversion of a password session,
// revocation, and the one-time move of every saved server to device sessions.

#include "core/api/http_client.h"
#include "core/json/brivo_json.h"
#include "core/session/user_model.h"
#include "core/storage/app_preferences.h"

#include <QString>

#include <exception>
#include <memory>
#include <optional>
#include <string>

#include <qcoro/qcorotask.h>

namespace brivo {

struct InstanceVerifiee {
    QString url;
    QString name;
    std::optional<QString> logoUrl;
    QString primaryColor = SavedServer::kDefaultColor;
};

// Why linking or sign-in failed: a short code and the French message shown unchanged.
class RefusLiaison final : public std::exception {
public:
    RefusLiaison(QString code, QString message);
    [[nodiscard]] const QString &code() const { return code_; }
    [[nodiscard]] const QString &message() const { return message_; }
    [[nodiscard]] const char *what() const noexcept override { return what_.c_str(); }
    // The refusal of any thrown value; never throws.
    [[nodiscard]] static RefusLiaison depuis(std::exception_ptr error);

    static inline const QString kReseau = QStringLiteral(
        "Impossible de joindre ton espace Brivo DAV. Vérifie ta connexion internet, puis "
        "réessaie.");
    static inline const QString kInattendue =
        QStringLiteral("Une erreur inattendue est survenue. Réessaie dans un instant.");

private:
    QString code_;
    QString message_;
    std::string what_;
};

struct AppareilInfo {
    // The description sent with every device registration and link, computed once.
    [[nodiscard]] static Json lire();
    // The same from explicit readings (nullopt hardware: it could not be read).
    [[nodiscard]] static Json depuis(const QString &version, const QString &build,
                                     const std::optional<QString> &hostName,
                                     const std::optional<QString> &model);
};

class LiaisonService final {
public:
    LiaisonService() = delete;

    // The example space on the service's own domain quoted when an address is not a space.
    [[nodiscard]] static QString exempleAdresse();
    [[nodiscard]] static QString refusInstance();
    static inline const QString kRefusReseauInstance = QStringLiteral(
        "Impossible de joindre ton espace Brivo DAV. Vérifie l’adresse et ta connexion internet.");
    static constexpr int kRevocationMs = 6000;

    // A standalone client of one server: no token refresh, no workspace header.
    [[nodiscard]] static std::shared_ptr<HttpClient> clientPour(
        const QString &url, const std::optional<QString> &access = std::nullopt);

    // Throws RefusLiaison ("instance", "reseau") or the error as it is.
    static QCoro::Task<InstanceVerifiee> verifierInstance(QString address);
    [[nodiscard]] static SavedServer enregistrerInstance(const InstanceVerifiee &instance);
    // The server with a new name, logo or colour; nullopt when nothing changed or the read failed.
    static QCoro::Task<std::optional<SavedServer>> rafraichirIdentite(SavedServer server);
    // "/accounts/me/"; failures become RefusLiaison.
    static QCoro::Task<UserModel> moi(std::shared_ptr<HttpClient> client);
    // Replaces the password session of the active server by a device session; never throws.
    static QCoro::Task<void> convertirSessionMotDePasse(QString serverId);
    // Revokes this device's session; failures and time-outs are ignored.
    static QCoro::Task<void> revoquer(std::shared_ptr<HttpClient> client);
    static QCoro::Task<void> deconnecterAppareil();
};

// The one-time move to device sessions; true when at least one server was signed out.
QCoro::Task<bool> migrerVersConnexionQr();

}  // namespace brivo
