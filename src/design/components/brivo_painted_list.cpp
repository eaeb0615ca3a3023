#include "design/components/brivo_painted_list.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "design/components/brivo_painted_list_accessible.h"
#include "design/kit/brivo_motion.h"
#include "design/theme/brivo_app_style.h"
#include "design/theme/brivo_theme.h"

namespace brivo {

namespace {

constexpr int kTickMs = 16;

}  // namespace

BrivoPaintedList::BrivoPaintedList(QWidget *parent) : QAbstractScrollArea(parent)
{
    installPaintedListAccessibility();
    BrivoAppStyle::installer();
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    viewport()->setMouseTracking(true);
    verticalScrollBar()->setSingleStep(24);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (syncingBar_)
            return;
        anim_.stop();
        setScroll(value);
        relayout();
    });
    connect(&BrivoTheme::instance(), &BrivoTheme::changed, this, [this]() {
        // A theme may change fonts (bold text): heights are measured again.
        lines_.invalidateAll();
        estimateSet_ = false;
        relayout();
    });
}

BrivoPaintedList::~BrivoPaintedList() { clearAccessibleRows(); }

void BrivoPaintedList::setModel(BrivoPaintedListModel *model)
{
    if (model_ == model)
        return;
    if (model_)
        disconnect(model_, nullptr, this, nullptr);
    releaseAll();
    model_ = model;
    if (model_) {
        connect(model_, &BrivoPaintedListModel::rowsInserted, this, &BrivoPaintedList::onInserted);
        connect(model_, &BrivoPaintedListModel::rowsRemoved, this, &BrivoPaintedList::onRemoved);
        connect(model_, &BrivoPaintedListModel::rowsChanged, this, &BrivoPaintedList::onChanged);
        connect(model_, &BrivoPaintedListModel::modelReset, this, &BrivoPaintedList::onReset);
        connect(model_, &QObject::destroyed, this, [this]() { onReset(); });
    }
    onReset();
}

void BrivoPaintedList::setMargins(const QMargins &margins)
{
    const bool atTop = anchor_ == 0 && anchorDelta_ <= 0;
    margins_ = margins;
    if (atTop)
        anchorDelta_ = -margins_.top();
    relayout();
}

void BrivoPaintedList::setSpacing(int spacing)
{
    spacing_ = std::max(0, spacing);
    lines_.invalidateAll();
    estimateSet_ = false;
    relayout();
}

void BrivoPaintedList::setDividers(bool on, int indent)
{
    dividers_ = on;
    dividerIndent_ = indent;
    viewport()->update();
}

void BrivoPaintedList::setGrid(std::optional<double> tileWidth, int gap)
{
    tileWidth_ = tileWidth;
    gridGap_ = gap;
    relayout();
}

void BrivoPaintedList::setBackground(
    std::function<void(QPainter &, const QRectF &, const BrivoTokens &)> paint)
{
    background_ = std::move(paint);
    viewport()->update();
}

void BrivoPaintedList::setFooter(QWidget *footer)
{
    delete footer_;
    footer_ = footer;
    if (footer_)
        footer_->setParent(viewport());
    footerChanged();
}

void BrivoPaintedList::footerChanged()
{
    footerHeight_ = footer_ && !footer_->isHidden() ? footer_->sizeHint().height() : 0;
    relayout();
}

// ---- geometry ----------------------------------------------------------------------------

int BrivoPaintedList::lineCount() const
{
    const int n = model_ ? model_->count() : 0;
    return (n + columns_ - 1) / columns_;
}

std::int64_t BrivoPaintedList::lineTop(int line) const
{
    return margins_.top() + lines_.offset(line);
}

std::int64_t BrivoPaintedList::contentHeight() const
{
    const std::int64_t rows = lineCount() > 0 ? lines_.total() - spacing_ : 0;
    return margins_.top() + rows + footerHeight_ + margins_.bottom();
}

