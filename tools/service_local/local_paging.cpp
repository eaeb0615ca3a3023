#include "local_paging.h"

#include <QUrl>

namespace brivo::local {

namespace {

std::string pageUrl(const HttpRequest &req, const QString &base, qsizetype page)
{
    QUrlQuery query = req.query;
    query.removeAllQueryItems(QStringLiteral("page"));
    if (page > 1)
        query.addQueryItem(QStringLiteral("page"), QString::number(page));
    QUrl url(base + req.path);
    url.setQuery(query);
    return url.toString(QUrl::FullyEncoded).toStdString();
}

}  // namespace

HttpResponse pagedAnswer(const HttpRequest &req, const QString &base, const std::vector<Json> &rows,
                         const Json &extra)
{
    bool ok = false;
    qsizetype size = req.query.queryItemValue(QStringLiteral("page_size")).toInt(&ok);
    if (!ok || size < 1)
        size = kDefaultPageSize;
    size = std::min<qsizetype>(size, kMaxPageSize);
    qsizetype page = 1;
    if (req.query.hasQueryItem(QStringLiteral("page"))) {
        page = req.query.queryItemValue(QStringLiteral("page")).toInt(&ok);
        if (!ok || page < 1)
            return HttpResponse::json(404, {{"detail", "Page invalide."}});
    }
    const qsizetype count = qsizetype(rows.size());
    const qsizetype first = (page - 1) * size;
    if (first >= count && page > 1)
        return HttpResponse::json(404, {{"detail", "Page invalide."}});
    Json results = Json::array();
    for (qsizetype i = first; i < std::min(count, first + size); ++i)
        results.push_back(rows[size_t(i)]);
    Json answer = {{"count", count},
                   {"next", first + size < count ? Json(pageUrl(req, base, page + 1)) : Json(nullptr)},
                   {"previous", page > 1 ? Json(pageUrl(req, base, page - 1)) : Json(nullptr)},
                   {"results", results}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        answer[it.key()] = it.value();
    return HttpResponse::json(200, answer);
}

}  // namespace brivo::local
