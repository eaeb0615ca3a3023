#pragma once

// A generic record resource for the design system's lists and forms: 5,000 stock articles
// with search, exact-match filters, paging, an OPTIONS field schema covering every field kind
// and field errors in the service's error body.

#include "local_http_server.h"

#include <optional>

namespace brivo::local {

inline constexpr int kArticlesCount = 5000;

// "/api/v1/inventory/articles/..." once the caller is authenticated; nullopt: not ours.
[[nodiscard]] std::optional<HttpResponse> routeArticles(const HttpRequest &req);

}  // namespace brivo::local
