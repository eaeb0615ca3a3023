#pragma once

// Page-number paging of list answers: {"count", "next", "previous", "results"}.

#include "local_http_server.h"

#include <vector>

namespace brivo::local {

inline constexpr int kDefaultPageSize = 30;
inline constexpr int kMaxPageSize = 200;

// Pages `rows` by the request's "page" and "page_size"; "next" and "previous" are absolute
// URLs on `base` keeping every other query parameter. A page past the end answers 404.
// `extra` members are appended to the answer object.
[[nodiscard]] HttpResponse pagedAnswer(const HttpRequest &req, const QString &base,
                                       const std::vector<Json> &rows, const Json &extra = Json::object());

}  // namespace brivo::local
