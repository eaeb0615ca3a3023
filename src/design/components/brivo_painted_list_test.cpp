// The painted list over large models: only the rows in view are measured and painted, rows
// added above the view leave it still, row widgets are recycled, the keyboard, the pointer and
// the wheel move the cursor and the view, and assistive technologies see the rows in view.

#include "design/components/brivo_painted_list.h"

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QWheelEvent>
#include <numeric>

#include "design/kit/brivo_motion.h"
#include "design/theme/brivo_theme.h"
#include "testing/brivo_test.h"

namespace brivo {
namespace {

// Rows of varied heights; every `widgetEvery`-th row holds a button. Counts what the list asks.
class CountingModel final : public BrivoPaintedListModel {
public:
    explicit CountingModel(int n, int widgetEvery = 0) : widgetEvery_(widgetEvery)
    {
        ids.resize(std::size_t(n));
        std::iota(ids.begin(), ids.end(), 0);
    }
    std::vector<int> ids;  // what each row shows
    mutable int measured = 0;
    mutable int painted = 0;
    int created = 0;
    int fixedHeight = 0;  // when set, every row is this tall

    [[nodiscard]] int count() const override { return int(ids.size()); }
    [[nodiscard]] int heightFor(int row, int) const override
    {
        ++measured;
        return fixedHeight ? fixedHeight : 24 + (ids[std::size_t(row)] % 3) * 8;
    }
    void paint(QPainter &p, const BrivoPaintedRowState &s, const BrivoTokens &t) const override
    {
        ++painted;
        p.fillRect(s.rect, (s.selected ? t.brandSoft : t.surface).qcolor());
    }
    [[nodiscard]] QString accessibleText(int row) const override
    {
        return QStringLiteral("Ligne %1").arg(ids[std::size_t(row)]);
    }
    [[nodiscard]] int widgetKind(int row) const override
    {
        return widgetEvery_ > 0 && ids[std::size_t(row)] % widgetEvery_ == 0 ? 1 : 0;
    }
    [[nodiscard]] QWidget *createWidget(int) override
    {
        ++created;
        return new QPushButton;
    }
    void bindWidget(QWidget *w, int row) override
    {
        static_cast<QPushButton *>(w)->setText(accessibleText(row));
    }
    [[nodiscard]] QRect widgetRect(int, const QRect &r) const override
    {
        return QRect(r.right() - 60, r.top(), 60, r.height());
    }

    void insert(int at, int n, int firstId)
    {
        std::vector<int> added(static_cast<std::size_t>(n));
        std::iota(added.begin(), added.end(), firstId);
        ids.insert(ids.begin() + at, added.begin(), added.end());
        emit rowsInserted(at, n);
    }
    void erase(int at, int n)
    {
        ids.erase(ids.begin() + at, ids.begin() + at + n);
        emit rowsRemoved(at, n);
    }

private:
    int widgetEvery_;
};

class PaintedListTest : public ::testing::Test {
protected:
    FakeClock clock;
    std::unique_ptr<CountingModel> model;
    std::unique_ptr<BrivoPaintedList> list;

