#pragma once

// The authentication interceptor of every client: bearer token and workspace header on the
// way out; on the way back, one shared token refresh on 401, the end of a revoked device
// session, and the service's refusals (frozen project, closed application, AI consent).

#include "core/api/http_client.h"

#include <optional>

namespace brivo {

class AuthInterceptor final : public HttpInterceptor {
public:
    explicit AuthInterceptor(std::optional<QString> serverId) : serverId_(std::move(serverId)) {}

    QCoro::Task<HttpRequest> onRequest(HttpRequest request) override;
    QCoro::Task<ErrorOutcome> onError(std::shared_ptr<HttpClient> client, HttpError error) override;

    [[nodiscard]] const std::optional<QString> &serverId() const { return serverId_; }

    // The server's stored tokens; nullopt also when the keychain cannot be read.
    static QCoro::Task<std::optional<QString>> storedAccessToken(std::optional<QString> serverId);
    static QCoro::Task<std::optional<QString>> storedRefreshToken(std::optional<QString> serverId);

private:
    [[nodiscard]] bool estActif() const;
    // The AI-consent step; nullopt when the error is not a consent refusal.
    QCoro::Task<std::optional<ErrorOutcome>> accordIA(std::shared_ptr<HttpClient> client,
                                                      HttpError error);

    std::optional<QString> serverId_;
};

}  // namespace brivo