std::int64_t BrivoPaintedList::maxScroll() const
{
    return std::max<std::int64_t>(0, contentHeight() - viewport()->height());
}

int BrivoPaintedList::scrollY() const { return int(lineTop(anchor_) + anchorDelta_); }

void BrivoPaintedList::setScroll(std::int64_t y)
{
    y = std::clamp<std::int64_t>(y, 0, maxScroll());
    const int n = lineCount();
    anchor_ = n == 0 ? 0 : std::clamp(lines_.rowAt(y - margins_.top()), 0, n - 1);
    anchorDelta_ = y - lineTop(anchor_);
}

void BrivoPaintedList::setWidth()
{
    const int avail = viewport()->width() - margins_.left() - margins_.right();
    int columns = 1;
    int cell = avail;
    if (tileWidth_ && *tileWidth_ > 0) {
        columns = std::max(1, int(std::ceil((avail + gridGap_) / (*tileWidth_ + gridGap_))));
        cell = columns > 1 ? (avail - gridGap_ * (columns - 1)) / columns : avail;
    }
    cell = std::max(1, cell);
    if (columns != columns_) {
        const int firstItem = anchor_ * columns_;
        columns_ = columns;
        releaseAll();
        lines_.reset(lineCount());
        anchor_ = firstItem / columns_;
        anchorDelta_ = anchor_ == 0 ? -margins_.top() : 0;
        cellWidth_ = -1;
    }
    if (cell != cellWidth_) {
        cellWidth_ = cell;
        lines_.invalidateAll();
        estimateSet_ = false;
    }
}

void BrivoPaintedList::measureLine(int line)
{
    const int n = model_->count();
    int h = 0;
    for (int c = 0; c < columns_; ++c) {
        const int row = line * columns_ + c;
        if (row >= n)
            break;
        int rh = 0;
        if (model_->widgetGivesHeight(row)) {
            if (QWidget *w = bind(row))
                rh =
                    w->hasHeightForWidth() ? w->heightForWidth(cellWidth_) : w->sizeHint().height();
        } else {
            rh = model_->heightFor(row, cellWidth_);
        }
        h = std::max(h, rh);
    }
    lines_.setHeight(line, h + spacing_);
    if (!estimateSet_) {
        // Rows not measured yet count as the first one measured at this width.
        lines_.setEstimate(h + spacing_);
        estimateSet_ = true;
    }
}

QRect BrivoPaintedList::cellRect(int row, std::int64_t lineTopInView, int lineHeight) const
{
    const int column = row % columns_;
    const int x = margins_.left() + column * (cellWidth_ + gridGap_);
    return QRect(x, int(lineTopInView), cellWidth_, lineHeight);
}

void BrivoPaintedList::relayout()
{
    firstLine_ = lastLine_ = -1;
    const int vh = viewport()->height();
    if (model_ && viewport()->width() > 0) {
        setWidth();
        const int lines = lineCount();
        for (int pass = 0; lines > 0 && pass < 4; ++pass) {
            anchor_ = std::clamp(anchor_, 0, lines - 1);
            // Settle on the measured line that holds the view's top.
            while (true) {
                if (!lines_.measured(anchor_))
                    measureLine(anchor_);
                const int h = lines_.height(anchor_);
                if (anchorDelta_ >= h && anchor_ + 1 < lines) {
                    anchorDelta_ -= h;
                    ++anchor_;
                } else if (anchorDelta_ < 0 && anchor_ > 0) {
                    --anchor_;
                    if (!lines_.measured(anchor_))
                        measureLine(anchor_);
                    anchorDelta_ += lines_.height(anchor_);
                } else {
                    break;
                }
            }
            // Measure down to the view's bottom.
            std::int64_t y = -anchorDelta_;
            int line = anchor_;
            while (line < lines && y < vh) {
                if (!lines_.measured(line))
                    measureLine(line);
                y += lines_.height(line);
                ++line;
            }
            firstLine_ = anchor_;
            lastLine_ = line - 1;
            // Rows measured shorter than estimated can leave the view past the end.
            const std::int64_t max = maxScroll();
            if (scrollY() <= max)
                break;
            setScroll(max);
        }
    }
    if (lineCount() == 0)
        setScroll(scrollY());
    syncingBar_ = true;
    QScrollBar *bar = verticalScrollBar();
    bar->setPageStep(vh);
    bar->setRange(0, int(maxScroll()));
    bar->setValue(scrollY());
    syncingBar_ = false;
    placeWidgets();
    if (footer_) {
        const std::int64_t rowsEnd =
            lineCount() > 0 ? lineTop(lineCount()) - spacing_ : margins_.top();
        footer_->setGeometry(0, int(rowsEnd - scrollY()), viewport()->width(), footerHeight_);
    }
    viewport()->update();
    emit scrolled();
}

