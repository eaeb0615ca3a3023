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

HttpResponse invalidPage() { return HttpResponse::json(404, {{"detail", "Page invalide."}}); }

std::optional<PageSlice> pageSlice(const HttpRequest &req, qsizetype count)
{
    PageSlice slice;
    bool ok = false;
    slice.size = req.query.queryItemValue(QStringLiteral("page_size")).toInt(&ok);
    if (!ok || slice.size < 1)
        slice.size = kDefaultPageSize;
    slice.size = std::min<qsizetype>(slice.size, kMaxPageSize);
    if (req.query.hasQueryItem(QStringLiteral("page"))) {
        slice.page = req.query.queryItemValue(QStringLiteral("page")).toInt(&ok);
        if (!ok || slice.page < 1)
            return std::nullopt;
    }
    slice.first = (slice.page - 1) * slice.size;
    if (slice.first >= count && slice.page > 1)
        return std::nullopt;
    slice.end = std::min(count, slice.first + slice.size);
    return slice;
}

HttpResponse pageAnswer(const HttpRequest &req, const QString &base, qsizetype count,
                        const PageSlice &slice, Json results, const Json &extra)
{
    Json answer = {
        {"count", count},
        {"next", slice.end < count ? Json(pageUrl(req, base, slice.page + 1)) : Json(nullptr)},
        {"previous", slice.page > 1 ? Json(pageUrl(req, base, slice.page - 1)) : Json(nullptr)},
        {"results", std::move(results)}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        answer[it.key()] = it.value();
    return HttpResponse::json(200, answer);
}

HttpResponse pagedAnswer(const HttpRequest &req, const QString &base, const std::vector<Json> &rows,
                         const Json &extra)
{
    const qsizetype count = qsizetype(rows.size());
    const std::optional<PageSlice> slice = pageSlice(req, count);
    if (!slice)
        return invalidPage();
    Json results = Json::array();
    for (qsizetype i = slice->first; i < slice->end; ++i)
        results.push_back(rows[size_t(i)]);
    return pageAnswer(req, base, count, *slice, std::move(results), extra);
}

}  // namespace brivo::local
