#include "design/components/brivo_resource_list_page.h"

#include "design/components/brivo_button.h"
#include "design/components/brivo_kit_glyphs.h"
#include "design/components/brivo_list_row.h"
#include "design/components/brivo_page.h"
#include "design/components/brivo_painted_list.h"
#include "design/components/brivo_recherche.h"
#include "design/components/brivo_spinner.h"
#include "design/components/brivo_states.h"
#include "design/components/brivo_tabs.h"
#include "design/components/brivo_text_label.h"
#include "design/kit/brivo_appareil.h"
#include "design/kit/navigator.h"
#include "design/kit/screen_task.h"
#include "design/theme/brivo_type.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollBar>
#include <QShortcut>
#include <QVBoxLayout>

#include <cmath>

namespace brivo {

namespace {

QString idText(const Json &record)
{
    const Json *id = member(record, "id");
    return id ? asText(*id) : QString();
}

bool sameId(const Json &a, const Json &b)
{
    const Json *x = member(a, "id");
    const Json *y = member(b, "id");
    return x && y && *x == *y;
}

}  // namespace

// The widget of an itemBuilder row: rebuilt when it is bound to another record.
class BrivoResourceListPage::Host final : public QWidget {
public:
    explicit Host(std::function<QWidget *(const Json &)> builder) : builder_(std::move(builder))
    {
        auto *l = new QVBoxLayout(this);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(0);
    }
    void bind(const Json &record, bool selected)
    {
        if (!child_ || !(record_ == record)) {
            delete child_;
            record_ = record;
            child_ = builder_(record);
            if (child_)
                layout()->addWidget(child_);
        }
        if (child_)
            child_->setProperty("selectionne", selected);
    }
    [[nodiscard]] QWidget *child() const { return child_; }
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override
    {
        if (!child_)
            return 0;
        return child_->hasHeightForWidth() ? child_->heightForWidth(width)
                                           : child_->sizeHint().height();
    }
    [[nodiscard]] QSize sizeHint() const override { return child_ ? child_->sizeHint() : QSize(); }

private:
    std::function<QWidget *(const Json &)> builder_;
    Json record_;
    QPointer<QWidget> child_;
};

// The controller's records as rows of the painted list: painted from paintedRow, or hosting
// the widget of itemBuilder.
class BrivoResourceListPage::Records final : public BrivoPaintedListModel {
public:
    explicit Records(BrivoResourceListPage *page) : page_(page) {}

    [[nodiscard]] bool painted() const { return bool(page_->o_.paintedRow); }
    [[nodiscard]] const std::vector<Json> *items() const
    {
        return page_->controller_ ? &page_->controller_->items() : nullptr;
    }
    [[nodiscard]] int count() const override { return items() ? int(items()->size()) : 0; }
    [[nodiscard]] int heightFor(int row, int width) const override
    {
        if (!painted())
            return 0;
        return painter_.height(page_->o_.paintedRow((*items())[std::size_t(row)]), width,
                               BrivoTokens::of(page_), brivoEchelleTexte(page_));
    }
    void paint(QPainter &p, const BrivoPaintedRowState &s, const BrivoTokens &t) const override
    {
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(s.rect).adjusted(4, 0, -4, 0);
        p.setPen(Qt::NoPen);
        if (s.selected && page_->open_) {
            p.setBrush(t.brandSelection.qcolor());
            p.drawRoundedRect(box, 10, 10);
        } else if (s.hovered && painted()) {
            p.setBrush(t.fill2.qcolor());
            p.drawRoundedRect(box, 10, 10);
        }
        if (s.current && s.focused) {
            p.setPen(QPen(t.brandLine.qcolor(), 1.5));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(box.adjusted(0.75, 0.75, -0.75, -0.75), 10, 10);
        }
        if (painted())
            painter_.paint(p, page_->o_.paintedRow((*items())[std::size_t(s.row)]), s.rect, t,
                           brivoEchelleTexte(page_));
    }
    [[nodiscard]] QString accessibleText(int row) const override
    {
        if (painted())
            return page_->o_.paintedRow((*items())[std::size_t(row)]).accessibleText();
        auto *host = static_cast<Host *>(page_->list_->rowWidget(row));
        return host && host->child() ? host->child()->accessibleName()
                                     : idText((*items())[std::size_t(row)]);
    }
    [[nodiscard]] int widgetKind(int) const override
    {
        return painted() || !page_->o_.itemBuilder ? 0 : 1;
    }
    [[nodiscard]] QWidget *createWidget(int) override { return new Host(page_->o_.itemBuilder); }
    void bindWidget(QWidget *widget, int row) override
    {
        const Json &record = (*items())[std::size_t(row)];
        static_cast<Host *>(widget)->bind(record, page_->open_ && sameId(record, *page_->open_));
    }
    [[nodiscard]] bool widgetGivesHeight(int) const override { return !painted(); }

