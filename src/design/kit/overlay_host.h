#pragma once

#include <QPointer>
#include <QRect>
#include <QRegion>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace brivo {

class OverlayHost;

// Layers of the overlay, bottom to top.
enum class OverlayLayer { Sheets = 0, Menus = 1, Toasts = 2 };

// Whether clicks that land on an entry reach it or go through to what lies below.
enum class OverlayHits {
    Block,        // the whole entry takes the clicks (a veil)
    PassThrough,  // only the entry's content takes clicks, the rest reaches the page
};

struct OverlayOptions {
    // Default: toasts pass through, sheets and menus block.
    std::optional<OverlayHits> hits;
    // Where the entry stands for a host of the given size; empty: it covers the host. Called
    // again when the host resizes or the entry asks for a new layout.
    std::function<QRect(const QSize &hostSize, const QWidget *entry)> place;
};

// Refers to one inserted entry; copyable, harmless once the entry is gone.
class OverlayHandle final {
public:
    OverlayHandle() = default;
    // Removes the entry and deletes its widget; nothing when it is already gone.
    void remove();
    [[nodiscard]] bool isInserted() const;
    [[nodiscard]] QWidget *widget() const { return widget_; }

private:
    friend class OverlayHost;
    OverlayHandle(OverlayHost *host, std::uint64_t id, QWidget *widget)
        : host_(host), id_(id), widget_(widget)
    {
    }
    QPointer<OverlayHost> host_;
    std::uint64_t id_ = 0;
    QPointer<QWidget> widget_;
};

// The layer above a window's routes that holds sheets, menus and toasts. It takes clicks only
// where an entry takes them (its input mask) and is hidden when it holds nothing.
class OverlayHost final : public QWidget {
    Q_OBJECT
public:
    explicit OverlayHost(QWidget *parent = nullptr);
    ~OverlayHost() override;

    // The nearest overlay above widget, or the overlay of its window root; nullptr if none.
    [[nodiscard]] static OverlayHost *of(const QWidget *widget);

    // Takes ownership of widget and shows it in layer, above the entries already there. A
    // toast replaces the toast already shown (one at a time).
    OverlayHandle insert(QWidget *widget, OverlayLayer layer, OverlayOptions options = {});
    // Removes the entry of widget and deletes the widget later; false when it is not here.
    bool remove(QWidget *widget);

    // Entries bottom to top.
    [[nodiscard]] std::vector<QWidget *> entries() const;
    [[nodiscard]] int count(OverlayLayer layer) const;
    [[nodiscard]] bool contains(std::uint64_t id) const;
    // The region where the overlay takes clicks, in host coordinates.
    [[nodiscard]] QRegion hitRegion() const;

signals:
    void entriesChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    friend class OverlayHandle;
    struct Entry {
        std::uint64_t id = 0;
        QPointer<QWidget> widget;
        OverlayLayer layer = OverlayLayer::Sheets;
        OverlayHits hits = OverlayHits::Block;
        std::function<QRect(const QSize &, const QWidget *)> place;
    };
    bool removeId(std::uint64_t id);
    void erase(std::size_t index, bool deleteWidget);
    void place(Entry &entry);
    void restack();
    void updateHits();
    void onEntryDestroyed(QObject *widget);

    std::vector<Entry> entries_;
    std::uint64_t nextId_ = 1;
    bool placing_ = false;
};

}  // namespace brivo
