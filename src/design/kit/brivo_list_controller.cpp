#include "design/kit/brivo_list_controller.h"

#include "design/kit/screen_task.h"

#include <QPointer>

#include <algorithm>

namespace brivo {

BrivoListController::BrivoListController(BrivoFetch fetch, QSet<QString> modules, QObject *parent)
    : QObject(parent), fetch_(std::move(fetch)), modules_(std::move(modules))
{
}

BrivoListController::~BrivoListController() { dispose(); }

std::unique_ptr<BrivoListController> BrivoListController::resource(const QString &resource,
                                                                   ApiQuery baseQuery,
                                                                   QString defaultOrdering)
{
    BrivoFetch fetch = [resource, baseQuery, defaultOrdering](BrivoFetchArgs args) {
        ListOptions options;
        options.search = args.search;
        options.ordering = args.ordering.value_or(defaultOrdering);
        options.query = merged(baseQuery, args.query);
        options.pageSize = kPageSize;
        options.nextUrl = args.next.value_or(QString());
        return BrivoApi::instance().list(resource, std::move(options));
    };
    return std::make_unique<BrivoListController>(std::move(fetch), modulesDeRessource(resource));
}

QSet<QString> BrivoListController::modulesDeRessource(const QString &resource)
{
    const QString first = resource.section(QLatin1Char('/'), 0, 0);
    static const QHash<QString, QSet<QString>> table = {
        {QStringLiteral("billing"), {QStringLiteral("billing")}},
        {QStringLiteral("crm"), {QStringLiteral("crm"), QStringLiteral("billing")}},
        {QStringLiteral("feedback"), {QStringLiteral("feedback")}},
        {QStringLiteral("inventory"),
         {QStringLiteral("inventory"), QStringLiteral("production"), QStringLiteral("shop")}},
        {QStringLiteral("shop"), {QStringLiteral("shop"), QStringLiteral("orders")}},
        {QStringLiteral("orders"), {QStringLiteral("shop"), QStringLiteral("orders")}},
        {QStringLiteral("emails"), {QStringLiteral("mailer")}},
        {QStringLiteral("mailer"), {QStringLiteral("mailer")}},
        {QStringLiteral("billetterie"), {QStringLiteral("billetterie")}},
        {QStringLiteral("agenda"), {QStringLiteral("calendar")}},
        {QStringLiteral("kanban"), {QStringLiteral("kanban")}},
        {QStringLiteral("visio"), {QStringLiteral("visioconferences")}},
        {QStringLiteral("signature"), {QStringLiteral("signature")}},
        {QStringLiteral("website"), {QStringLiteral("website")}},
        {QStringLiteral("automations"),
         {QStringLiteral("automations"), QStringLiteral("ai_assistant")}},
        {QStringLiteral("studio"), {QStringLiteral("studio")}},
        {QStringLiteral("reseaux"),
         {QStringLiteral("reseaux_sociaux"), QStringLiteral("reseaux_sociaux_publier")}},
        {QStringLiteral("users"), {QStringLiteral("users_management")}},
    };
    return table.value(first);
}

ApiQuery BrivoListController::merged(ApiQuery base, const ApiQuery &over)
{
    for (const auto &item : over) {
        auto it = std::find_if(base.begin(), base.end(),
                               [&item](const auto &b) { return b.first == item.first; });
        if (it != base.end())
            it->second = item.second;
        else
            base.append(item);
    }
    return base;
}

void BrivoListController::notify()
{
    if (!disposed_)
        emit changed();
}

void BrivoListController::splice(int first, int removed, int inserted)
{
    if (!disposed_ && (removed > 0 || inserted > 0))
        emit spliced(first, removed, inserted);
}

void BrivoListController::start()
{
    if (started_ || disposed_)
        return;
    started_ = true;
    QPointer<BrivoListController> self(this);
    subscription_ = DonneesModifiees::instance().ecouter(modules_, [self]() {
        if (self)
            launch(self, self->refresh());
    });
    launch(this, refresh());
}

QCoro::Task<void> BrivoListController::refresh()
{
    const int mine = ++generation_;
    loading_ = items_.empty();
    error_.reset();
    notify();
    QPointer<BrivoListController> self(this);
    BrivoFetchArgs args{search_, query_, std::nullopt, std::nullopt};
    std::optional<ApiPage> page;
    std::optional<BrivoApiError> failure;
    try {
        page = co_await fetch_(std::move(args));
    } catch (...) {
        failure = BrivoApiError::from(std::current_exception());
    }
    if (!self || self->disposed_ || self->generation_ != mine)
        co_return;
    if (page) {
        const int before = int(items_.size());
        items_ = std::move(page->items);
        count_ = page->count;
        next_ = page->next;
        splice(0, before, int(items_.size()));
    } else {
        error_ = std::move(failure);
    }
    loading_ = false;
    notify();
}

QCoro::Task<void> BrivoListController::loadMore()
{
    if (loadingMore_ || !next_ || disposed_)
        co_return;
    const int mine = generation_;
    loadingMore_ = true;
    notify();
    QPointer<BrivoListController> self(this);
    BrivoFetchArgs args;
    args.next = next_;
    std::optional<ApiPage> page;
    try {
        page = co_await fetch_(std::move(args));
    } catch (...) {
        // A failed next page is retried by the next scroll; nothing to show.
    }
    if (!self || self->disposed_)
        co_return;
    loadingMore_ = false;
    if (page && generation_ == mine) {
        const int before = int(items_.size());
        items_.insert(items_.end(), std::make_move_iterator(page->items.begin()),
                      std::make_move_iterator(page->items.end()));
        next_ = page->next;
        splice(before, 0, int(items_.size()) - before);
    }
    notify();
}

void BrivoListController::setSearch(const QString &text)
{
    search_ = text;
    QPointer<BrivoListController> self(this);
    searchTimer_.start(kSearchDebounceMs, [self]() {
        if (self)
            launch(self, self->refresh());
    });
}

void BrivoListController::setFilter(ApiQuery query)
{
    query_ = std::move(query);
    const int before = int(items_.size());
    items_.clear();
    splice(0, before, 0);
    launch(this, refresh());
}

void BrivoListController::replace(const Json &record)
{
    const Json *id = member(record, "id");
    if (!id)
        return;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        const Json *itemId = member(items_[i], "id");
        if (itemId && *itemId == *id) {
            items_[i] = record;
            splice(int(i), 1, 1);
            notify();
            return;
        }
    }
}

void BrivoListController::remove(const Json &id)
{
    // Runs of matching items, removed from the back so that each splice's indexes hold.
    auto matches = [&id](const Json &item) {
        const Json *itemId = member(item, "id");
        return itemId && *itemId == id;
    };
    for (std::size_t end = items_.size(); end > 0;) {
        if (!matches(items_[end - 1])) {
            --end;
            continue;
        }
        std::size_t first = end - 1;
        while (first > 0 && matches(items_[first - 1]))
            --first;
        items_.erase(items_.begin() + std::ptrdiff_t(first), items_.begin() + std::ptrdiff_t(end));
        splice(int(first), int(end - first), 0);
        end = first;
    }
    notify();
}

void BrivoListController::dispose()
{
    if (disposed_)
        return;
    disposed_ = true;
    subscription_.cancel();
    searchTimer_.stop();
}

}  // namespace brivo
