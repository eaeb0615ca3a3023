#include "design/components/brivo_resource_list_page.h"

#include "design/components/brivo_button.h"
#include "design/components/brivo_kit_glyphs.h"
#include "design/components/brivo_page.h"
#include "design/components/brivo_tabs.h"
#include "design/components/brivo_recherche.h"
#include "design/components/brivo_states.h"
#include "design/components/brivo_text_label.h"
#include "design/kit/brivo_appareil.h"
#include "design/kit/navigator.h"
#include "design/kit/screen_task.h"
#include "design/theme/brivo_type.h"

#include <QAbstractScrollArea>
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

// The scrolling rows (or grid cells): built when they come into view, laid out by hand, with
// the footer (spinner or count line) after them.
class BrivoResourceListPage::Rows final : public QAbstractScrollArea {
public:
    Rows(BrivoResourceListPage *page) : page_(page)
    {
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        viewport()->setAutoFillBackground(false);
        setAutoFillBackground(false);
        verticalScrollBar()->setSingleStep(24);
        connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this]() {
            place();
            page_->maybeLoadMore();
        });
        footer_ = new QWidget(viewport());
        auto *f = new QVBoxLayout(footer_);
        f->setContentsMargins(0, 12, 0, 16);
        spinner_ = new BrivoSpinner;
        spinner_->setFixedSize(20, 20);
        f->addWidget(spinner_, 0, Qt::AlignHCenter);
        const BrivoTokens t = BrivoTokens::of(page);
        count_ = new BrivoTextLabel(QString(), BrivoType(t).body(t.text3, 0.8));
        count_->setAlignment(Qt::AlignHCenter);
        f->addWidget(count_, 0, Qt::AlignHCenter);
    }

    // Takes the controller's items: appended rows keep their widgets, anything else rebuilds.
    void sync(const std::vector<Json> &items)
    {
        std::size_t keep = 0;
        while (keep < shown_.size() && keep < items.size() && shown_[keep] == items[keep])
            ++keep;
        for (std::size_t i = keep; i < slots_.size(); ++i)
            delete slots_[i].widget;
        slots_.resize(keep);
        shown_.assign(items.begin(), items.end());
        slots_.resize(items.size());
        place();
    }

    void setFooter(bool spinning, const QString &countLine)
    {
        spinner_->setVisible(spinning);
        count_->setText(countLine);
        count_->setVisible(!countLine.isEmpty());
        place();
    }

    void setSelected(std::optional<Json> record)
    {
        selected_ = std::move(record);
        for (std::size_t i = 0; i < slots_.size(); ++i)
            if (slots_[i].widget)
                slots_[i].widget->setProperty("selectionne", selected_ && sameId(shown_[i], *selected_));
        viewport()->update();
    }

    [[nodiscard]] int built() const
    {
        int n = 0;
        for (const Slot &s : slots_)
            n += s.widget ? 1 : 0;
        return n;
    }
    [[nodiscard]] QWidget *widgetAt(int i) const
    {
        return i >= 0 && std::size_t(i) < slots_.size() ? slots_[std::size_t(i)].widget.data() : nullptr;
    }
    [[nodiscard]] QString countText() const { return count_->isVisible() ? count_->text() : QString(); }

    // Lays out the rows in view (and a screen more), building the missing ones.
    void place()
    {
        const BrivoResourceListPage::Options &o = page_->o_;
        const int side = o.inset || o.gridTileWidth ? 16 : 0;
        const int width = viewport()->width() - 2 * side;
        const int top = verticalScrollBar()->value();
        const int bottom = top + viewport()->height() * 2;
        const int gap = o.gridTileWidth ? 16 : (o.dividers ? 1 : 10);
        const int columns = o.gridTileWidth ? gridColumns(width, *o.gridTileWidth) : 1;
        const int cell = columns > 1 ? (width - 16 * (columns - 1)) / columns : width;
        int y = o.inset ? 8 : 4;
        for (std::size_t first = 0; first < slots_.size(); first += std::size_t(columns)) {
            int rowHeight = 0;
            const std::size_t last = std::min(slots_.size(), first + std::size_t(columns));
            const bool inView = y < bottom && y + estimate() >= top - viewport()->height();
            for (std::size_t i = first; i < last; ++i) {
                Slot &s = slots_[i];
                if (!s.widget && inView && o.itemBuilder) {
                    s.widget = o.itemBuilder(shown_[i]);
                    if (s.widget) {
                        s.widget->setParent(viewport());
                        s.widget->setProperty("selectionne", selected_ && sameId(shown_[i], *selected_));
                    }
                }
                if (s.widget)
                    s.height = s.widget->hasHeightForWidth() ? s.widget->heightForWidth(cell)
                                                             : s.widget->sizeHint().height();
                rowHeight = std::max(rowHeight, s.height >= 0 ? s.height : estimate());
            }
            for (std::size_t i = first; i < last; ++i) {
                Slot &s = slots_[i];
                if (!s.widget)
                    continue;
                const int x = side + int(i - first) * (cell + 16);
                s.top = y;
                s.widget->setGeometry(x, y - top, cell, s.height);
                s.widget->setVisible(y < bottom && y + rowHeight >= top - viewport()->height());
            }
            y += rowHeight + (last < slots_.size() ? gap : 0);
        }
        contentEnd_ = y;
        const int footerHeight = footer_->sizeHint().height();
        footer_->setGeometry(0, y - top, viewport()->width(), footerHeight);
        const int total = y + footerHeight;
        verticalScrollBar()->setPageStep(viewport()->height());
        verticalScrollBar()->setRange(0, std::max(0, total - viewport()->height()));
        viewport()->update();
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QAbstractScrollArea::resizeEvent(event);
        place();
        page_->maybeLoadMore();
    }
    void scrollContentsBy(int, int) override {}
    void paintEvent(QPaintEvent *) override
    {
        const BrivoResourceListPage::Options &o = page_->o_;
        const BrivoTokens t = BrivoTokens::of(this);
        QPainter p(viewport());
        p.setRenderHint(QPainter::Antialiasing);
        const int top = verticalScrollBar()->value();
        if (o.inset && !slots_.empty()) {
            const BrivoCardDecoration card = t.carte();
            QRectF box(16, 4 - top, viewport()->width() - 32, contentEnd_ - 4 + 4);
            p.setPen(QPen(card.border.qcolor(), card.borderWidth));
            p.setBrush(card.color.qcolor());
            p.drawRoundedRect(box, card.radius, card.radius);
        }
        for (std::size_t i = 0; i < slots_.size(); ++i) {
            const Slot &s = slots_[i];
            if (!s.widget || !s.widget->isVisible())
                continue;
            const QRect g = s.widget->geometry();
            if (selected_ && sameId(shown_[i], *selected_)) {
                p.setPen(Qt::NoPen);
                p.setBrush(t.brandSelection.qcolor());
                p.drawRoundedRect(QRectF(g).adjusted(4, 0, -4, 0), 10, 10);
            }
            if (o.dividers && !o.gridTileWidth && i + 1 < slots_.size()) {
                p.setPen(QPen(t.line.qcolor(), 1));
                p.drawLine(QPointF(g.left() + 16, g.bottom() + 1.5), QPointF(g.right(), g.bottom() + 1.5));
            }
        }
    }

