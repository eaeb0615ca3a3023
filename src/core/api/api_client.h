#pragma once

// The HTTP state of the process: the principal client of the active server, clients of other
// saved servers, and the refusals of the service that the app shell listens to.

#include "core/api/http_client.h"
#include "core/api/module_ferme_societe.h"
#include "core/api/refus_projet_gele.h"
#include "core/api/shared_pending.h"
#include "core/storage/app_preferences.h"

#include <QDateTime>
#include <QObject>

#include <functional>
#include <map>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace brivo {

// The service ended this device's session on a server.
struct FinSessionAppareil {
    std::optional<QString> serverId;
    QString code;
};

class ApiClient final : public QObject {
    Q_OBJECT
public:
    static ApiClient &instance();

    // Used when a client is built on an empty address.
    static inline const QString kPlaceholderUrl = QStringLiteral("http://127.0.0.1:8000");
    // Device refresh tokens start with this prefix.
    static inline const QString kDeviceTokenPrefix = QStringLiteral("dvc_");
    static inline const QString kRefreshPath = QStringLiteral("/accounts/refresh/");

    // Reads the active server and builds the principal client; emits activeServerChanged.
    static void init();
    // The one switch of the active server (nullopt id: an address without a saved server):
    // stores the address and the active id, sets ActiveServerState (id and the workspace
    // remembered for it), rebuilds the principal client, then emits activeServerChanged once.
    static void updateBaseUrl(const QString &address, const std::optional<QString> &serverId);
    // The saved server made active by the last init or switch; nullopt when the address has
    // no saved server.
    [[nodiscard]] const std::optional<SavedServer> &activeServer() const { return activeServer_; }
    // The client of a saved server (the principal one for the active server).
    [[nodiscard]] static std::shared_ptr<HttpClient> pour(const SavedServer &server);
    // The principal client; nullptr before init.
    [[nodiscard]] static std::shared_ptr<HttpClient> clientPrincipal();
    // Records a new canonical address of the active server.
    static void persistCanonicalOrigin(const QString &origin);

    [[nodiscard]] static std::optional<QDateTime> expirationJwt(const QString &token);
    [[nodiscard]] static std::optional<Json> utilisateurJwt(const QString &token);
    [[nodiscard]] static std::optional<Json> claimJwt(const QString &token, const char *claim);

    // An access token of the active server fresh enough to open a socket.
    static QCoro::Task<std::optional<QString>> jetonFrais(bool forcer = false);
    // The AI and assistant routes always work at company level.
    [[nodiscard]] static bool routeEntreprise(const QString &path);

    // Refreshes the tokens of a server once for every caller; the new access token or nullopt.
    static QCoro::Task<std::optional<QString>> refresh(std::shared_ptr<HttpClient> client,
                                                       std::optional<QString> serverId);

    // Returns the freeze notice of the current project, when one is known.
    using AvisProjetGele = std::function<std::optional<QString>()>;
    static void setAvisProjetGele(AvisProjetGele hook)
    {
        instance().avisProjetGele_ = std::move(hook);
    }
    [[nodiscard]] static std::optional<QString> avisProjetGele();

    [[nodiscard]] const std::optional<FinSessionAppareil> &sessionTerminee() const
    {
        return sessionTerminee_;
    }
    [[nodiscard]] const std::optional<RefusProjetGele> &projetGele() const { return projetGele_; }
    [[nodiscard]] const std::optional<ModuleFermeSociete> &moduleFerme() const
    {
        return moduleFerme_;
    }
    void publierSessionTerminee(FinSessionAppareil fin);
    void publierProjetGele(RefusProjetGele refus);
    void publierModuleFerme(ModuleFermeSociete refus);

    [[nodiscard]] QNetworkAccessManager *transport() const { return transport_; }
    // Back to the state before init (tests).
    static void reset();

signals:
    // After init and after each switch, once everything above is in place.
    void activeServerChanged();
    void sessionTermineeChanged();
    void projetGeleChanged();
    void moduleFermeChanged();

private:
    ApiClient();
    static std::shared_ptr<HttpClient> build(const QString &address,
                                             std::optional<QString> serverId, bool principal);
    void activer(const QString &address, std::optional<QString> serverId,
                 std::optional<SavedServer> saved);
    static QCoro::Task<void> finDeSessionAppareil(std::optional<QString> serverId, QString code);
    static QCoro::Task<std::optional<QString>> runRefresh(std::shared_ptr<HttpClient> client,
                                                          std::optional<QString> serverId);

    QNetworkAccessManager *transport_;
    std::shared_ptr<HttpClient> principal_;
    std::optional<SavedServer> activeServer_;
    std::map<QString, std::shared_ptr<HttpClient>> autres_;
    std::map<QString, std::shared_ptr<SharedPending<std::optional<QString>>>> enCours_;
    std::optional<FinSessionAppareil> sessionTerminee_;
    std::optional<RefusProjetGele> projetGele_;
    std::optional<ModuleFermeSociete> moduleFerme_;
    AvisProjetGele avisProjetGele_;
};

}  // namespace brivo