    void SetUp() override { Clock::setInstance(&clock); }
    void TearDown() override
    {
        list.reset();
        model.reset();
        Clock::setInstance(nullptr);
    }
    void make(int rows, int widgetEvery = 0, QSize size = QSize(320, 400), int fixedHeight = 0)
    {
        list.reset();
        model = std::make_unique<CountingModel>(rows, widgetEvery);
        model->fixedHeight = fixedHeight;
        list = std::make_unique<BrivoPaintedList>();
        list->setModel(model.get());
        list->resize(size);
        list->show();
        test::pumpEvents();
    }
    // Renders the list as a frame would.
    void paintFrame()
    {
        QImage frame(list->size(), QImage::Format_ARGB32_Premultiplied);
        list->render(&frame);
    }
    [[nodiscard]] int rowsInView() const
    {
        const auto [first, last] = list->visibleRows();
        return first < 0 ? 0 : last - first + 1;
    }
    void key(int k)
    {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
        QApplication::sendEvent(list.get(), &press);
    }
};

TEST_F(PaintedListTest, OnlyTheRowsInViewAreMeasuredAndPainted)
{
    make(100000);
    paintFrame();
    // 400 points of rows 24 to 40 tall: at most 17 rows, measured once per width (the scroll
    // bar that appears narrows the view once).
    EXPECT_LE(rowsInView(), 17);
    EXPECT_LE(model->measured, 2 * (rowsInView() + 1));
    model->painted = 0;
    paintFrame();
    EXPECT_LE(model->painted, rowsInView());

    for (int dy : {1000, 250000, 1500000, -700000}) {
        model->measured = model->painted = 0;
        list->scrollBy(dy);
        paintFrame();
        EXPECT_LE(model->measured, rowsInView() + 2) << "after scrolling by " << dy;
        EXPECT_LE(model->painted, rowsInView()) << "after scrolling by " << dy;
    }
    // Heights stay cached: going back measures nothing again.
    list->scrollBy(-300);
    list->scrollBy(300);
    model->measured = 0;
    list->scrollBy(-300);
    list->scrollBy(300);
    EXPECT_EQ(model->measured, 0);

    // A new theme measures again (fonts may differ), only what is in view.
    model->measured = 0;
    emit BrivoTheme::instance().changed();
    EXPECT_GT(model->measured, 0);
    EXPECT_LE(model->measured, rowsInView() + 2);
}

TEST_F(PaintedListTest, ANewThemeRepaintsWithItsTokens)
{
    const BrivoTokens before = BrivoTheme::instance().tokens();
    make(100, 0, QSize(320, 400), 40);
    const QPoint inRow0(100, 20);
    EXPECT_EQ(list->viewport()->grab().toImage().pixelColor(inRow0), before.surface.qcolor());
    const BrivoTokens dark =
        BrivoTokens::fallback(before.dark() ? Brightness::Light : Brightness::Dark);
    BrivoTheme::instance().setTokens(dark);
    EXPECT_EQ(list->viewport()->grab().toImage().pixelColor(inRow0), dark.surface.qcolor());
    BrivoTheme::instance().setTokens(before);
}

TEST_F(PaintedListTest, RowsAddedOrRemovedAboveTheViewLeaveItStill)
{
    make(100000);
    list->scrollToRow(5000);
    list->scrollBy(-7);  // the top row partly cut
    const QPoint probe(10, 100);
    const int row = list->rowAt(probe);
    const QRect before = list->rowRect(row);
    const int shown = model->ids[std::size_t(row)];

    model->insert(10, 25, 200000);
    int now = list->rowAt(probe);
    EXPECT_EQ(now, row + 25);
    EXPECT_EQ(model->ids[std::size_t(now)], shown);
    EXPECT_EQ(list->rowRect(now), before);

    model->erase(100, 40);
    now = list->rowAt(probe);
    EXPECT_EQ(model->ids[std::size_t(now)], shown);
    EXPECT_EQ(list->rowRect(now), before);

    // Rows added below the view change nothing in it either.
    model->insert(90000, 10, 300000);
    EXPECT_EQ(list->rowRect(list->rowAt(probe)), before);

    // At the very top, rows added at the start come into view.
    list->scrollBy(-100000000);
    model->insert(0, 3, 400000);
    EXPECT_EQ(list->visibleRows().first, 0);
    EXPECT_EQ(model->ids[std::size_t(list->rowAt(QPoint(10, 2)))], 400000);
}

TEST_F(PaintedListTest, ATimelineFollowsItsEndOnlyWhileTheEndIsInView)
{
    make(200);
    list->setStickToEnd(true);
    list->scrollToRow(199);
    model->insert(200, 3, 1000);
    EXPECT_EQ(list->visibleRows().second, 202);
    EXPECT_LE(list->rowRect(202).bottom(), list->viewport()->height());

    // Scrolled back to read older rows: new ones arrive below without moving the view.
    list->scrollBy(-500);
    const int top = list->visibleRows().first;
    const QRect before = list->rowRect(top);
    model->insert(203, 2, 2000);
    EXPECT_EQ(list->visibleRows().first, top);
    EXPECT_EQ(list->rowRect(top), before);
}

TEST_F(PaintedListTest, RowWidgetsAreRecycledWhileScrollingAHundredThousandRows)
{
    make(100000, 3);
    int most = 0;
    int steps = 0;
    while (list->visibleRows().second < model->count() - 1) {
        list->scrollBy(380);
        most = std::max(most, list->widgetCount());
        ++steps;
        ASSERT_LT(steps, 20000);
    }
    test::pumpEvents();
    // Rows in view that hold a widget (a third of at most 17), plus the idle pool.
    EXPECT_LE(most, 6 + 1 + BrivoPaintedList::kPoolPerKind);
    EXPECT_LE(model->created, 6 + 1 + BrivoPaintedList::kPoolPerKind);
    EXPECT_LE(list->viewport()->findChildren<QPushButton *>().size(),
              6 + 1 + BrivoPaintedList::kPoolPerKind);

    // Each widget shows its own row and sits on it.
    const auto [first, last] = list->visibleRows();
    for (int row = first; row <= last; ++row) {
        auto *button = qobject_cast<QPushButton *>(list->rowWidget(row));
        ASSERT_EQ(button != nullptr, model->widgetKind(row) == 1) << row;
        if (button) {
            EXPECT_EQ(button->text(), model->accessibleText(row));
            EXPECT_TRUE(list->rowRect(row).contains(button->geometry().center()));
        }
    }
}

// Rows whose widget gives the height (as itemBuilder rows do) follow the widget's size.
class LabelRows final : public BrivoPaintedListModel {
public:
    [[nodiscard]] int count() const override { return 50; }
    [[nodiscard]] int heightFor(int, int) const override { return 0; }
    void paint(QPainter &, const BrivoPaintedRowState &, const BrivoTokens &) const override {}
    [[nodiscard]] QString accessibleText(int row) const override { return QString::number(row); }
    [[nodiscard]] int widgetKind(int) const override { return 1; }
    [[nodiscard]] QWidget *createWidget(int) override { return new QLabel; }
    void bindWidget(QWidget *w, int row) override
    {
        static_cast<QLabel *>(w)->setText(QStringLiteral("Ligne %1").arg(row));
    }
    [[nodiscard]] bool widgetGivesHeight(int) const override { return true; }
};

TEST(PaintedListWidgets, ARowFollowsTheHeightOfItsWidget)
{
    LabelRows rows;
    BrivoPaintedList list;
    list.setModel(&rows);
    list.resize(300, 300);
    list.show();
    test::pumpEvents();
    auto *label = qobject_cast<QLabel *>(list.rowWidget(2));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(list.rowRect(2).height(), label->sizeHint().height());
    const int below = list.rowRect(3).top();
    label->setText(QStringLiteral("Ligne 2\nsur\ntrois lignes"));
    test::pumpEvents();
    EXPECT_EQ(list.rowRect(2).height(), label->sizeHint().height());
    EXPECT_GT(list.rowRect(3).top(), below) << "the rows below make room";
    EXPECT_EQ(label->geometry(), list.rowRect(2));
}

TEST_F(PaintedListTest, KeyboardMovesTheCursor)
{
    struct Case {
        const char *name;
        int columns;  // 1, or 3 for a grid
        int start;    // -1: no cursor yet
        int key;
        int expected;
    };
    // 100 rows of 40 points in 400 points: 10 rows a page.
    const std::vector<Case> cases = {
        {"down without a cursor", 1, -1, Qt::Key_Down, 0},
        {"down", 1, 5, Qt::Key_Down, 6},
        {"down on the last row", 1, 99, Qt::Key_Down, 99},
        {"up", 1, 5, Qt::Key_Up, 4},
        {"up on the first row", 1, 0, Qt::Key_Up, 0},
        {"home", 1, 50, Qt::Key_Home, 0},
        {"end", 1, 3, Qt::Key_End, 99},
        {"page down", 1, 0, Qt::Key_PageDown, 10},
        {"page down near the end", 1, 95, Qt::Key_PageDown, 99},
        {"page up", 1, 50, Qt::Key_PageUp, 40},
        {"page up near the start", 1, 4, Qt::Key_PageUp, 0},
        {"left in one column", 1, 5, Qt::Key_Left, 5},
        {"grid down", 3, 1, Qt::Key_Down, 4},
        {"grid up", 3, 4, Qt::Key_Up, 1},
        {"grid up on the first line", 3, 1, Qt::Key_Up, 1},
        {"grid right", 3, 4, Qt::Key_Right, 5},
        {"grid left", 3, 4, Qt::Key_Left, 3},
        {"grid down into the short last line", 3, 98, Qt::Key_Down, 99},
        {"grid down on the last line", 3, 99, Qt::Key_Down, 99},
    };
    for (const Case &c : cases) {
        // Three columns: cells of at most 100 points in 320 - 2 × 10 of gaps.
        make(100, 0, QSize(c.columns == 3 ? 320 : 300, 400), 40);
        list->setGrid(c.columns == 3 ? std::optional<double>(100) : std::nullopt, 10);
        ASSERT_EQ(list->columns(), c.columns) << c.name;
        if (c.start >= 0)
            list->setCurrentRow(c.start);
        key(c.key);
        EXPECT_EQ(list->currentRow(), c.expected) << c.name;
        EXPECT_EQ(list->selectedRow(), c.expected) << c.name;
        EXPECT_FALSE(list->rowRect(c.expected).isEmpty()) << c.name << ": the cursor is in view";
    }

    // Return activates the row under the cursor.
    make(100, 0, QSize(320, 400), 40);
    QSignalSpy activated(list.get(), &BrivoPaintedList::activated);
    key(Qt::Key_Return);
    EXPECT_TRUE(activated.isEmpty()) << "no cursor, nothing to activate";
    key(Qt::Key_End);
    key(Qt::Key_Return);
    ASSERT_EQ(activated.size(), 1);
    EXPECT_EQ(activated[0][0].toInt(), 99);
}

TEST_F(PaintedListTest, SelectionAndCursorAfterRemoval)
{
    struct Case {
        const char *name;
        int removeAt, removeCount;
        int selected, current;  // after
    };
    // Starting from the cursor and the selection on row 5 of 10.
    const std::vector<Case> cases = {
        {"rows before it", 0, 2, 3, 3},           {"rows after it", 7, 2, 5, 5},
        {"the row itself", 5, 1, -1, 5},          {"a run around it", 3, 4, -1, 3},
        {"it and everything after", 4, 6, -1, 3}, {"every row", 0, 10, -1, -1},
    };
    for (const Case &c : cases) {
        make(10);
        list->setCurrentRow(5);
        QSignalSpy moved(list.get(), &BrivoPaintedList::currentChanged);
        model->erase(c.removeAt, c.removeCount);
        EXPECT_EQ(list->selectedRow(), c.selected) << c.name;
        EXPECT_EQ(list->currentRow(), c.current) << c.name;
        EXPECT_TRUE(moved.isEmpty()) << c.name << ": a removal is no move of the user's";
    }
}

TEST_F(PaintedListTest, PointerAndWheel)
{
    make(1000, 0, QSize(320, 400), 40);
    QSignalSpy activated(list.get(), &BrivoPaintedList::activated);
    QSignalSpy moved(list.get(), &BrivoPaintedList::currentChanged);
    const QPoint onRow3(20, 3 * 40 + 10);
    test::click(list->viewport(), onRow3);
    EXPECT_EQ(list->currentRow(), 3);
    EXPECT_EQ(list->selectedRow(), 3);
    ASSERT_EQ(activated.size(), 1);
    EXPECT_EQ(activated[0][0].toInt(), 3);
    EXPECT_EQ(moved.size(), 1);

    QMouseEvent move(QEvent::MouseMove, QPointF(20, 5 * 40 + 10),
                     list->viewport()->mapToGlobal(QPointF(20, 210)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &move);
    EXPECT_EQ(list->hoveredRow(), 5);

    // A wheel notch glides over the smooth-scroll time on the application clock.
    const bool reduced = BrivoMotion::reduced();
    BrivoMotion::setReduced(false);
    auto wheel = [this](int notches) {
        QWheelEvent e(QPointF(20, 20), list->viewport()->mapToGlobal(QPointF(20, 20)), QPoint(),
                      QPoint(0, notches * 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                      false);
        QApplication::sendEvent(list->viewport(), &e);
        return e.isAccepted();
    };
    EXPECT_FALSE(wheel(1)) << "at the top, the wheel up belongs to what holds the list";
    EXPECT_TRUE(wheel(-1));
    clock.advance(BrivoPaintedList::kSmoothScrollMs / 4);
    EXPECT_GT(list->scrollY(), 0);
    EXPECT_LT(list->scrollY(), BrivoPaintedList::kWheelStep);
    wheel(-1);  // a second notch during the glide adds to its target
    clock.advance(BrivoPaintedList::kSmoothScrollMs);
    EXPECT_EQ(list->scrollY(), 2 * BrivoPaintedList::kWheelStep);
    BrivoMotion::setReduced(true);
    wheel(1);
    EXPECT_EQ(list->scrollY(), BrivoPaintedList::kWheelStep) << "reduced motion: at once";
    BrivoMotion::setReduced(reduced);
}

TEST_F(PaintedListTest, AssistiveTechnologiesSeeTheRowsInView)
{
    make(500);
    list->scrollToRow(200);
    list->setSelectedRow(list->visibleRows().first + 1);
    QAccessibleInterface *node = QAccessible::queryAccessibleInterface(list.get());
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->role(), QAccessible::List);
    EXPECT_EQ(node->childCount(), rowsInView());
    for (int i = 0; i < node->childCount(); ++i) {
        QAccessibleInterface *row = node->child(i);
        ASSERT_NE(row, nullptr);
        const int index = list->visibleRows().first + i;
        EXPECT_EQ(row->role(), QAccessible::ListItem);
        EXPECT_EQ(row->text(QAccessible::Name), model->accessibleText(index));
        EXPECT_EQ(row->state().selected, i == 1);
        EXPECT_EQ(node->indexOfChild(row), i);
    }
    QSignalSpy activated(list.get(), &BrivoPaintedList::activated);
    node->child(2)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_EQ(activated.size(), 1);
    EXPECT_EQ(activated[0][0].toInt(), list->visibleRows().first + 2);
}

TEST(RowOffsets, AgreeWithAPlainSumUnderRandomEdits)
{
    const quint32 seed = QRandomGenerator::global()->generate();
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    QRandomGenerator rng(seed);
    BrivoRowOffsets offsets;
    std::vector<int> plain;  // -1: not measured
    offsets.setEstimate(30);
    auto height = [](int h) { return h < 0 ? 30 : h; };
    for (int step = 0; step < 3000; ++step) {
        const int n = int(plain.size());
        const int op = int(rng.bounded(10));
        if (op < 3 || n == 0) {
            const int at = int(rng.bounded(n + 1));
            const int k = int(rng.bounded(op == 0 ? 900 : 20)) + 1;
            offsets.insert(at, k);
            plain.insert(plain.begin() + at, std::size_t(k), -1);
        } else if (op < 5) {
            const int at = int(rng.bounded(n));
            const int k = int(rng.bounded(std::min(n - at, 300))) + 1;
            offsets.remove(at, k);
            plain.erase(plain.begin() + at, plain.begin() + at + k);
        } else {
            const int at = int(rng.bounded(n));
            const int h = int(rng.bounded(80));
            offsets.setHeight(at, h);
            plain[std::size_t(at)] = h;
        }
        ASSERT_EQ(offsets.count(), int(plain.size()));
        if (plain.empty())
            continue;
        const int probe = int(rng.bounded(int(plain.size())));
        std::int64_t top = 0;
        for (int i = 0; i < probe; ++i)
            top += height(plain[std::size_t(i)]);
        ASSERT_EQ(offsets.offset(probe), top) << "step " << step;
        ASSERT_EQ(offsets.height(probe), height(plain[std::size_t(probe)]));
        if (height(plain[std::size_t(probe)]) > 0) {
            ASSERT_EQ(offsets.rowAt(top + height(plain[std::size_t(probe)]) - 1), probe)
                << "step " << step;
        }
    }
    const std::int64_t total =
        std::accumulate(plain.begin(), plain.end(), std::int64_t(0),
                        [&](std::int64_t s, int h) { return s + height(h); });
    EXPECT_EQ(offsets.total(), total);
    EXPECT_EQ(offsets.rowAt(-5), plain.empty() ? -1 : 0);
    EXPECT_EQ(offsets.rowAt(total + 100), int(plain.size()) - 1);
}

TEST(RowOffsets, HoldHeightsOnlyWhereRowsWereMeasured)
{
    BrivoRowOffsets offsets;
    offsets.setEstimate(40);
    offsets.reset(1000000);
    EXPECT_EQ(offsets.total(), 1000000LL * 40);
    const std::size_t empty = offsets.bytes();
    EXPECT_LT(empty, 1000000u / 2) << "less than half a byte a row before any measure";
    for (int row = 500000; row < 500030; ++row)
        offsets.setHeight(row, 25);
    EXPECT_LE(offsets.bytes() - empty, 2u * BrivoRowOffsets::kBlock * sizeof(std::int32_t));
    EXPECT_EQ(offsets.offset(500030), 500000LL * 40 + 30 * 25);
    EXPECT_EQ(offsets.rowAt(500000LL * 40 + 29 * 25), 500029);
    EXPECT_EQ(offsets.rowAt(500000LL * 40 + 30 * 25 + 41), 500031);
    offsets.insert(10, 500000);  // in one piece, then cut into blocks without heights
    EXPECT_LT(offsets.bytes(), 1500000u);
    EXPECT_EQ(offsets.offset(1000030), 1000000LL * 40 + 30 * 25);
}

}  // namespace
}  // namespace brivo
