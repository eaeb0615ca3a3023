#pragma once

// One paged, searchable, filterable list of records of a REST resource for a screen: the
// records loaded so far, the total count, the next page, the loading and error state, and a
// reload when the data-changed bus announces a change in one of its modules.

#include "core/api/brivo_api.h"
#include "core/api/brivo_api_error.h"
#include "core/realtime/donnees_modifiees.h"
#include "core/services/clock.h"

#include <QObject>
#include <QSet>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace brivo {

// What one page request asks for; `next` set means "that page", the rest then unused.
struct BrivoFetchArgs {
    QString search;
    ApiQuery query;
    std::optional<QString> ordering;
    std::optional<QString> next;
};
using BrivoFetch = std::function<QCoro::Task<ApiPage>(BrivoFetchArgs)>;

class BrivoListController final : public QObject {
    Q_OBJECT
public:
    static constexpr int kPageSize = 30;
    static constexpr std::int64_t kSearchDebounceMs = 320;

    explicit BrivoListController(BrivoFetch fetch, QSet<QString> modules = {},
                                 QObject *parent = nullptr);
    ~BrivoListController() override;

    // A controller over BrivoApi::list for resource; the call's query keys win over baseQuery.
    [[nodiscard]] static std::unique_ptr<BrivoListController> resource(
        const QString &resource, ApiQuery baseQuery = {}, QString defaultOrdering = {});
    // Module keys of the data-changed bus that feed a resource (by its first path segment).
    [[nodiscard]] static QSet<QString> modulesDeRessource(const QString &resource);
    // `over` put onto `base`: same keys replaced, new keys appended.
    [[nodiscard]] static ApiQuery merged(ApiQuery base, const ApiQuery &over);

    [[nodiscard]] const std::vector<Json> &items() const { return items_; }
    [[nodiscard]] std::optional<std::int64_t> count() const { return count_; }
    [[nodiscard]] const std::optional<QString> &next() const { return next_; }
    [[nodiscard]] bool loading() const { return loading_; }
    [[nodiscard]] bool loadingMore() const { return loadingMore_; }
    [[nodiscard]] const std::optional<BrivoApiError> &error() const { return error_; }
    [[nodiscard]] const QString &search() const { return search_; }
    [[nodiscard]] const ApiQuery &query() const { return query_; }
    [[nodiscard]] bool started() const { return started_; }
    [[nodiscard]] int generation() const { return generation_; }
    [[nodiscard]] const QSet<QString> &modules() const { return modules_; }
    [[nodiscard]] bool isEmpty() const { return !loading_ && !error_ && items_.empty(); }
    [[nodiscard]] bool disposed() const { return disposed_; }

    // Sets the filter parameters without a reload (the list page, before start).
    void setQuery(ApiQuery query) { query_ = std::move(query); }

    // Subscribes to the data-changed bus and loads the first page; once only.
    void start();
    // Loads the first page again; only the latest of overlapping loads changes the state.
    QCoro::Task<void> refresh();
    // Appends the next page. A page that arrives after a newer first-page load began is
    // dropped: it belongs to a list that is no longer shown.
    QCoro::Task<void> loadMore();
    // New search text; the reload follows 320 ms after the last change.
    void setSearch(const QString &text);
    // New filter parameters: the list empties and reloads at once.
    void setFilter(ApiQuery query);
    // Puts an updated record in place of the item with the same "id".
    void replace(const Json &record);
    // Drops every item with this "id".
    void remove(const Json &id);
    // Ends the subscription and the pending search; later answers change nothing.
    void dispose();

signals:
    void changed();
    // The items changed in one place: `removed` items at `first` gave way to `inserted` ones
    // (a refresh replaces all, a next page appends, replace and remove touch their items).
    // Emitted right after the change, before changed().
    void spliced(int first, int removed, int inserted);

private:
    void notify();
    void splice(int first, int removed, int inserted);

    BrivoFetch fetch_;
    QSet<QString> modules_;
    std::vector<Json> items_;
    std::optional<std::int64_t> count_;
    std::optional<QString> next_;
    bool loading_ = false;
    bool loadingMore_ = false;
    std::optional<BrivoApiError> error_;
    QString search_;
    ApiQuery query_;
    bool started_ = false;
    bool disposed_ = false;
    int generation_ = 0;
    AbonnementDonnees subscription_;
    Timer searchTimer_;
};

}  // namespace brivo