    // The controller's splice, told to the list as rows changed, inserted or removed.
    void splice(int first, int removed, int inserted)
    {
        const int same = std::min(removed, inserted);
        if (same > 0)
            emit rowsChanged(first, same);
        if (removed > same)
            emit rowsRemoved(first + same, removed - same);
        if (inserted > same)
            emit rowsInserted(first + same, inserted - same);
    }

private:
    BrivoResourceListPage *page_;
    BrivoRowPainter painter_;
};

BrivoResourceListPage::BrivoResourceListPage(Options options, QWidget *parent)
    : QWidget(parent), o_(std::move(options)), controller_(o_.controller)
{
    setupLayout();
    if (controller_) {
        connect(controller_, &BrivoListController::spliced, this,
                [this](int first, int removed, int inserted) {
                    records_->splice(first, removed, inserted);
                });
        connect(controller_, &BrivoListController::changed, this, [this]() { onChanged(); });
    }
    // In the split layout the arrows open the neighbours wherever the focus is in the page;
    // otherwise they move the list's cursor.
    down_ = new QShortcut(QKeySequence(Qt::Key_Down), this, [this]() { voisine(+1); });
    up_ = new QShortcut(QKeySequence(Qt::Key_Up), this, [this]() { voisine(-1); });
    down_->setContext(Qt::WidgetWithChildrenShortcut);
    up_->setContext(Qt::WidgetWithChildrenShortcut);
    down_->setEnabled(false);
    up_->setEnabled(false);
}

void BrivoResourceListPage::setupList()
{
    records_ = std::make_unique<Records>(this);
    list_ = new BrivoPaintedList;
    const bool grid = o_.gridTileWidth.has_value();
    const int side = o_.inset || grid ? 16 : 0;
    list_->setMargins(QMargins(side, o_.inset ? 8 : 4, side, 0));
    list_->setSpacing(grid ? 16 : (o_.dividers ? 1 : 10));
    list_->setDividers(o_.dividers && !grid, 16);
    list_->setGrid(o_.gridTileWidth, 16);
    if (o_.inset && !grid)
        list_->setBackground([](QPainter &p, const QRectF &rows, const BrivoTokens &t) {
            const BrivoCardDecoration card = t.carte();
            p.setPen(QPen(card.border.qcolor(), card.borderWidth));
            p.setBrush(card.color.qcolor());
            p.drawRoundedRect(rows.adjusted(0, -4, 0, 4), card.radius, card.radius);
        });

    // After the rows: the spinner of the next page, or the count once everything is loaded.
    auto *footer = new QWidget;
    auto *f = new QVBoxLayout(footer);
    f->setContentsMargins(0, 12, 0, 16);
    spinner_ = new BrivoSpinner;
    spinner_->setFixedSize(20, 20);
    f->addWidget(spinner_, 0, Qt::AlignHCenter);
    const BrivoTokens t = BrivoTokens::of(this);
    count_ = new BrivoTextLabel(QString(), BrivoType(t).body(t.text3, 0.8));
    count_->setAlignment(Qt::AlignHCenter);
    f->addWidget(count_, 0, Qt::AlignHCenter);
    spinner_->hide();
    count_->hide();
    list_->setFooter(footer);
    list_->setModel(records_.get());

    connect(list_, &BrivoPaintedList::scrolled, this, [this]() { maybeLoadMore(); });
    connect(list_, &BrivoPaintedList::activated, this, [this](int row) { openRow(row); });
    // Beside the detail pane, the record under the cursor is the one shown.
    connect(list_, &BrivoPaintedList::currentChanged, this, [this](int row) {
        if (split_)
            openRow(row);
    });
}

void BrivoResourceListPage::openRow(int row)
{
    if (!controller_ || !o_.detailBuilder || row < 0
        || std::size_t(row) >= controller_->items().size())
        return;
    launch(this, open(controller_->items()[std::size_t(row)]));
}

void BrivoResourceListPage::syncSelection(bool follow)
{
    int row = -1;
    if (open_ && controller_) {
        const std::vector<Json> &items = controller_->items();
        for (std::size_t i = 0; i < items.size(); ++i)
            if (sameId(items[i], *open_)) {
                row = int(i);
                break;
            }
    }
    if (follow && row >= 0)
        list_->setCurrentRow(row);  // the cursor follows, and the row comes into view
    else
        list_->setSelectedRow(row);
    const auto [first, last] = list_->visibleRows();
    for (int i = std::max(0, first); i <= last; ++i)
        if (auto *host = static_cast<Host *>(list_->rowWidget(i)); host && host->child())
            host->child()->setProperty("selectionne", i == row);
}

BrivoResourceListPage::~BrivoResourceListPage() = default;

void BrivoResourceListPage::setupLayout()
{
    const BrivoTokens t = BrivoTokens::of(this);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    // The list under the page bar: header block, then the rows or a state, at most 720 wide.
    auto *listBody = new QWidget;
    listBody_ = listBody;
    auto *column = new QVBoxLayout(listBody);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (o_.searchable || !o_.quickFilters.empty() || o_.header) {
        auto *head = new QVBoxLayout;
        head->setContentsMargins(16, 8, 16, 10);
        head->setSpacing(0);
        if (o_.header) {
            head->addWidget(o_.header);
            head->addSpacing(12);
        }
        if (o_.searchable) {
            QPointer<BrivoListController> c = controller_;
            search_ = new BrivoRecherche(o_.searchPlaceholder, [c](const QString &text) {
                if (c)
                    c->setSearch(text);
            });
            search_->champ()->setObjectName(QStringLiteral("recherche-liste"));
            head->addWidget(search_);
        }
        if (o_.quickFilters.size() >= 2) {
            BrivoSegmentedTabs::Options tabs;
            for (const BrivoQuickFilter &f : o_.quickFilters)
                tabs.tabs.push_back(BrivoTab{f.label});
            tabs.onChanged = [this](int i) { selectFilter(i); };
            tabs_ = new BrivoSegmentedTabs(tabs);
            if (o_.searchable)
                head->addSpacing(10);
            head->addWidget(tabs_);
        }
        column->addLayout(head);
    }
    bodyLayout_ = new QVBoxLayout;
    bodyLayout_->setContentsMargins(0, 0, 0, 0);
    setupList();
    bodyLayout_->addWidget(list_);
    column->addLayout(bodyLayout_, 1);

    BrivoPage::Options page;
    page.title = o_.title;
    page.primaryAction = o_.primaryAction;
    page.actions = o_.actions;
    page.body = listBody;
    QPointer<BrivoListController> c = controller_;
    page.onRefresh = [c]() {
        if (c)
            launch(c, c->refresh());
    };
    if (search_) {
        QPointer<BrivoRecherche> field(search_);
        page.onSearch = [field]() {
            if (field)
                field->champ()->setFocus(Qt::ShortcutFocusReason);
        };
    }
    listColumn_ = new BrivoPage(page);
    row->addWidget(listColumn_, 1);

    divider_ = new QWidget;
    divider_->setFixedWidth(1);
    divider_->setAutoFillBackground(true);
    brivoSuivreCouleur(divider_, t.line, [d = divider_](const BrivoColor &c) {
        QPalette pal = d->palette();
        pal.setColor(QPalette::Window, c.qcolor());
        d->setPalette(pal);
    });
    row->addWidget(divider_);

    pane_ = new QWidget;
    auto *paneLayout = new QVBoxLayout(pane_);
    paneLayout->setContentsMargins(0, 0, 0, 0);
    BrivoEmptyState::Options empty;
    empty.icon = GlyphePath{glyphe::barreLaterale()};
    empty.title = o_.title;
    empty.message = o_.detailPlaceholder;
    paneEmpty_ = new BrivoEmptyState(empty);
    paneLayout->addWidget(paneEmpty_);
    paneStack_ = new Navigator;
    paneStack_->hide();
    paneLayout->addWidget(paneStack_);
    row->addWidget(pane_, 1);
    divider_->hide();
    pane_->hide();
    showBody(Corps::Chargement);
}

void BrivoResourceListPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (shownOnce_ || !controller_)
        return;
    shownOnce_ = true;
    if (!o_.quickFilters.empty())
        controller_->setQuery(o_.quickFilters.front().query);
    controller_->start();
    onChanged();
}

void BrivoResourceListPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateSplit();
}

void BrivoResourceListPage::updateSplit()
{
    const double media = window() ? window()->width() : width();
    const bool split = o_.detailBuilder && brivoListeDetail(media, width());
    if (split != split_) {
        split_ = split;
        divider_->setVisible(split);
        pane_->setVisible(split);
        up_->setEnabled(split);
        down_->setEnabled(split);
    }
    if (split_) {
        listColumn_->setFixedWidth(int(listColumnWidth(width())));
    } else {
        listColumn_->setMinimumWidth(0);
        listColumn_->setMaximumWidth(QWIDGETSIZE_MAX);
    }
    const int side = split_ ? 0 : std::max(0, int(width() - kContentMaxWidth) / 2);
    listBody_->layout()->setContentsMargins(side, 0, side, 0);
}

double BrivoResourceListPage::listColumnWidth(double width)
{
    return std::clamp(0.38 * width, 340.0, 440.0);
}

int BrivoResourceListPage::gridColumns(double width, double tileWidth)
{
    return std::max(1, int(std::ceil((width + 16) / (tileWidth + 16))));
}

QString BrivoResourceListPage::countText(std::int64_t count)
{
    return QString::number(count) + QStringLiteral(" élément")
           + (count >= 2 ? QStringLiteral("s") : QString());
}

