#pragma once

// The painted view of long lists (chat timelines, drive folders, CRM and resource lists): light
// items that give their height for a width and paint themselves, no widget per row. Only the
// rows in view are measured and painted; a row that needs a live widget (an editor, a button)
// borrows one from a small pool of recycled widgets.
//
//     class Messages final : public BrivoPaintedListModel {
//         int count() const override { return int(messages.size()); }
//         int heightFor(int row, int width) const override { return bubbleHeight(messages[row],
//         width); } void paint(QPainter &p, const BrivoPaintedRowState &s, const BrivoTokens &t)
//         const override; QString accessibleText(int row) const override { return
//         messages[row].text; }
//     };
//     auto *list = new BrivoPaintedList;
//     list->setModel(&messages);  // then messages.rowsInserted(first, n) after an append
//     connect(list, &BrivoPaintedList::activated, this, [](int row) { ... });

#include <QAbstractScrollArea>
#include <QMargins>
#include <QPointer>
#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

#include "core/services/clock.h"
#include "design/components/brivo_row_offsets.h"

class QAccessibleInterface;

namespace brivo {

struct BrivoTokens;

// What a row is painted with: its place in the viewport and its states.
struct BrivoPaintedRowState {
    int row = -1;
    QRect rect;
    bool selected = false;
    bool current = false;  // the keyboard cursor
    bool hovered = false;
    bool focused = false;  // the list has the keyboard focus
};

// The rows of a painted list. Changes are announced with the row signals, so that the list
// measures again only the rows that changed.
class BrivoPaintedListModel : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    [[nodiscard]] virtual int count() const = 0;
    // Height of a row at a width; asked only for rows coming into view, cached per width.
    [[nodiscard]] virtual int heightFor(int row, int width) const = 0;
    // Paints a row into state.rect (no layout work here: what it needs is measured already).
    virtual void paint(QPainter &p, const BrivoPaintedRowState &state,
                       const BrivoTokens &tokens) const = 0;
    // What assistive technologies read for the row.
    [[nodiscard]] virtual QString accessibleText(int row) const = 0;

    // Rows that need a live widget over their painted area return a kind above 0; widgets of
    // one kind are recycled from row to row through bindWidget.
    [[nodiscard]] virtual int widgetKind(int /*row*/) const { return 0; }
    [[nodiscard]] virtual QWidget *createWidget(int /*kind*/) { return nullptr; }
    virtual void bindWidget(QWidget * /*widget*/, int /*row*/) {}
    // Where the widget sits in its row (default: over the whole row).
    [[nodiscard]] virtual QRect widgetRect(int /*row*/, const QRect &rowRect) const
    {
        return rowRect;
    }
    // True when the bound widget gives the row's height (heightFor is then not asked).
    [[nodiscard]] virtual bool widgetGivesHeight(int /*row*/) const { return false; }

signals:
    void rowsInserted(int first, int count);
    void rowsRemoved(int first, int count);
    void rowsChanged(int first, int count);  // contents (and maybe heights) changed
    void modelReset();
};

