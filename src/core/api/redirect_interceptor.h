#pragma once

#include "core/api/http_client.h"

namespace brivo {

// Follows a redirect answer of the principal client to the server's new origin (never from
// https to http) and keeps that origin as the server's address.
class RedirectInterceptor final : public HttpInterceptor {
public:
    QCoro::Task<ErrorOutcome> onError(std::shared_ptr<HttpClient> client, HttpError error) override;
};

}  // namespace brivo