// ---- row widgets -------------------------------------------------------------------------

QWidget *BrivoPaintedList::bind(int row)
{
    for (const Live &l : live_)
        if (l.row == row)
            return l.widget;
    const int kind = model_->widgetKind(row);
    if (kind <= 0)
        return nullptr;
    QWidget *w = nullptr;
    std::vector<QWidget *> &idle = pool_[kind];
    if (!idle.empty()) {
        w = idle.back();
        idle.pop_back();
    } else {
        w = model_->createWidget(kind);
        if (!w)
            return nullptr;
        w->setParent(viewport());
    }
    model_->bindWidget(w, row);
    live_.push_back({row, kind, w});
    return w;
}

void BrivoPaintedList::release(std::size_t index)
{
    const Live l = live_[index];
    live_.erase(live_.begin() + std::ptrdiff_t(index));
    l.widget->hide();
    pool_[l.kind].push_back(l.widget);
}

void BrivoPaintedList::trimPool()
{
    for (auto &[kind, idle] : pool_)
        while (int(idle.size()) > kPoolPerKind) {
            idle.back()->deleteLater();  // it may be handling the event that scrolled it away
            idle.pop_back();
        }
}

void BrivoPaintedList::releaseAll()
{
    while (!live_.empty())
        release(live_.size() - 1);
    trimPool();
}

void BrivoPaintedList::placeWidgets()
{
    const int firstRow = firstLine_ < 0 ? -1 : firstLine_ * columns_;
    const int lastRow =
        lastLine_ < 0 ? -2 : std::min(model_->count() - 1, (lastLine_ + 1) * columns_ - 1);
    for (std::size_t i = live_.size(); i-- > 0;)
        if (live_[i].row < firstRow || live_[i].row > lastRow
            || model_->widgetKind(live_[i].row) != live_[i].kind)
            release(i);
    if (firstLine_ < 0) {
        trimPool();
        return;
    }
    // Rows coming into view take the widgets of the rows that left it.
    std::int64_t top = lineTop(firstLine_) - scrollY();
    for (int line = firstLine_; line <= lastLine_; ++line) {
        const int h = lineHeight(line);
        for (int c = 0; c < columns_; ++c) {
            const int row = line * columns_ + c;
            if (row > lastRow)
                break;
            if (model_->widgetKind(row) <= 0)
                continue;
            if (QWidget *w = bind(row)) {
                w->setGeometry(model_->widgetRect(row, cellRect(row, top, h)));
                w->show();
            }
        }
        top += h + spacing_;
    }
    trimPool();
}

QWidget *BrivoPaintedList::rowWidget(int row) const
{
    for (const Live &l : live_)
        if (l.row == row)
            return l.widget;
    return nullptr;
}

int BrivoPaintedList::widgetCount() const
{
    std::size_t n = live_.size();
    for (const auto &[kind, idle] : pool_)
        n += idle.size();
    return int(n);
}

// ---- model changes -----------------------------------------------------------------------

namespace {

// A row index after rows [first, first + count) were inserted.
int shiftedForInsert(int row, int first, int count) { return row >= first ? row + count : row; }

}  // namespace

