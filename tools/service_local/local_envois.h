#pragma once

// Stand-in endpoints of chunked uploads, of the access banner of list pages, of a downloadable model file and of the card
// processor's payment-method creation.

#include "local_http_server.h"

#include <optional>

namespace brivo::local {

// Routes that need no account: the model file and the card processor. nullopt: not ours.
[[nodiscard]] std::optional<HttpResponse> routeExterieur(const HttpRequest &req);
// Chunked upload and access-banner routes, called once the caller is authenticated.
// nullopt: not ours.
[[nodiscard]] std::optional<HttpResponse> routeEnvois(const HttpRequest &req);

}  // namespace brivo::local
