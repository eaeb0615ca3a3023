// The painted list over 100,000 timeline rows of varied heights, against a plain QListView with
// a delegate that measures and paints the same rows with the same painter: time to the first
// frame once the data is there, one scroll frame, and the memory each holds beyond the data at
// 10,000, 100,000 and 1,000,000 rows. Runs on the offscreen platform.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QAbstractListModel>
#include <QApplication>
#include <QImage>
#include <QListView>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "../bench_main.h"
#include "design/components/brivo_painted_list.h"
#include "design/components/brivo_painted_row.h"
#include "design/theme/brivo_theme.h"

using namespace brivo;

namespace {

constexpr int kWidth = 420;
constexpr int kHeight = 700;

// One light item of a timeline: who, what, when.
struct Message {
    QString author;
    QString text;
    QString time;
};

std::vector<Message> messages(int n)
{
    static const QStringList authors = {QStringLiteral("Camille Durand"),
                                        QStringLiteral("Léo Martin"), QStringLiteral("Inès Petit"),
                                        QStringLiteral("Hugo Bernard")};
    static const QString words = QStringLiteral(
        "Le devis de la société Dupont est parti ce matin, la facture suivra dès la livraison du "
        "lot "
        "de charnières inox ; pense à relancer le fournisseur pour les délais de la semaine "
        "prochaine.");
    // 97 texts and 600 times, shared between rows as a store's strings would be.
    static const std::vector<QString> texts = []() {
        std::vector<QString> v;
        for (int i = 0; i < 97; ++i)
            v.push_back(words.left(20 + (i * 37) % (words.size() - 20)));
        return v;
    }();
    static const std::vector<QString> times = []() {
        std::vector<QString> v;
        for (int i = 0; i < 600; ++i)
            v.push_back(
                QStringLiteral("%1:%2").arg(8 + i / 60).arg(i % 60, 2, 10, QLatin1Char('0')));
        return v;
    }();
    std::vector<Message> out;
    out.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i)
        out.push_back(
            {authors[i % authors.size()], texts[std::size_t(i % 97)], times[std::size_t(i % 600)]});
    return out;
}

BrivoPaintedRow rowOf(const Message &m)
{
    BrivoPaintedRow r;
    r.title = m.author;
    r.subtitle = m.text;
    r.trailingText = m.time;
    r.subtitleMaxLines = 3;
    return r;
}

class Timeline final : public BrivoPaintedListModel {
public:
    explicit Timeline(const std::vector<Message> &data) : data_(data) {}
    [[nodiscard]] int count() const override { return int(data_.size()); }
    [[nodiscard]] int heightFor(int row, int width) const override
    {
        return painter_.height(rowOf(data_[std::size_t(row)]), width,
                               BrivoTheme::instance().tokens());
    }
    void paint(QPainter &p, const BrivoPaintedRowState &s, const BrivoTokens &t) const override
    {
        painter_.paint(p, rowOf(data_[std::size_t(s.row)]), s.rect, t);
    }
    [[nodiscard]] QString accessibleText(int row) const override
    {
        return rowOf(data_[std::size_t(row)]).accessibleText();
    }

private:
    const std::vector<Message> &data_;
    BrivoRowPainter painter_;
};

// The peer: the same rows through Qt's item views.
class PeerModel final : public QAbstractListModel {
public:
    explicit PeerModel(const std::vector<Message> &data) : data_(data) {}
    [[nodiscard]] int rowCount(const QModelIndex &parent) const override
    {
        return parent.isValid() ? 0 : int(data_.size());
    }
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override
    {
        return role == Qt::DisplayRole ? QVariant(data_[std::size_t(index.row())].author)
                                       : QVariant();
    }
    [[nodiscard]] const Message &at(int row) const { return data_[std::size_t(row)]; }

private:
    const std::vector<Message> &data_;
};

class PeerDelegate final : public QStyledItemDelegate {
public:
    PeerDelegate(const PeerModel &model, const QListView &view) : model_(model), view_(view) {}
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem &,
                                 const QModelIndex &index) const override
    {
        const int w = view_.viewport()->width();
        return {w,
                painter_.height(rowOf(model_.at(index.row())), w, BrivoTheme::instance().tokens())};
    }
    void paint(QPainter *p, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        painter_.paint(*p, rowOf(model_.at(index.row())), option.rect,
                       BrivoTheme::instance().tokens());
    }

private:
    const PeerModel &model_;
    const QListView &view_;
    BrivoRowPainter painter_;
};

struct Peer {
    explicit Peer(const std::vector<Message> &data, bool uniform)
        : model(data), delegate(model, view)
    {
        view.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        view.setUniformItemSizes(uniform);
        view.setItemDelegate(&delegate);
        view.setModel(&model);
        view.resize(kWidth, kHeight);
        view.show();
    }
    QListView view;
    PeerModel model;
    PeerDelegate delegate;
};

struct Painted {
    explicit Painted(const std::vector<Message> &data) : model(data)
    {
        list.setModel(&model);
        list.resize(kWidth, kHeight);
        list.show();
    }
    Timeline model;
    BrivoPaintedList list;
};

void frame(QWidget &w, QImage &into)
{
    QPainter p(&into);
    w.render(&p);
}
void frame(Painted &v, QImage &into) { frame(v.list, into); }
void frame(Peer &v, QImage &into) { frame(v.view, into); }