void BrivoPaintedList::onInserted(int first, int count)
{
    if (count <= 0)
        return;
    clearAccessibleRows();
    // The model already counts the new rows: the place is read from the anchor and the old
    // lines alone.
    const bool atTop = anchor_ == 0 && anchorDelta_ <= 0;
    const std::int64_t oldContent = margins_.top()
                                    + (lines_.count() > 0 ? lines_.total() - spacing_ : 0)
                                    + footerHeight_ + margins_.bottom();
    const bool followEnd = stickToEnd_ && model_ && first + count == model_->count()
                           && lines_.count() > 0 && lastLine_ == lines_.count() - 1
                           && lineTop(anchor_) + anchorDelta_ >= oldContent - viewport()->height();
    if (columns_ == 1) {
        lines_.insert(first, count);
        // Rows added above the view push nothing on screen: the top row stays where it is.
        if (first < anchor_ || (first == anchor_ && !atTop))
            anchor_ += count;
    } else {
        const int firstItem = anchor_ * columns_;
        lines_.reset(lineCount());
        estimateSet_ = false;
        if (first < firstItem || (first == firstItem && !atTop))
            anchor_ = (firstItem + count) / columns_;
    }
    for (Live &l : live_)
        l.row = shiftedForInsert(l.row, first, count);
    selected_ = selected_ < 0 ? -1 : shiftedForInsert(selected_, first, count);
    current_ = current_ < 0 ? -1 : shiftedForInsert(current_, first, count);
    hovered_ = -1;
    pressed_ = -1;
    relayout();
    // The end was in view: it stays in view (measured rows may differ from the estimate).
    for (int pass = 0; followEnd && pass < 4 && scrollY() < maxScroll(); ++pass) {
        setScroll(maxScroll());
        relayout();
    }
}

void BrivoPaintedList::setStickToEnd(bool on) { stickToEnd_ = on; }

void BrivoPaintedList::onRemoved(int first, int count)
{
    if (count <= 0)
        return;
    clearAccessibleRows();
    const int last = first + count;  // one past
    if (columns_ == 1) {
        lines_.remove(first, count);
        if (anchor_ >= last) {
            anchor_ -= count;
        } else if (anchor_ >= first) {
            anchor_ = first;
            anchorDelta_ = first == 0 ? -margins_.top() : 0;
        }
    } else {
        const int firstItem = anchor_ * columns_;
        lines_.reset(lineCount());
        estimateSet_ = false;
        anchor_ = (firstItem >= last ? firstItem - count : std::min(firstItem, first)) / columns_;
    }
    for (std::size_t i = live_.size(); i-- > 0;) {
        if (live_[i].row >= first && live_[i].row < last)
            release(i);
        else if (live_[i].row >= last)
            live_[i].row -= count;
    }
    trimPool();
    if (selected_ >= last)
        selected_ -= count;
    else if (selected_ >= first)
        selected_ = -1;  // the selected row is gone
    const int remaining = model_ ? model_->count() : 0;
    if (current_ >= last) {
        current_ -= count;
    } else if (current_ >= first) {
        // The cursor stays at its place: on the row that took it, or the last row.
        current_ = remaining > 0 ? std::min(first, remaining - 1) : -1;
    }
    hovered_ = -1;
    pressed_ = -1;
    relayout();
}

void BrivoPaintedList::onChanged(int first, int count)
{
    if (count <= 0 || !model_)
        return;
    const int n = model_->count();
    for (int row = first; row < std::min(n, first + count); ++row)
        lines_.forget(row / columns_);
    for (const Live &l : live_)
        if (l.row >= first && l.row < first + count)
            model_->bindWidget(l.widget, l.row);
    relayout();
}

void BrivoPaintedList::onReset()
{
    clearAccessibleRows();
    releaseAll();
    lines_.reset(lineCount());
    estimateSet_ = false;
    anchor_ = 0;
    anchorDelta_ = -margins_.top();
    current_ = selected_ = hovered_ = pressed_ = -1;
    relayout();
}