void BrivoResourceListPage::onChanged()
{
    if (!controller_)
        return;
    const BrivoListController &c = *controller_;
    if (c.loading())
        showBody(Corps::Chargement);
    else if (c.error() && c.items().empty())
        showBody(Corps::Erreur);
    else if (c.isEmpty())
        showBody(Corps::Vide);
    else
        showBody(Corps::Liste);
    QString line;
    if (c.count() && !c.items().empty() && !c.next())
        line = countText(*c.count());
    if (spinner_->isHidden() == c.loadingMore() || count_->text() != line
        || count_->isHidden() != line.isEmpty()) {
        spinner_->setVisible(c.loadingMore());
        count_->setText(line);
        count_->setVisible(!line.isEmpty());
        list_->footerChanged();
    }
    syncSelection();
    maybeLoadMore();
}

void BrivoResourceListPage::showBody(Corps corps)
{
    QString key = QString::number(int(corps));
    if (corps == Corps::Erreur && controller_ && controller_->error())
        key += controller_->error()->display();
    if (corps == Corps::Vide && controller_)
        key += controller_->search();
    corps_ = corps;
    if (key == stateKey_)
        return;
    stateKey_ = key;
    delete stateWidget_;
    stateWidget_ = nullptr;
    list_->setVisible(corps == Corps::Liste);
    if (corps == Corps::Liste)
        return;
    if (corps == Corps::Chargement) {
        stateWidget_ = brivoListSkeleton(6, true);
    } else if (corps == Corps::Erreur) {
        QPointer<BrivoListController> c = controller_;
        stateWidget_ = brivoErrorState(controller_->error()->display(), [c]() {
            if (c)
                launch(c, c->refresh());
        });
    } else {
        BrivoEmptyState::Options e;
        e.icon = o_.emptyIcon;
        const QString searched = controller_ ? controller_->search().trimmed() : QString();
        if (searched.isEmpty()) {
            e.title = o_.emptyTitle;
            e.message = o_.emptyText;
            e.actionLabel = o_.emptyActionLabel;
            e.onAction = o_.onEmptyAction;
        } else {
            e.title = QStringLiteral("Aucun résultat");
            e.message = QStringLiteral("Rien ne correspond à « ") + controller_->search()
                        + QStringLiteral(" ».");
        }
        stateWidget_ = new BrivoEmptyState(std::move(e));
    }
    bodyLayout_->addWidget(stateWidget_, 1);
}

QWidget *BrivoResourceListPage::bodyWidget() const
{
    return corps_ == Corps::Liste ? static_cast<QWidget *>(list_) : stateWidget_;
}