// Bytes in use: small blocks of the heap and large ones mapped on their own.
std::size_t allocated()
{
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

long rssKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return 0;
}

const std::vector<Message> &data(int n)
{
    static std::map<int, std::unique_ptr<std::vector<Message>>> cache;
    auto &slot = cache[n];
    if (!slot)
        slot = std::make_unique<std::vector<Message>>(messages(n));
    return *slot;
}

// From the data in hand to the first frame on screen: view made, model set, laid out, painted.
void BM_PaintedFirstPaint(benchmark::State &state)
{
    const std::vector<Message> &rows = data(int(state.range(0)));
    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        Painted view(rows);
        QCoreApplication::processEvents();
        frame(view.list, image);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_PaintedFirstPaint)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_QListViewFirstPaint(benchmark::State &state)
{
    const std::vector<Message> &rows = data(int(state.range(0)));
    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        Peer peer(rows, state.range(1) != 0);
        QCoreApplication::processEvents();
        frame(peer.view, image);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetLabel(state.range(1) ? "uniform item sizes" : "sizes per row");
}
BENCHMARK(BM_QListViewFirstPaint)
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// One frame of a steady scroll through the middle of the list: new rows come into view,
// are measured and painted.
void BM_PaintedScrollFrame(benchmark::State &state)
{
    const std::vector<Message> &rows = data(int(state.range(0)));
    Painted view(rows);
    QCoreApplication::processEvents();
    view.list.scrollToRow(int(rows.size() / 2));
    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        view.list.scrollBy(37);
        frame(view.list, image);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_PaintedScrollFrame)->Arg(100000)->Unit(benchmark::kMicrosecond);

// One frame of a scroll bar drag across the list: every frame lands among rows never measured.
void BM_PaintedJumpFrame(benchmark::State &state)
{
    const std::vector<Message> &rows = data(int(state.range(0)));
    Painted view(rows);
    QCoreApplication::processEvents();
    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    QScrollBar *bar = view.list.verticalScrollBar();
    int step = 0;
    for (auto _ : state) {
        bar->setValue(int((std::int64_t(++step) * 7919 * 613) % std::max(1, bar->maximum())));
        frame(view.list, image);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_PaintedJumpFrame)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_QListViewScrollFrame(benchmark::State &state)
{
    const std::vector<Message> &rows = data(int(state.range(0)));
    Peer peer(rows, false);
    QCoreApplication::processEvents();
    peer.view.scrollTo(peer.model.index(int(rows.size() / 2)), QAbstractItemView::PositionAtTop);
    QCoreApplication::processEvents();
    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    QScrollBar *bar = peer.view.verticalScrollBar();
    for (auto _ : state) {
        bar->setValue(bar->value() + 37);
        frame(peer.view, image);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_QListViewScrollFrame)->Arg(100000)->Unit(benchmark::kMicrosecond);

// Bytes the view holds beyond the data, once shown and scrolled to the middle and the end.
template <typename View>
void memory(benchmark::State &state,
            const std::function<std::unique_ptr<View>(const std::vector<Message> &)> &make,
            const std::function<void(View &)> &scroll)
{
    const std::vector<Message> &rows = data(int(state.range(0)));
    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    {
        // Fonts, glyph caches and the style are loaded once, outside the figures.
        auto warm = make(data(1000));
        QCoreApplication::processEvents();
        scroll(*warm);
        frame(*warm, image);
    }
    for (auto _ : state) {
        const std::size_t before = allocated();
        const long rssBefore = rssKb();
        auto view = make(rows);
        QCoreApplication::processEvents();
        scroll(*view);
        QCoreApplication::processEvents();
        frame(*view, image);
        state.counters["view_bytes"] = double(allocated() - before);
        state.counters["view_bytes_per_row"] = double(allocated() - before) / double(rows.size());
        state.counters["rss_growth_kb"] = double(rssKb() - rssBefore);
    }
}

void BM_PaintedMemory(benchmark::State &state)
{
    std::size_t heights = 0;
    memory<Painted>(
        state, [](const std::vector<Message> &rows) { return std::make_unique<Painted>(rows); },
        [&heights](Painted &v) {
            v.list.scrollToRow(v.model.count() / 2);
            v.list.scrollToRow(v.model.count() - 1);
            heights = v.list.rowBytes();
        });
    state.counters["height_cache_bytes"] = double(heights);
}
BENCHMARK(BM_PaintedMemory)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void BM_QListViewMemory(benchmark::State &state)
{
    memory<Peer>(
        state, [](const std::vector<Message> &rows) { return std::make_unique<Peer>(rows, true); },
        [](Peer &p) {
            p.view.scrollTo(p.model.index(p.model.rowCount({}) / 2));
            p.view.scrollToBottom();
        });
    state.SetLabel("uniform item sizes");
}
BENCHMARK(BM_QListViewMemory)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void BM_Data(benchmark::State &state)
{
    for (auto _ : state) {
        const std::size_t before = allocated();
        auto rows = std::make_unique<std::vector<Message>>(messages(int(state.range(0))));
        state.counters["data_bytes"] = double(allocated() - before);
        state.counters["data_bytes_per_row"] = double(allocated() - before) / double(rows->size());
    }
}
BENCHMARK(BM_Data)->Arg(10000)->Arg(100000)->Arg(1000000)->Iterations(1)->Unit(
    benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return brivo::bench::run<QApplication>(argc, argv);
}