class BrivoPaintedList final : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit BrivoPaintedList(QWidget *parent = nullptr);
    ~BrivoPaintedList() override;

    // Not owned; nullptr empties the list.
    void setModel(BrivoPaintedListModel *model);
    [[nodiscard]] BrivoPaintedListModel *model() const { return model_; }

    // Space around the rows, and between rows (and grid lines).
    void setMargins(const QMargins &margins);
    void setSpacing(int spacing);
    // A hairline in the line colour between rows, indented on the start side.
    void setDividers(bool on, int indent = 16);
    // Lays the rows out as a grid of cells at most tileWidth wide, gap apart; nullopt: one
    // column.
    void setGrid(std::optional<double> tileWidth, int gap = 16);
    [[nodiscard]] int columns() const { return columns_; }
    // Painted under the rows, given the rows' area in the viewport (a card, a tint).
    void setBackground(
        std::function<void(QPainter &, const QRectF &rows, const BrivoTokens &)> paint);
    // A widget after the last row (a spinner, a count), owned by the list; call
    // footerChanged() when its size changes.
    void setFooter(QWidget *footer);
    void footerChanged();
    [[nodiscard]] QWidget *footer() const { return footer_; }

    // Rows appended while the end is in view keep the end in view (a timeline).
    void setStickToEnd(bool on);

    [[nodiscard]] int currentRow() const { return current_; }
    [[nodiscard]] int selectedRow() const { return selected_; }
    [[nodiscard]] int hoveredRow() const { return hovered_; }
    // Moves the keyboard cursor (and the selection with it), scrolling it into view.
    void setCurrentRow(int row);
    // Selects a row without moving the cursor or scrolling (-1: none).
    void setSelectedRow(int row);
    void scrollToRow(int row);
    // Emits activated(row), as a click or Return on it would.
    void activate(int row);
    // Scrolls at once by dy points (positive: down).
    void scrollBy(int dy);
    [[nodiscard]] int scrollY() const;

    // Row under a viewport point, or -1.
    [[nodiscard]] int rowAt(QPoint viewportPos) const;
    // A laid-out row's place in the viewport (empty when out of view).
    [[nodiscard]] QRect rowRect(int row) const;
    // The rows laid out for the current view (-1, -1 when none).
    [[nodiscard]] std::pair<int, int> visibleRows() const;
    // The widget a row in view holds, or nullptr.
    [[nodiscard]] QWidget *rowWidget(int row) const;
    // Row widgets alive: bound to rows in view, plus the idle ones in the pool.
    [[nodiscard]] int widgetCount() const;
    // Bytes held by the list for its rows (height cache), for the memory figures.
    [[nodiscard]] std::size_t rowBytes() const { return lines_.bytes(); }
    // The node of a row for assistive technologies (owned by the accessibility registry).
    [[nodiscard]] QAccessibleInterface *accessibleRow(int row) const;

    static constexpr int kWheelStep = 72;  // one notch
    static constexpr int kSmoothScrollMs = 160;
    static constexpr int kPoolPerKind = 4;  // idle widgets kept per kind

signals:
    void activated(int row);       // click or Return
    void currentChanged(int row);  // moved by the user (keyboard, click), not by code or data
    void scrolled();               // the view moved or its extent changed

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    struct Live {
        int row;
        int kind;
        QWidget *widget;
    };
    void relayout();
    void measureLine(int line);
    [[nodiscard]] int lineCount() const;
    [[nodiscard]] int lineHeight(int line) const { return lines_.height(line) - spacing_; }
    [[nodiscard]] std::int64_t lineTop(int line) const;
    [[nodiscard]] std::int64_t contentHeight() const;
    [[nodiscard]] std::int64_t maxScroll() const;
    void setScroll(std::int64_t y);
    void setWidth();
    void syncLines();
    void placeWidgets();
    QWidget *bind(int row);
    void release(std::size_t liveIndex);
    void releaseAll();
    void trimPool();
    [[nodiscard]] QRect cellRect(int row, std::int64_t lineTopInView, int lineHeight) const;
    void animateTo(std::int64_t y);
    void tick();
    void moveCurrent(int row);
    void updateRow(int row);
    void notifyFocus();
    void clearAccessibleRows();

    void onInserted(int first, int count);
    void onRemoved(int first, int count);
    void onChanged(int first, int count);
    void onReset();

    QPointer<BrivoPaintedListModel> model_;
    BrivoRowOffsets lines_;  // one entry per line (a row, or a grid line); heights + spacing
    bool estimateSet_ = false;
    int cellWidth_ = -1;
    int columns_ = 1;
    QMargins margins_;
    int spacing_ = 0;
    bool dividers_ = false;
    int dividerIndent_ = 16;
    std::optional<double> tileWidth_;
    int gridGap_ = 16;
    std::function<void(QPainter &, const QRectF &, const BrivoTokens &)> background_;
    QWidget *footer_ = nullptr;
    int footerHeight_ = 0;

    int anchor_ = 0;                // the line at the top of the view
    std::int64_t anchorDelta_ = 0;  // how far the view's top is below that line's top
    int firstLine_ = -1, lastLine_ = -1;
    bool syncingBar_ = false;
    bool stickToEnd_ = false;

    int current_ = -1, selected_ = -1, hovered_ = -1, pressed_ = -1;

    std::vector<Live> live_;
    std::unordered_map<int, std::vector<QWidget *>> pool_;
    mutable std::unordered_map<int, unsigned> accessibleRows_;  // row -> accessibility id

    Timer anim_;
    std::int64_t animFrom_ = 0, animTo_ = 0, animStart_ = 0;
};

}  // namespace brivo