QString BrivoResourceListPage::countLine() const
{
    return count_->isHidden() ? QString() : count_->text();
}

int BrivoResourceListPage::builtRows() const { return list_->widgetCount(); }

QWidget *BrivoResourceListPage::rowWidget(int index) const { return list_->rowWidget(index); }

void BrivoResourceListPage::scrollBy(int dy) { list_->scrollBy(dy); }

void BrivoResourceListPage::maybeLoadMore()
{
    if (!controller_ || corps_ != Corps::Liste || !controller_->next()
        || controller_->loadingMore())
        return;
    const QScrollBar *bar = list_->verticalScrollBar();
    if (bar->value() > bar->maximum() - kLoadMoreBeforeEnd)
        launch(controller_, controller_->loadMore());
}

void BrivoResourceListPage::selectFilter(int index)
{
    if (index < 0 || std::size_t(index) >= o_.quickFilters.size() || !controller_)
        return;
    filter_ = index;
    if (tabs_)
        tabs_->setSelected(index);
    controller_->setFilter(o_.quickFilters[std::size_t(index)].query);
}

namespace {

BrivoResourceListPage *nearestPage(QWidget *context)
{
    for (QWidget *w = context; w; w = w->parentWidget())
        if (auto *page = qobject_cast<BrivoResourceListPage *>(w))
            return page;
    return nullptr;
}

}  // namespace

QCoro::Task<QVariant> BrivoResourceListPage::openDetail(QWidget *context, Json record)
{
    BrivoResourceListPage *page = nearestPage(context);
    if (!page || !page->o_.detailBuilder)
        co_return QVariant();
    QVariant result = co_await page->open(std::move(record));
    co_return result;
}

void BrivoResourceListPage::closeDetail(QWidget *context)
{
    BrivoResourceListPage *page = nearestPage(context);
    if (page && page->split_ && page->open_) {
        page->fermer();
        return;
    }
    if (Navigator *nav = Navigator::of(context); nav && nav->canPop())
        nav->pop();
}

void BrivoResourceListPage::choisirFiltre(QWidget *context, int index)
{
    if (BrivoResourceListPage *page = nearestPage(context))
        page->selectFilter(index);
}

QCoro::Task<QVariant> BrivoResourceListPage::open(Json record)
{
    if (!split_) {
        Navigator *nav = Navigator::of(this);
        if (!nav)
            co_return QVariant();
        QPointer<BrivoResourceListPage> self(this);
        auto builder = o_.detailBuilder;
        Route route{QStringLiteral("detail-") + idText(record),
                    [builder, record](const QVariant &) { return builder(record); }};
        QVariant result = co_await nav->push(std::move(route));
        if (self && self->o_.onDetailClosed)
            self->o_.onDetailClosed(record, result);
        co_return result;
    }
    if (open_ && sameId(*open_, record))
        co_return QVariant();
    std::optional<Json> previous = std::exchange(open_, record);
    syncSelection(true);
    paneEmpty_->hide();
    paneStack_->show();
    auto builder = o_.detailBuilder;
    Route route{QStringLiteral("detail-") + idText(record),
                [builder, record](const QVariant &) { return builder(record); }};
    launch(this, paneStack_->resetTo(std::move(route)));
    paneStack_->finishTransition();  // the pane swaps records in place
    if (previous && o_.onDetailClosed)
        o_.onDetailClosed(*previous, QVariant());
    co_return QVariant();
}

void BrivoResourceListPage::fermer()
{
    std::optional<Json> closed = std::exchange(open_, std::nullopt);
    syncSelection();
    paneStack_->hide();
    paneEmpty_->show();
    if (closed && o_.onDetailClosed)
        o_.onDetailClosed(*closed, QVariant());
}

void BrivoResourceListPage::voisine(int step)
{
    if (!split_ || !controller_ || controller_->items().empty() || !o_.detailBuilder)
        return;
    const std::vector<Json> &items = controller_->items();
    int current = -1;
    if (open_)
        for (std::size_t i = 0; i < items.size(); ++i)
            if (sameId(items[i], *open_)) {
                current = int(i);
                break;
            }
    const int target = std::clamp(current + step, 0, int(items.size()) - 1);
    if (target != current)
        launch(this, open(items[std::size_t(target)]));
}

}  // namespace brivo