// ---- queries -----------------------------------------------------------------------------

std::pair<int, int> BrivoPaintedList::visibleRows() const
{
    if (firstLine_ < 0 || !model_)
        return {-1, -1};
    return {firstLine_ * columns_, std::min(model_->count() - 1, (lastLine_ + 1) * columns_ - 1)};
}

QRect BrivoPaintedList::rowRect(int row) const
{
    const auto [first, last] = visibleRows();
    if (row < first || row > last || first < 0)
        return {};
    const int line = row / columns_;
    return cellRect(row, lineTop(line) - scrollY(), lineHeight(line));
}

int BrivoPaintedList::rowAt(QPoint pos) const
{
    const auto [first, last] = visibleRows();
    if (first < 0)
        return -1;
    std::int64_t top = lineTop(firstLine_) - scrollY();
    for (int line = firstLine_; line <= lastLine_; ++line) {
        const int h = lineHeight(line);
        if (pos.y() >= top && pos.y() < top + h) {
            for (int c = 0; c < columns_; ++c) {
                const int row = line * columns_ + c;
                if (row <= last && cellRect(row, top, h).contains(pos))
                    return row;
            }
            return -1;
        }
        top += h + spacing_;
    }
    return -1;
}

// ---- selection, scrolling ----------------------------------------------------------------

void BrivoPaintedList::setSelectedRow(int row)
{
    const int n = model_ ? model_->count() : 0;
    row = row >= 0 && row < n ? row : -1;
    if (row == selected_)
        return;
    updateRow(selected_);
    selected_ = row;
    updateRow(selected_);
}

void BrivoPaintedList::setCurrentRow(int row)
{
    const int n = model_ ? model_->count() : 0;
    if (row < 0 || row >= n)
        return;
    updateRow(current_);
    current_ = row;
    setSelectedRow(row);
    scrollToRow(row);
    notifyFocus();
}

void BrivoPaintedList::moveCurrent(int row)
{
    const int before = current_;
    setCurrentRow(row);
    if (current_ != before)
        emit currentChanged(current_);
}

void BrivoPaintedList::activate(int row)
{
    if (model_ && row >= 0 && row < model_->count())
        emit activated(row);
}

void BrivoPaintedList::scrollToRow(int row)
{
    if (!model_ || row < 0 || row >= model_->count() || viewport()->width() <= 0)
        return;
    anim_.stop();
    setWidth();
    const int line = row / columns_;
    if (!lines_.measured(line))
        measureLine(line);
    const int vh = viewport()->height();
    const std::int64_t top = lineTop(line);
    const std::int64_t y = scrollY();
    if (top < y || lineHeight(line) >= vh) {
        anchor_ = line;
        anchorDelta_ = line == 0 ? -margins_.top() : 0;
    } else if (top + lineHeight(line) > y + vh) {
        // Bottom-aligned: measure upwards until the lines above fill the view.
        int k = line;
        std::int64_t filled = lineHeight(line);
        while (k > 0 && filled < vh) {
            --k;
            if (!lines_.measured(k))
                measureLine(k);
            filled += lines_.height(k);
        }
        anchor_ = k;
        anchorDelta_ = (lineTop(line) - lineTop(k)) + lineHeight(line) - vh;
    }
    relayout();
}

void BrivoPaintedList::scrollBy(int dy)
{
    anim_.stop();
    setScroll(std::int64_t(scrollY()) + dy);
    relayout();
}

void BrivoPaintedList::animateTo(std::int64_t y)
{
    y = std::clamp<std::int64_t>(y, 0, maxScroll());
    const int ms = BrivoMotion::of(kSmoothScrollMs);
    if (ms <= 0) {
        scrollBy(int(y - scrollY()));
        return;
    }
    animFrom_ = scrollY();
    animTo_ = y;
    animStart_ = Clock::instance().elapsedMs();
    if (!anim_.isActive())
        anim_.startPeriodic(kTickMs, [this]() { tick(); });
}

