#pragma once

// The rows of the open conversation for the painted list: the entries, each measured once per
// width into a Bulle kept until its message changes. An appended message inserts its rows and
// a changed message (receipt, reaction, decryption) re-measures its own row only.

#include "design/components/brivo_painted_list.h"
#include "features/chat/conversation/bulle.h"

#include <QHash>

#include <memory>
#include <unordered_map>
#include <vector>

namespace brivo::conversation {

class MessageListModel final : public BrivoPaintedListModel {
    Q_OBJECT
public:
    static constexpr std::size_t kMaxCached = 1200;

    explicit MessageListModel(QObject *parent = nullptr);

    // Replaces the entries; only appends and changed rows are announced when possible.
    void setEntrees(std::vector<Entree> entrees);
    [[nodiscard]] const std::vector<Entree> &entrees() const { return entrees_; }
    [[nodiscard]] int indexOf(const chat::Msg *m) const { return index_.value(m, -1); }
    [[nodiscard]] const chat::Msg *messageAt(int row) const;

    // New room context: every row is measured again.
    void setCtx(TileCtx ctx);
    // The same rows stay measured (the caller forgets the rows that change).
    void setCtxQuiet(TileCtx ctx) { ctx_ = std::move(ctx); }
    [[nodiscard]] const TileCtx &ctx() const { return ctx_; }
    PaintCtx paintCtx;

    [[nodiscard]] std::shared_ptr<const Bulle> bulle(int row, int width) const;
    void forget(const chat::Msg *m);
    void clearCache() { cache_.clear(); }
    [[nodiscard]] std::size_t cached() const { return cache_.size(); }

    int count() const override { return int(entrees_.size()); }
    int heightFor(int row, int width) const override;
    void paint(QPainter &p, const BrivoPaintedRowState &state,
               const BrivoTokens &tokens) const override;
    QString accessibleText(int row) const override;

private:
    struct Key {
        const void *p;
        std::int64_t v;
        bool operator==(const Key &) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key &k) const noexcept
        {
            return std::hash<const void *>()(k.p) ^ (std::hash<std::int64_t>()(k.v) << 1);
        }
    };
    [[nodiscard]] static Key keyOf(const Entree &e);
    void watch(const chat::MsgPtr &m) const;

    std::vector<Entree> entrees_;
    QHash<const chat::Msg *, int> index_;
    TileCtx ctx_;
    mutable std::unordered_map<Key, std::shared_ptr<const Bulle>, KeyHash> cache_;
    mutable QHash<const chat::Msg *, QMetaObject::Connection> watched_;
};

}  // namespace brivo::conversation
