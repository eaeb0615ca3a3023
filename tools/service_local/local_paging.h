#pragma once

// Page-number paging of list answers: {"count", "next", "previous", "results"}.

#include <optional>
#include <vector>

#include "local_http_server.h"

namespace brivo::local {

inline constexpr int kDefaultPageSize = 30;
inline constexpr int kMaxPageSize = 200;

// The rows [first, end) of the page that the request's "page" and "page_size" ask for among
// `count` rows; nullopt when the page is invalid or past the end (answer 404).
struct PageSlice {
    qsizetype page = 1;
    qsizetype size = kDefaultPageSize;
    qsizetype first = 0;
    qsizetype end = 0;
};
[[nodiscard]] std::optional<PageSlice> pageSlice(const HttpRequest &req, qsizetype count);

// The answer of one page whose `results` are already cut; "next" and "previous" are absolute
// URLs on `base` keeping every other query parameter. `extra` members are appended.
[[nodiscard]] HttpResponse pageAnswer(const HttpRequest &req, const QString &base, qsizetype count,
                                      const PageSlice &slice, Json results,
                                      const Json &extra = Json::object());

// Pages `rows` as above; a page past the end answers 404.
[[nodiscard]] HttpResponse pagedAnswer(const HttpRequest &req, const QString &base,
                                       const std::vector<Json> &rows,
                                       const Json &extra = Json::object());

[[nodiscard]] HttpResponse invalidPage();

}  // namespace brivo::local