void BrivoPaintedList::tick()
{
    const int ms = std::max(1, BrivoMotion::of(kSmoothScrollMs));
    const double t = std::clamp(double(Clock::instance().elapsedMs() - animStart_) / ms, 0.0, 1.0);
    static const QEasingCurve curve = BrivoMotion::standardCurve();
    const double e = curve.valueForProgress(t);
    setScroll(animFrom_ + std::llround(double(animTo_ - animFrom_) * e));
    if (t >= 1.0)
        anim_.stop();
    relayout();
}

void BrivoPaintedList::updateRow(int row)
{
    const QRect r = rowRect(row);
    if (!r.isEmpty())
        viewport()->update(r.adjusted(0, -spacing_, 0, spacing_));
}

void BrivoPaintedList::notifyFocus()
{
    if (!QAccessible::isActive() || !hasFocus() || current_ < 0)
        return;
    const auto [first, last] = visibleRows();
    if (current_ < first || current_ > last)
        return;
    QAccessibleEvent event(this, QAccessible::Focus);
    event.setChild(current_ - first);
    QAccessible::updateAccessibility(&event);
}

QAccessibleInterface *BrivoPaintedList::accessibleRow(int row) const
{
    if (auto it = accessibleRows_.find(row); it != accessibleRows_.end())
        return QAccessible::accessibleInterface(it->second);
    QAccessibleInterface *iface = paintedRowAccessible(const_cast<BrivoPaintedList *>(this), row);
    accessibleRows_[row] = QAccessible::registerAccessibleInterface(iface);
    return iface;
}

void BrivoPaintedList::clearAccessibleRows()
{
    for (const auto &[row, id] : accessibleRows_)
        QAccessible::deleteAccessibleInterface(id);
    accessibleRows_.clear();
}

// ---- events ------------------------------------------------------------------------------

void BrivoPaintedList::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    relayout();
}

void BrivoPaintedList::scrollContentsBy(int, int) {}

void BrivoPaintedList::paintEvent(QPaintEvent *event)
{
    QPainter p(viewport());
    p.setRenderHint(QPainter::Antialiasing);
    const BrivoTokens t = BrivoTokens::of(this);
    const std::int64_t y0 = scrollY();
    const int lines = lineCount();
    if (background_ && lines > 0) {
        const QRectF rows(margins_.left(), double(lineTop(0) - y0),
                          viewport()->width() - margins_.left() - margins_.right(),
                          double(lines_.total() - spacing_));
        p.save();
        background_(p, rows, t);
        p.restore();
    }
    if (firstLine_ < 0)
        return;
    const QRect clip = event->rect();
    const int last = visibleRows().second;
    const bool focused = hasFocus();
    std::int64_t top = lineTop(firstLine_) - y0;
    for (int line = firstLine_; line <= lastLine_; ++line) {
        const int h = lineHeight(line);
        if (top + h + spacing_ >= clip.top() && top <= clip.bottom()) {
            for (int c = 0; c < columns_; ++c) {
                const int row = line * columns_ + c;
                if (row > last)
                    break;
                BrivoPaintedRowState s;
                s.row = row;
                s.rect = cellRect(row, top, h);
                if (!s.rect.intersects(clip))
                    continue;
                s.selected = row == selected_;
                s.current = row == current_;
                s.hovered = row == hovered_;
                s.focused = focused;
                p.save();
                model_->paint(p, s, t);
                p.restore();
            }
            if (dividers_ && columns_ == 1 && line + 1 < lines) {
                const double y = double(top + h) + spacing_ / 2.0;
                p.setPen(QPen(t.line.qcolor(), t.hairline()));
                p.drawLine(QPointF(margins_.left() + dividerIndent_, y),
                           QPointF(viewport()->width() - margins_.right(), y));
            }
        }
        top += h + spacing_;
    }
}

