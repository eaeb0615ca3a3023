#pragma once

// Public media of the stand-in: the demo workspaces' logos.

#include "local_http_server.h"

#include <optional>

namespace brivo::local {

// GET "/media/logos/<name>.png": a PNG for the demo logos, 404 for other names.
[[nodiscard]] std::optional<HttpResponse> routeImages(const HttpRequest &req);

}  // namespace brivo::local