private:
    struct Slot {
        QPointer<QWidget> widget;
        int height = -1;
        int top = 0;
    };
    [[nodiscard]] int estimate() const
    {
        for (const Slot &s : slots_)
            if (s.height > 0)
                return s.height;
        return 56;
    }

    BrivoResourceListPage *page_;
    std::vector<Json> shown_;
    std::vector<Slot> slots_;
    std::optional<Json> selected_;
    QWidget *footer_ = nullptr;
    BrivoSpinner *spinner_ = nullptr;
    BrivoTextLabel *count_ = nullptr;
    int contentEnd_ = 0;
};

BrivoResourceListPage::BrivoResourceListPage(Options options, QWidget *parent)
    : QWidget(parent), o_(std::move(options)), controller_(o_.controller)
{
    setupLayout();
    if (controller_)
        connect(controller_, &BrivoListController::changed, this, [this]() { onChanged(); });
    auto *down = new QShortcut(QKeySequence(Qt::Key_Down), this, [this]() { voisine(+1); });
    auto *up = new QShortcut(QKeySequence(Qt::Key_Up), this, [this]() { voisine(-1); });
    down->setContext(Qt::WidgetWithChildrenShortcut);
    up->setContext(Qt::WidgetWithChildrenShortcut);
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
    rows_ = new Rows(this);
    bodyLayout_->addWidget(rows_);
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
    QPalette pal = divider_->palette();
    pal.setColor(QPalette::Window, t.line.qcolor());
    divider_->setPalette(pal);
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
    return QString::number(count) + QStringLiteral(" élément") + (count >= 2 ? QStringLiteral("s") : QString());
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
    rows_->sync(c.items());
    QString line;
    if (c.count() && !c.items().empty() && !c.next())
        line = countText(*c.count());
    rows_->setFooter(c.loadingMore(), line);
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
    rows_->setVisible(corps == Corps::Liste);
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
            e.message = QStringLiteral("Rien ne correspond à « ") + controller_->search() + QStringLiteral(" ».");
        }
        stateWidget_ = new BrivoEmptyState(std::move(e));
    }
    bodyLayout_->addWidget(stateWidget_, 1);
}

QWidget *BrivoResourceListPage::bodyWidget() const
{
    return corps_ == Corps::Liste ? static_cast<QWidget *>(rows_) : stateWidget_;
}

QString BrivoResourceListPage::countLine() const { return rows_->countText(); }

int BrivoResourceListPage::builtRows() const { return rows_->built(); }

QWidget *BrivoResourceListPage::rowWidget(int index) const { return rows_->widgetAt(index); }

void BrivoResourceListPage::scrollBy(int dy)
{
    rows_->verticalScrollBar()->setValue(rows_->verticalScrollBar()->value() + dy);
}

void BrivoResourceListPage::maybeLoadMore()
{
    if (!controller_ || corps_ != Corps::Liste || !controller_->next() || controller_->loadingMore())
        return;
    const QScrollBar *bar = rows_->verticalScrollBar();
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
    rows_->setSelected(open_);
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
    rows_->setSelected(std::nullopt);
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