void BrivoPaintedList::keyPressEvent(QKeyEvent *event)
{
    const int n = model_ ? model_->count() : 0;
    if (n == 0) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    const int cur = current_;
    const int vh = viewport()->height();
    auto page = [&](int direction) {
        if (cur < 0)
            return 0;
        const int line = cur / columns_;
        const std::int64_t y = lineTop(line) - margins_.top() + direction * std::int64_t(vh);
        const int target = std::clamp(lines_.rowAt(y), 0, lineCount() - 1);
        return std::clamp(target * columns_ + cur % columns_, 0, n - 1);
    };
    int target = -1;
    switch (event->key()) {
    case Qt::Key_Up: target = cur < 0 ? 0 : std::max(cur % columns_, cur - columns_); break;
    case Qt::Key_Down:
        target = cur < 0 ? 0
                         : (cur + columns_ < n ? cur + columns_
                                               : (cur / columns_ + 1 < lineCount() ? n - 1 : cur));
        break;
    case Qt::Key_Left:
    case Qt::Key_Right:
        if (columns_ > 1)
            target = std::clamp(cur + (event->key() == Qt::Key_Left ? -1 : 1), 0, n - 1);
        break;
    case Qt::Key_Home: target = 0; break;
    case Qt::Key_End: target = n - 1; break;
    case Qt::Key_PageUp: target = page(-1); break;
    case Qt::Key_PageDown: target = page(+1); break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (cur >= 0) {
            activate(cur);
            event->accept();
            return;
        }
        break;
    default: break;
    }
    if (target < 0) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    moveCurrent(target);
    event->accept();
}

void BrivoPaintedList::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    pressed_ = rowAt(event->position().toPoint());
    if (pressed_ >= 0)
        moveCurrent(pressed_);
    event->accept();
}

void BrivoPaintedList::mouseReleaseEvent(QMouseEvent *event)
{
    const int row = rowAt(event->position().toPoint());
    const int pressed = std::exchange(pressed_, -1);
    if (event->button() == Qt::LeftButton && row >= 0 && row == pressed)
        activate(row);
    event->accept();
}

void BrivoPaintedList::mouseMoveEvent(QMouseEvent *event)
{
    const int row = rowAt(event->position().toPoint());
    if (row != hovered_) {
        updateRow(hovered_);
        hovered_ = row;
        updateRow(hovered_);
    }
    QAbstractScrollArea::mouseMoveEvent(event);
}

void BrivoPaintedList::wheelEvent(QWheelEvent *event)
{
    const QPoint pixels = event->pixelDelta();
    const QPoint angle = event->angleDelta();
    if (std::abs(angle.x()) > std::abs(angle.y()) || (pixels.isNull() && angle.y() == 0)) {
        event->ignore();
        return;
    }
    const std::int64_t from = anim_.isActive() ? animTo_ : scrollY();
    const std::int64_t to = std::clamp<std::int64_t>(
        from - (pixels.isNull() ? std::llround(angle.y() / 120.0 * kWheelStep) : pixels.y()), 0,
        maxScroll());
    if (to == from && !anim_.isActive()) {
        event->ignore();  // at an end: the wheel belongs to what holds the list
        return;
    }
    if (pixels.isNull())
        animateTo(to);
    else
        scrollBy(int(to - scrollY()));  // a trackpad already moves smoothly
    event->accept();
}

bool BrivoPaintedList::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::Leave && hovered_ >= 0) {
        updateRow(hovered_);
        hovered_ = -1;
    }
    if (event->type() == QEvent::LayoutRequest && model_) {
        // A row widget that gives its row's height asked for another size: measure again.
        bool changed = false;
        for (const Live &l : live_)
            if (model_->widgetGivesHeight(l.row)) {
                lines_.forget(l.row / columns_);
                changed = true;
            }
        if (changed)
            relayout();
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void BrivoPaintedList::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
    notifyFocus();
}

void BrivoPaintedList::focusOutEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

}  // namespace brivo
