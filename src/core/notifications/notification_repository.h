#pragma once

// The service's notification endpoints. Each call takes a client, by default the principal
// one; transport and HTTP failures reach the caller as HttpError.

#include "core/api/http_client.h"

#include <qcoro/qcorotask.h>

#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <utility>

namespace brivo {

class NotificationRepository final {
public:
    NotificationRepository() = delete;
    using Client = std::shared_ptr<HttpClient>;

    static QCoro::Task<std::int64_t> fetchUnreadCount(bool centre = false, Client client = {});
    static QCoro::Task<Json> registerDeviceToken(QString token, QString deviceName, bool cumulee,
                                                 Client client = {});
    static QCoro::Task<std::optional<std::int64_t>> markRead(QList<std::int64_t> ids,
                                                             Client client = {});
    static QCoro::Task<void> marquerConversationLue(Client client, bool groupe,
                                                    std::int64_t conversationId);
    // Transport and HTTP failures are ignored.
    static QCoro::Task<void> unregisterDeviceTokens(QStringList tokens);

    // The centre.
    static QCoro::Task<Json> fetchCentreRaw();
    // (count, centre) of the answer.
    static QCoro::Task<std::pair<std::optional<std::int64_t>, std::optional<std::int64_t>>>
    toutLireDuCentre();

    // Settings.
    static QCoro::Task<Json> fetchReglages();
    static QCoro::Task<Json> enregistrerReglages(std::optional<Json> types,
                                                 std::optional<Json> societes,
                                                 std::optional<Json> boites);
    static QCoro::Task<Json> appliquerPrereglage(QString cle);
    static QCoro::Task<Json> fetchAppareils();
    static inline const QString kTestEchoue =
        QStringLiteral("La notification de test n’a pas pu être envoyée.");
    // (ok, message); an HTTP failure gives (false, its message); other failures throw.
    static QCoro::Task<std::pair<bool, QString>> envoyerTest();

    // Sends a request with a JSON body through a client (principal by default).
    static QCoro::Task<HttpResponse> envoyer(QByteArray method, QString path, HttpBody body,
                                             Client client = {});
    [[nodiscard]] static Client ou(Client client);
};

}  // namespace brivo
